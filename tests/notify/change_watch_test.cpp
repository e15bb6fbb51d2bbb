// SPDX-License-Identifier: MIT
// The watch of one change stamp, as each system builds it (inotify on
// Linux, a directory change notification on Windows): another program's
// stamp counts once, this process's own never, another file's never.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "device/process_lock.h"
#include "notify/change_stamp.h"

namespace orvin::test {
namespace {

TEST(ChangeWatchTest, SeesAnotherProgramsStampAndNotItsOwn) {
  const std::string stamp = std::string(::testing::TempDir()) + "watched.state.changed";
  std::unique_ptr<notify::ChangeWatch> watch = notify::ChangeWatch::OfStampFile(stamp);
  ASSERT_TRUE(watch);
  EXPECT_FALSE(watch->Drain());
  device::SharedPlaces places;
  places.stamp_file = stamp;
  ASSERT_TRUE(device::WriteChangeStamp(places));  // this process's own
  EXPECT_FALSE(watch->Drain());
  std::ofstream(stamp) << "0000000001 00000000000000000001\n";  // pid 1's
  EXPECT_TRUE(watch->Drain());
  EXPECT_FALSE(watch->Drain());                   // taken
  ASSERT_TRUE(device::WriteChangeStamp(places));  // this process's own, over pid 1's
  EXPECT_FALSE(watch->Drain());
  std::ofstream(std::string(::testing::TempDir()) + "other.state.changed") << "1 1\n";
  EXPECT_FALSE(watch->Drain());  // another device's stamp
}

}  // namespace
}  // namespace orvin::test
