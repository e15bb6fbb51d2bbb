// SPDX-License-Identifier: MIT
// The loader's table against the list of exports: every exported name but
// the hidapi forwards has its member, and no member names something the
// library does not export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "hosts/library.h"

#ifdef _WIN32
#include <windows.h>
#endif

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

// ORVIN_DLL names the library to load, in UTF-8 whatever the system's code
// page: on Windows it is read through the wide-character call, so a path
// with letters outside the ANSI code page arrives whole (Greek and CJK
// here, which no Western code page holds).
TEST(HostLibraryTable, TheLibraryVariableKeepsANonAsciiPath) {
  const std::string utf8 = "C:\\orvin \xCE\xA9\xE7\x9B\xAE\\orvin_dll.dll";
#ifdef _WIN32
  const wchar_t* wide = L"C:\\orvin \u03A9\u76EE\\orvin_dll.dll";
  ASSERT_TRUE(SetEnvironmentVariableW(L"ORVIN_DLL", wide));
  EXPECT_EQ(orvin::host::LibraryName(orvin::host::Flavour::kDevice), utf8);
  ASSERT_TRUE(SetEnvironmentVariableW(L"ORVIN_DLL", nullptr));
#else
  ASSERT_EQ(setenv("ORVIN_DLL", utf8.c_str(), 1), 0);
  EXPECT_EQ(orvin::host::LibraryName(orvin::host::Flavour::kDevice), utf8);
  ASSERT_EQ(unsetenv("ORVIN_DLL"), 0);
#endif
  // Unset: the standard name.
  EXPECT_NE(orvin::host::LibraryName(orvin::host::Flavour::kDevice), utf8);
}

}  // namespace
