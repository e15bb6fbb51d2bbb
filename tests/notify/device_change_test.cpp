// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "device/link.h"
#include "device/protocol.h"
#include "notify/device_change.h"
#include "orvin_dll.h"
#include "support/device_changes.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using Kind = device::DeviceChangeEvent::Kind;

class DeviceChangeTest : public SimTest {
 protected:
  // TakeCodes hands over the recorded codes and empties the record, which outlives a single test.
  // Dropping what an earlier test left behind keeps it out of this test's first comparison.
  void SetUp() override {
    SimTest::SetUp();
    TakeCodes();
  }
};

// The mouse's device-interface path without an interface number (MI_),
// as a device that is not composite has it.
const std::string kNotComposite =
    "\\\\?\\HID#VID_3F1C&PID_2A17#6&2b2b2b2&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Feeds HandleDeviceChange directly, without a listener, and checks two independent results per
// case: the code passed to the callback and whether the link survives.
TEST_F(DeviceChangeTest, DecisionTable) {
  struct Case {
    const char* what;
    Kind kind;
    bool device_interface;
    // A std::string rather than a C string, so that a path can hold an embedded terminator. In
    // that row the length 21 is 12 characters, the terminator and the 8 of PID_2A16, and the text
    // behind the terminator must not count.
    std::string path;
    int code;     // reported to the callback, 0: nothing
    bool closes;  // the link is closed afterwards
  };
  // The rows pin down an asymmetry: the boot-loader product id under another vendor is ignored on
  // arrival but reported, and closes the link, on removal. Matching is case-sensitive and does not
  // depend on where in the path the texts stand.
  const Case cases[] = {
      {"app interface 0 arrives", Kind::kArrival, true, kAppInterface0, DEVICE_ARRIVED, false},
      {"app interface 1 arrives", Kind::kArrival, true, kAppInterface1, 0, false},
      {"app without interface text arrives", Kind::kArrival, true, kNotComposite, 0, false},
      {"boot loader arrives", Kind::kArrival, true, kBootLoader, DEVICE_ARRIVED_BOOT_LOADER, false},
      {"boot-loader pid of another vendor arrives", Kind::kArrival, true, kOtherVendorBootLoaderPid,
       0, false},
      {"lower case arrives", Kind::kArrival, true, kLowerCase, 0, false},
      {"app interface 0 leaves", Kind::kRemoveComplete, true, kAppInterface0, DEVICE_REMOVED, true},
      {"app interface 1 leaves", Kind::kRemoveComplete, true, kAppInterface1, 0, false},
      {"boot loader leaves", Kind::kRemoveComplete, true, kBootLoader, DEVICE_REMOVED, true},
      {"boot-loader pid of another vendor leaves", Kind::kRemoveComplete, true,
       kOtherVendorBootLoaderPid, DEVICE_REMOVED, true},
      {"lower case leaves", Kind::kRemoveComplete, true, kLowerCase, 0, false},
      {"texts anywhere in the path", Kind::kArrival, true, "x MI_00 y PID_2A17 z VID_3F1C",
       DEVICE_ARRIVED, false},
      {"empty path", Kind::kRemoveComplete, true, "", 0, false},
      {"path ends at its terminator", Kind::kRemoveComplete, true,
       std::string("HID#VID_3F1C\0PID_2A16", 21), 0, false},
      {"other event (query-remove, custom...)", Kind::kOther, true, kAppInterface0, 0, false},
      {"other device type arrives", Kind::kArrival, false, kAppInterface0, 0, false},
      {"other device type leaves", Kind::kRemoveComplete, false, kBootLoader, 0, false},
  };
  ASSERT_EQ(Device_change_message(&RecordCode), RESULT_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened anew for each case, because a removal in the case before may have closed the link,
    // and the check of LinkIsOpen below needs it open at the start.
    ASSERT_TRUE(device::OpenConfigInterface(protocol::kProductApplication));
    EXPECT_EQ(notify::HandleDeviceChange(c.kind, c.device_interface, c.path), 0);
    // Since TakeCodes empties the record, this also catches a code that is reported twice or
    // carried over from the previous case.
    EXPECT_EQ(TakeCodes(), c.code == 0 ? std::vector<int>{} : std::vector<int>{c.code});
    EXPECT_EQ(device::LinkIsOpen(), !c.closes);
  }
}

// No callback is registered here: closing the link must not depend on a host listening for
// changes.
TEST_F(DeviceChangeTest, RemovalClosesTheLinkWithoutACallback) {
  ASSERT_TRUE(device::OpenConfigInterface(protocol::kProductApplication));
  notify::HandleDeviceChange(Kind::kRemoveComplete, true, kAppInterface0);
  EXPECT_FALSE(device::LinkIsOpen());
}

TEST_F(DeviceChangeTest, NullCallbackIsRefusedAndTheEarlierOneStays) {
  ASSERT_EQ(Device_change_message(&RecordCode), RESULT_OK);
  EXPECT_EQ(Device_change_message(nullptr), RESULT_FAILED);
  EXPECT_EQ(core::g_device_change_callback.load(), &RecordCode);
}

TEST_F(DeviceChangeTest, ListenerReportsPlugAndUnplugAndTheRemovalClosesTheLink) {
  ASSERT_EQ(Device_change_message(&RecordCode), RESULT_OK);
  ASSERT_EQ(Start_device_listener(), RESULT_OK);
  ASSERT_TRUE(device::EnsureDeviceOpen());
  mouse().Unplug();
  // Read without waiting, as the simulated mouse delivers the change before Unplug returns.
  EXPECT_EQ(TakeCodes(), std::vector<int>{DEVICE_REMOVED});
  EXPECT_FALSE(device::LinkIsOpen());
  // Looks past the link's own state: the platform handle must really be closed, not just
  // forgotten.
  EXPECT_EQ(platform().open_handles(), 0);
  // The sequence of a mouse that passes through its boot loader. The codes are taken once at the
  // end, so their order is checked as well as their number.
  mouse().Plug(sim::SimMouse::Mode::kBootLoader);
  mouse().Unplug();
  mouse().Plug(sim::SimMouse::Mode::kApplication);
  EXPECT_EQ(TakeCodes(),
            (std::vector<int>{DEVICE_ARRIVED_BOOT_LOADER, DEVICE_REMOVED, DEVICE_ARRIVED}));
  // The next command searches again and finds the mouse.
  EXPECT_TRUE(device::EnsureDeviceOpen());
}

}  // namespace
}  // namespace orvin::test
