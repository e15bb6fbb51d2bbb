// SPDX-License-Identifier: MIT
// The production listener (udev monitors), started through the export.
#include <gtest/gtest.h>

#include "device/platform.h"
#include "orvin_dll.h"
#include "platform/linux/process_threads.h"

namespace orvin::test {
namespace {

TEST(ProductionListener, StartsOneListenerThreadPerProcess) {
  device::SetPlatform(nullptr);
  StartAndEndAThread();
  const int before = ThreadsOfThisProcess();
  const int32_t first = Start_device_listener();
  if (first == RESULT_FAILED) GTEST_SKIP() << "no hotplug event source can be opened here";
  ASSERT_EQ(first, RESULT_OK);
  EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
  // A second start reports success and adds no second listener, which
  // would report every change (and close the link on every removal) twice.
  EXPECT_EQ(Start_device_listener(), RESULT_OK);
  EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
}

}  // namespace
}  // namespace orvin::test
