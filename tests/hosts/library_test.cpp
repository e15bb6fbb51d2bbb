// SPDX-License-Identifier: MIT
// The loader's table against the list of exports: every exported name but
// the hidapi forwards has its member, and no member names something the
// library does not export.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "hosts/library.h"

namespace {

TEST(HostLibraryTable, NamesEveryExportButTheHidapiForwards) {
  std::set<std::string> listed;
  std::ifstream in(std::string(ORVIN_SOURCE_DIR) + "/core/exports.txt");
  ASSERT_TRUE(in) << "core/exports.txt";
  for (std::string name; std::getline(in, name);) {
    if (!name.empty() && name.rfind("hid_", 0) != 0) listed.insert(name);
  }
  std::set<std::string> table;
#define ORVIN_TEST_NAME(name) table.insert(#name);
  ORVIN_HOST_EXPORTS(ORVIN_TEST_NAME)
#undef ORVIN_TEST_NAME
  EXPECT_EQ(table, listed);
}

// The suite links the static core and points the table at it.
TEST(HostLibraryTable, PointsAtTheLinkedCoreInTheSuite) {
  ASSERT_TRUE(orvin::host::IsLoaded());
  EXPECT_FALSE(orvin::host::IsSimulated());
  uint16_t version = 0;
  EXPECT_EQ(orvin::host::Dll().Get_dll_version(&version), RESULT_OK);
  EXPECT_EQ(version, ORVIN_DLL_VERSION);
}

}  // namespace
