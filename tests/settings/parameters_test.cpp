// SPDX-License-Identifier: MIT
#include "settings/parameters.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/api_lock.h"
#include "device/link.h"
#include "device/protocol.h"
#include "settings/command_cases.h"

namespace orvin::test {
namespace {

// One table serves both the good exchange and the failure test, so a new command gets both by
// adding a row. A row holds the name, the call, the request bytes, the pauses of a good exchange
// and those of a failed transfer. Request bytes start at frame byte 1, which puts the profile in
// byte 5 and the value in byte 6.
std::vector<CommandCase> ParameterCommands() {
  // Static because the lambdas capture nothing and run after this function has returned; a plain
  // local would be gone by then.
  static uint16_t version = 0;
  return {
      {"Get_fw_version", [] { return Get_fw_version(&version); }, {0x02}, {50}, {50, 50, 50, 50}},
      {"Get_bl_version",
       [] { return Get_bl_version(&version); },
       {0x02},
       {30},
       {10, 10, 10, 10, 30}},
      {"Set_polling_rate",
       [] { return Set_polling_rate(1, 125); },
       {0x0D, 0x01, 0, 0, 1, 8, 0},
       {50},
       kSendFailed},
      {"Set_button_response_time",
       [] { return Set_button_response_time(2, 16); },
       {0x0D, 0x02, 0, 0, 2, 16, 0},
       {50},
       kSendFailed},
      {"Set_angle_snapping",
       [] { return Set_angle_snapping(3, 1); },
       {0x0D, 0x03, 0, 0, 3, 1, 0},
       {30},
       kSendFailed},
      {"Set_lod", [] { return Set_lod(1, 1); }, {0x0D, 0x04, 0, 0, 1, 1, 0}, {50}, kSendFailed},
      {"Set_led_on", [] { return Set_led_on(); }, {0x2C, 0x0A}, {100}, kSendFailed},
      {"Set_led_off", [] { return Set_led_off(); }, {0x2C, 0x0B}, {100}, kSendFailed},
  };
}

using ParameterTest = SettingsCommandTest;

TEST_F(ParameterTest, EachCommandSendsItsRequestWithItsPause) {
  for (const CommandCase& c : ParameterCommands()) ExpectGoodExchange(c);
}

TEST_F(ParameterTest, NoMouseRefusalBusyAndTransferFailuresGive20) {
  for (const CommandCase& c : ParameterCommands()) ExpectFailures(c);
}

TEST_F(ParameterTest, OutOfRangeArgumentsGive2WithoutTraffic) {
  // 0x101 and 0x100 would turn into the valid values 1 and 0 if cut to a byte, so the range test
  // has to look at the full argument. Response times must be even and at most 16: 3 fails the
  // first rule, 18 the second and 17 both. No rate appears as a bad value, because an unknown rate
  // is accepted, as the next test shows.
  const std::vector<std::pair<std::string, std::function<uint8_t()>>> cases = {
      {"rate profile 0", [] { return Set_polling_rate(0, 125); }},
      {"rate profile 4", [] { return Set_polling_rate(4, 125); }},
      {"rate profile 0x101", [] { return Set_polling_rate(0x101, 125); }},
      {"response profile 4", [] { return Set_button_response_time(4, 2); }},
      {"response odd", [] { return Set_button_response_time(1, 3); }},
      {"response 17", [] { return Set_button_response_time(1, 17); }},
      {"response 18", [] { return Set_button_response_time(1, 18); }},
      {"angle 2", [] { return Set_angle_snapping(1, 2); }},
      {"angle 0x100", [] { return Set_angle_snapping(1, 0x100); }},
      {"angle profile 0", [] { return Set_angle_snapping(0, 1); }},
      {"lod 2", [] { return Set_lod(1, 2); }},
      {"lod profile 4", [] { return Set_lod(4, 0); }},
  };
  for (const auto& [name, call] : cases) ExpectRejectedWithoutTraffic(name, call);
}

TEST_F(ParameterTest, RateArgumentBecomesItsCode) {
  // The four known rates give 1000 divided by the rate, for example 1000 / 250 = 4. Any other
  // number here, zero and negatives included, falls back to code 1, the one for 1000, and still
  // returns success.
  const std::pair<int32_t, uint8_t> cases[] = {
      {125, 8}, {250, 4}, {500, 2}, {1000, 1}, {300, 1}, {0, 1}, {-125, 1},
  };
  for (const auto& [rate, code] : cases) {
    SCOPED_TRACE(rate);
    mouse().ClearLog();
    ASSERT_EQ(Set_polling_rate(1, rate), RESULT_OK);
    EXPECT_EQ(sets().at(0), CommandFrame({0x0D, 0x01, 0, 0, 1, code, 0}));
    // The frame shows what was sent; the model shows that the mouse stored it under the right
    // profile.
    EXPECT_EQ(model().profile(1).rate_code, code);
  }
}

TEST_F(ParameterTest, EveryEvenResponseTimeUpTo16GoesOutUnchanged) {
  // Both ends are valid, 0 as well as 16.
  for (uint8_t time = 0; time <= 16; time += 2) {
    SCOPED_TRACE(time);
    mouse().ClearLog();
    ASSERT_EQ(Set_button_response_time(3, time), RESULT_OK);
    EXPECT_EQ(sets().at(0)[6], time);
    EXPECT_EQ(model().profile(3).response_time, time);
  }
}

TEST_F(ParameterTest, SettersChangeOnlyTheirProfileAndValue) {
  ASSERT_EQ(Set_polling_rate(2, 500), RESULT_OK);
  ASSERT_EQ(Set_button_response_time(2, 4), RESULT_OK);
  ASSERT_EQ(Set_angle_snapping(2, 1), RESULT_OK);
  ASSERT_EQ(Set_lod(2, 1), RESULT_OK);
  // A copy taken after all four setters, so a later setter that overwrote an earlier value in the
  // same profile would be noticed.
  const auto changed = model().profile(2);
  EXPECT_EQ(changed.rate_code, 2);
  EXPECT_EQ(changed.response_time, 4);
  EXPECT_EQ(changed.angle_snapping, 1);
  EXPECT_EQ(changed.lod, 1);
  // Profiles 1 and 3 must still hold the factory values: rate code 1, response time 10, and zero
  // for the other two.
  for (int other : {1, 3}) {
    const auto p = model().profile(other);
    EXPECT_EQ(p.rate_code, 1);
    EXPECT_EQ(p.response_time, 10);
    EXPECT_EQ(p.angle_snapping, 0);
    EXPECT_EQ(p.lod, 0);
  }

  // Switching off and then on makes the mouse pass through both states, whatever it started with.
  ASSERT_EQ(Set_led_off(), RESULT_OK);
  EXPECT_FALSE(model().led_on());
  ASSERT_EQ(Set_led_on(), RESULT_OK);
  EXPECT_TRUE(model().led_on());
}

TEST(VersionToDecimalTest, HexDigitsReadAsDecimalUpToTheFirstLetter) {
  // Digits are taken from the left and reading stops at the first letter. 0x012A gives 0, 1, 2 and
  // then stops at A, which makes 12; 0x1A23 stops after the 1, and 0xA123 stops at once and gives
  // 0.
  const std::pair<uint16_t, uint16_t> cases[] = {
      {0x0105, 105},  {0x0200, 200}, {0x012A, 12}, {0x00AB, 0}, {0x0123, 123},
      {0x00A1, 0},    {0x001B, 1},   {0x0000, 0},  {0x0007, 7}, {0x1000, 1000},
      {0x9999, 9999}, {0x1A23, 1},   {0xA123, 0},  {0xFFFF, 0},
  };
  for (const auto& [word, decimal] : cases) {
    EXPECT_EQ(settings::VersionToDecimal(word), decimal) << std::hex << word;
  }
}

TEST_F(ParameterTest, VersionsComeFromTheirOwnAnswerBytes) {
  // The two words differ and decode to different numbers, 123 and 1, so reading the wrong answer
  // bytes would show.
  model().set_firmware_version(0x0123);
  model().set_boot_loader_version(0x001B);
  uint16_t fw = 0, bl = 0;
  ASSERT_EQ(Get_fw_version(&fw), RESULT_OK);
  ASSERT_EQ(Get_bl_version(&bl), RESULT_OK);
  EXPECT_EQ(fw, 123);
  EXPECT_EQ(bl, 1);
}

TEST_F(ParameterTest, FailedVersionQueryLeavesTheOutputAlone) {
  for (auto query : {&Get_fw_version, &Get_bl_version}) {
    // A marker that neither failure may touch: callers keep their old value when the query fails.
    uint16_t out = 0xBEEF;
    // First failure: the mouse is present but its scripted status makes the exchange fail.
    mouse().ScriptStatuses({0});
    EXPECT_EQ(query(&out), RESULT_FAILED);
    EXPECT_EQ(out, 0xBEEF);
    // Second failure: with the link closed and the mouse unplugged, the query has no mouse to
    // open.
    Close_device();
    mouse().Unplug();
    EXPECT_EQ(query(&out), RESULT_FAILED);
    EXPECT_EQ(out, 0xBEEF);
    // The next query in the loop needs the mouse back.
    mouse().Plug();
  }
}

// The firmware update reopens the link to the application-mode mouse and
// then asks for the new version on that link.
TEST_F(ParameterTest, FirmwareVersionOnTheLinkReopenedAfterAnUpdate) {
  ASSERT_TRUE(device::OpenConfigInterface(protocol::kProductApplication));
  mouse().SwitchMode(sim::SimMouse::Mode::kBootLoader, 0);
  mouse().Plug(sim::SimMouse::Mode::kApplication);
  model().set_firmware_version(0x0210);
  ASSERT_TRUE(device::OpenConfigInterface(protocol::kProductApplication));
  // Opening the link searches for the mouse, so the log is cleared here to let the count below
  // cover the version query alone.
  mouse().ClearLog();
  uint16_t fw = 0;
  EXPECT_EQ(Get_fw_version(&fw), RESULT_OK);
  EXPECT_EQ(fw, 210);
  EXPECT_EQ(mouse().ListCount(), 0);  // the open link is used as it is
}

TEST_F(ParameterTest, SetDpiSettingsDoesNothingAndTakesNoLock) {
  std::mutex m;
  std::condition_variable cv;
  bool held = false, done = false;
  std::thread holder([&] {
    // The lock is held on another thread because a lock that its owner may take again would prove
    // nothing when tried from the same thread.
    CCriticalSectionAutoLock guard(&core::ApiLock());
    std::unique_lock<std::mutex> l(m);
    held = true;
    cv.notify_all();
    // Waiting releases m but not the API lock, so the main thread can go on while the API lock
    // stays taken. The condition is tested again on each wake-up, which covers spurious ones.
    cv.wait(l, [&] { return done; });
  });
  {
    std::unique_lock<std::mutex> l(m);
    // Without this wait the call below could run before the holder has the lock.
    cv.wait(l, [&] { return held; });
  }
  // If the function took the API lock it would block here for good, since the holder lets go only
  // after done is set further down.
  EXPECT_EQ(Set_dpi_settings(), RESULT_FAILED);
  mouse().Unplug();
  EXPECT_EQ(Set_dpi_settings(), RESULT_FAILED);
  {
    // Changed under m, so the holder cannot miss it between testing the condition and going to
    // sleep.
    std::lock_guard<std::mutex> l(m);
    done = true;
  }
  cv.notify_all();
  // The thread uses m, cv and both flags by reference and must end before they do.
  holder.join();
  EXPECT_TRUE(mouse().Transfers().empty());
  EXPECT_EQ(mouse().ListCount(), 0);
}

}  // namespace
}  // namespace orvin::test
