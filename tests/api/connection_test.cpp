// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "core/command_frame.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/link.h"
#include "device/protocol.h"
#include "orvin_diag.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using sim::SimMouse;

class ConnectionTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    platform().ClearOpened();
  }
  std::vector<std::pair<uint16_t, uint16_t>> OpenedCollections() {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (const auto& info : platform().Opened()) out.emplace_back(info.usage_page, info.usage);
    return out;
  }
};

using Collections = std::vector<std::pair<uint16_t, uint16_t>>;

TEST_F(ConnectionTest, SearchOpensOnlyTheCollectionTheListingNamesAsSought) {
  const int before = platform().open_handles();
  EXPECT_EQ(Open_q7_device(), 1);
  // The mouse's generic collection, the event collection and 0xFF01/3 come
  // first in the listing, and the keyboard of another vendor: the listing
  // already says what each is, so only the configuration interface is
  // opened.
  EXPECT_EQ(OpenedCollections(),
            (Collections{{protocol::kConfigUsagePage, protocol::kConfigUsage}}));
  EXPECT_EQ(platform().open_handles(), before + 1);
  EXPECT_TRUE(device::LinkIsOpen());
}

TEST_F(ConnectionTest, SearchWithAPathOnlyListingOpensEveryInterfaceToLearnIt) {
  platform().ListPathsOnly(true);
  const int before = platform().open_handles();
  EXPECT_EQ(Open_q7_device(), 1);
  const auto opened = platform().Opened();
  ASSERT_EQ(opened.size(), 5u);
  EXPECT_NE(opened[0].vendor_id, protocol::kVendorId);  // the keyboard, opened and closed
  EXPECT_EQ(opened.back().usage, protocol::kConfigUsage);
  EXPECT_EQ(platform().open_handles(), before + 1);
}

TEST_F(ConnectionTest, StatusWithoutMouseThenAfterPlugging) {
  mouse().Unplug();
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_FAILED);
  EXPECT_EQ(status, RESULT_NO_DEVICE);
  EXPECT_EQ(Open_q7_device(), 0);
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  EXPECT_TRUE(mouse().Transfers().empty());

  mouse().Plug(SimMouse::Mode::kApplication);
  status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_OK);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(device::LinkIsOpen());
}

TEST_F(ConnectionTest, StatusOnAnOpenLinkDoesNotEnumerate) {
  ASSERT_EQ(Open_q7_device(), 1);
  const int lists = mouse().ListCount();
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_OK);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Set_led_on(), RESULT_OK);
  EXPECT_EQ(mouse().ListCount(), lists);
  EXPECT_EQ(mouse().Transfers().size(), 2u);
}

TEST_F(ConnectionTest, BootLoaderLinkCountsAsOpenAndCommandsGoToIt) {
  mouse().Plug(SimMouse::Mode::kBootLoader);
  ASSERT_EQ(Open_q7bl_device(), 1);
  mouse().ClearLog();
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_OK);
  Set_led_on();  // the boot loader may refuse it; what matters is where it went
  // No search for the application-mode mouse; the frame went to the boot
  // loader, the only interface present.
  EXPECT_EQ(mouse().ListCount(), 0);
  ASSERT_EQ(mouse().Sets().size(), 1u);
  EXPECT_EQ(mouse().Sets()[0][protocol::kCodeOffset], protocol::cmd::kLed);

  // A closed link is never reopened to the boot loader.
  EXPECT_EQ(Close_q7bl_device(), 1);
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  EXPECT_FALSE(device::LinkIsOpen());
}

TEST_F(ConnectionTest, EachModeOpensOnlyItsOwnProduct) {
  // The application link is closed by a boot-loader search that fails.
  ASSERT_EQ(Open_q7_device(), 1);
  EXPECT_EQ(Open_q7bl_device(), 0);
  EXPECT_FALSE(device::LinkIsOpen());

  mouse().Plug(SimMouse::Mode::kBootLoader);
  EXPECT_EQ(Open_q7_device(), 0);
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_FAILED);
  EXPECT_EQ(status, RESULT_NO_DEVICE);
}

TEST_F(ConnectionTest, OpeningAnOpenLinkClosesTheHandleItHeld) {
  const int before = platform().open_handles();
  ASSERT_EQ(Open_q7_device(), 1);
  ASSERT_EQ(Open_q7_device(), 1);
  EXPECT_EQ(platform().open_handles(), before + 1);
}

TEST_F(ConnectionTest, ClosingTwiceIsHarmless) {
  const int before = platform().open_handles();
  ASSERT_EQ(Open_q7_device(), 1);
  EXPECT_EQ(Close_q7_device(), 1);
  EXPECT_EQ(Close_q7_device(), 1);
  EXPECT_EQ(Close_q7bl_device(), 1);
  EXPECT_EQ(Close_device(), RESULT_OK);
  EXPECT_EQ(Close_device(), RESULT_OK);
  EXPECT_FALSE(device::LinkIsOpen());
  EXPECT_EQ(platform().open_handles(), before);
}

TEST_F(ConnectionTest, EventCollectionOpenLeavesTheConfigLinkAlone) {
  const int before = platform().open_handles();
  ASSERT_EQ(Open_q7_device(), 1);
  platform().ClearOpened();
  EXPECT_EQ(Open_q7Compliant_device(), 1);
  // The walk opens the event collection alone, the one it keeps.
  EXPECT_EQ(OpenedCollections(), (Collections{{protocol::kEventUsagePage, protocol::kEventUsage}}));
  EXPECT_EQ(platform().open_handles(), before + 2);
  mouse().ClearLog();
  EXPECT_EQ(Set_led_on(), RESULT_OK);
  EXPECT_EQ(mouse().ListCount(), 0);  // same configuration handle, no new search
  device::ReleaseEventCollectionHandleForTests();

  Close_device();
  mouse().Plug(SimMouse::Mode::kBootLoader);
  EXPECT_EQ(Open_q7Compliant_device(), 0);
}

TEST_F(ConnectionTest, FailedTransfersLeaveTheLinkOpenUnlessTheDeviceIsGone) {
  ASSERT_EQ(Open_q7_device(), 1);
  mouse().ScriptStatuses({7});
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  EXPECT_TRUE(device::LinkIsOpen());
  mouse().FailNextSets(4, device::hid_error::kCrc);
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  EXPECT_TRUE(device::LinkIsOpen());

  // A mouse removed and plugged in again with no listener running: the
  // held handle is dead. Its "device not connected" closes the link, so
  // the status and the next command search again instead of failing on
  // the dead handle for ever.
  mouse().Unplug();
  mouse().Plug(SimMouse::Mode::kApplication);
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  EXPECT_FALSE(device::LinkIsOpen());
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_OK);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Set_led_on(), RESULT_OK);
}

TEST_F(ConnectionTest, LastSearchReasonSaysWhyNothingWasFound) {
  using device::OpenFailure;
  struct Case {
    const char* what;
    bool plugged;
    OpenFailure refuse;
    int32_t reason;
  };
  const Case cases[] = {
      {"found", true, OpenFailure::kNone, ORVIN_SEARCH_FOUND},
      {"no mouse", false, OpenFailure::kNone, ORVIN_SEARCH_NO_DEVICE},
      {"refused access", true, OpenFailure::kNoPermission, ORVIN_SEARCH_NO_PERMISSION},
      {"open failed", true, OpenFailure::kOther, ORVIN_SEARCH_OPEN_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Close_device();
    if (c.plugged) {
      mouse().Plug(SimMouse::Mode::kApplication);
    } else {
      mouse().Unplug();
    }
    platform().RefuseOpens(c.refuse);
    uint16_t status = 0;
    EXPECT_EQ(Get_device_status(&status),
              c.reason == ORVIN_SEARCH_FOUND ? RESULT_OK : RESULT_FAILED);
    EXPECT_EQ(Get_last_search_reason(), c.reason);
  }
  // A path-only listing does not name the entries it failed to open, so a
  // refusal there may be any device's: nothing of the mouse was found.
  Close_device();
  platform().ListPathsOnly(true);
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_FAILED);
  EXPECT_EQ(Get_last_search_reason(), ORVIN_SEARCH_NO_DEVICE);
  platform().ListPathsOnly(false);
  platform().RefuseOpens(OpenFailure::kNone);
  // A command on an open link searches nothing and keeps the reason.
  ASSERT_EQ(Open_q7_device(), 1);
  EXPECT_EQ(Open_q7bl_device(), 0);
  EXPECT_EQ(Get_last_search_reason(), ORVIN_SEARCH_NO_DEVICE);
}

}  // namespace
}  // namespace orvin::test
