// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "settings/command_cases.h"

namespace orvin::test {
namespace {

// Most rows share code 0x0B and differ in the byte after it. Commands for one profile put its
// number in frame byte 5; the copy has the source there and the target in byte 6. The two queries
// send no argument, and the query for the number of profiles pauses twice on success, 50 and then
// 10.
std::vector<CommandCase> SlotCommands() {
  // The lambdas capture nothing and outlive this call, so the output they write to must be static.
  static uint8_t out = 0;
  return {
      {"Reset_profile_default",
       [] { return Reset_profile_default(2); },
       {0x0B, 0x01, 0, 0, 2, 0, 0},
       {50},
       kSendFailed},
      {"Sync_profile 6",
       [] { return Sync_profile(6); },
       {0x0B, 0x02, 0, 0, 6, 0, 0},
       {50},
       kSendFailed},
      {"Get_current_profile_id",
       [] { return Get_current_profile_id(&out); },
       {0x0B, 0x03},
       {50},
       kSendFailed},
      {"Set_current_profile_id",
       [] { return Set_current_profile_id(3); },
       {0x0B, 0x04, 0, 0, 3, 0, 0},
       {100},
       kSendFailed},
      {"Add_profile",
       [] { return Add_profile(1); },
       {0x0B, 0x05, 0, 0, 1, 0, 0},
       {50},
       kSendFailed},
      {"Delete_profile",
       [] { return Delete_profile(2); },
       {0x0B, 0x06, 0, 0, 2, 0, 0},
       {50},
       kSendFailed},
      {"Get_number_of_profiles_in_mouse",
       [] { return Get_number_of_profiles_in_mouse(&out); },
       {0x0B, 0x09},
       {50, 10},
       kSendFailed},
      {"Copy_profile_data 3 to 1",
       [] { return Copy_profile_data(3, 1); },
       {0x0B, 0x0A, 0, 0, 3, 1, 0},
       {50},
       kSendFailed},
      {"Reset_factory_default", [] { return Reset_factory_default(); }, {0x0E}, {50}, kSendFailed},
  };
}

using ProfileSlotTest = SettingsCommandTest;

void ExpectSameSettings(const sim::SettingsModel::Profile& a,
                        const sim::SettingsModel::Profile& b) {
  EXPECT_EQ(a.rate_code, b.rate_code);
  EXPECT_EQ(a.response_time, b.response_time);
  EXPECT_EQ(a.angle_snapping, b.angle_snapping);
  EXPECT_EQ(a.lod, b.lod);
  // The lighting as a stored-lighting frame: the same from the effect on,
  // each under its own profile number.
  constexpr size_t kLightingFields = 16;
  // Byte 5 of the frame holds the profile number and would differ between two profiles with equal
  // lighting, so the comparison starts at the effect in byte 16.
  EXPECT_TRUE(std::equal(a.lighting.begin() + kLightingFields, a.lighting.end(),
                         b.lighting.begin() + kLightingFields));
}

TEST_F(ProfileSlotTest, EachCommandSendsItsRequestWithItsPause) {
  // The rows are built afresh for this test and the next one, but their queries write to the same
  // static output.
  for (const CommandCase& c : SlotCommands()) ExpectGoodExchange(c);
}

TEST_F(ProfileSlotTest, NoMouseRefusalBusyAndTransferFailuresGive20) {
  for (const CommandCase& c : SlotCommands()) ExpectFailures(c);
}

TEST_F(ProfileSlotTest, OutOfRangeProfilesGive2WithoutTraffic) {
  // Sync accepts 1 to 6, the other commands 1 to 3. 0x103 has the valid low byte 3 and must still
  // be refused, and the copy has to test both of its numbers.
  const std::vector<std::pair<std::string, std::function<uint8_t()>>> cases = {
      {"sync 0", [] { return Sync_profile(0); }},
      {"sync 7", [] { return Sync_profile(7); }},
      {"reset 4", [] { return Reset_profile_default(4); }},
      {"reset 0", [] { return Reset_profile_default(0); }},
      {"select 4", [] { return Set_current_profile_id(4); }},
      {"add 4", [] { return Add_profile(4); }},
      {"delete 4", [] { return Delete_profile(4); }},
      {"delete 0x103", [] { return Delete_profile(0x103); }},
      {"copy 1 4", [] { return Copy_profile_data(1, 4); }},
      {"copy 4 1", [] { return Copy_profile_data(4, 1); }},
      {"copy 0 0", [] { return Copy_profile_data(0, 0); }},
  };
  for (const auto& [name, call] : cases) ExpectRejectedWithoutTraffic(name, call);
}

TEST_F(ProfileSlotTest, ProfileCountIsWrittenEvenWhenOutOfRange) {
  // Counts from 1 to 5 are accepted. 0, 6 and 255 give a failure, yet the output still receives
  // them, so a caller cannot take a changed output as a sign of success.
  const std::pair<uint8_t, uint8_t> cases[] = {
      {0, RESULT_FAILED}, {1, RESULT_OK},     {3, RESULT_OK},
      {5, RESULT_OK},     {6, RESULT_FAILED}, {255, RESULT_FAILED},
  };
  for (const auto& [count, result] : cases) {
    SCOPED_TRACE(+count);
    model().set_profile_count(count);
    // The marker is not among the counts, so the last check proves that the output was written.
    uint8_t out = 0xEE;
    EXPECT_EQ(Get_number_of_profiles_in_mouse(&out), result);
    EXPECT_EQ(out, count);
  }
}

TEST_F(ProfileSlotTest, QueriesPassByte16OnAndLeaveTheOutputAloneOnFailure) {
  model().set_active_profile(9);  // no range test on the active profile
  uint8_t out = 0;
  EXPECT_EQ(Get_current_profile_id(&out), RESULT_OK);
  EXPECT_EQ(out, 9);

  // A failed exchange is different from a count out of range: no answer was accepted, so the
  // output keeps its marker.
  for (auto query : {&Get_current_profile_id, &Get_number_of_profiles_in_mouse}) {
    out = 0xEE;
    mouse().ScriptStatuses({0});
    EXPECT_EQ(query(&out), RESULT_FAILED);
    EXPECT_EQ(out, 0xEE);
  }
}

TEST_F(ProfileSlotTest, SelectCopyAndResetChangeTheMouse) {
  // Taken before any change, as the reference for the reset at the end.
  const auto fresh3 = model().profile(3);
  ASSERT_EQ(Set_current_profile_id(3), RESULT_OK);
  uint8_t active = 0;
  ASSERT_EQ(Get_current_profile_id(&active), RESULT_OK);
  EXPECT_EQ(active, 3);

  // Makes profile 3 differ from its defaults, rate code 8 instead of 1, so that both the copy and
  // the reset have something to change.
  ASSERT_EQ(Set_polling_rate(3, 125), RESULT_OK);
  ASSERT_EQ(Set_lod(3, 1), RESULT_OK);
  const auto source = model().profile(3);
  // Profile 2 is neither source nor target and must come through the copy as it was.
  const auto untouched = model().profile(2);
  ASSERT_EQ(Copy_profile_data(3, 1), RESULT_OK);
  ExpectSameSettings(model().profile(1), source);
  ExpectSameSettings(model().profile(3), source);
  ExpectSameSettings(model().profile(2), untouched);
  EXPECT_EQ(Copy_profile_data(2, 2), RESULT_OK);  // the two may be equal

  ASSERT_EQ(Reset_profile_default(3), RESULT_OK);
  ExpectSameSettings(model().profile(3), fresh3);
  EXPECT_EQ(model().profile(1).rate_code, 8);  // the copy stays
}

TEST_F(ProfileSlotTest, AddDeleteAndSyncAreRecorded) {
  ASSERT_EQ(Add_profile(2), RESULT_OK);
  ASSERT_EQ(Delete_profile(3), RESULT_OK);
  ASSERT_EQ(Sync_profile(1), RESULT_OK);
  // Profile 5 is valid for sync although Add_profile and Delete_profile stop at 3.
  ASSERT_EQ(Sync_profile(5), RESULT_OK);
  EXPECT_EQ(model().added(), std::vector<uint8_t>{2});
  EXPECT_EQ(model().deleted(), std::vector<uint8_t>{3});
  // The mouse lists the syncs in the order in which they arrived.
  EXPECT_EQ(model().synced(), (std::vector<uint8_t>{1, 5}));
}

TEST_F(ProfileSlotTest, FactoryResetRestoresEverythingButTheFirmware) {
  // Set before the reset and read after it: 0x0321 reads as 321, which shows that the version is
  // not part of what the reset restores.
  model().set_firmware_version(0x0321);
  const auto fresh = model().profile(1);
  // Each of these commands moves a different piece of state away from its default, so the checks
  // after the reset do not pass by themselves.
  ASSERT_EQ(Set_current_profile_id(2), RESULT_OK);
  ASSERT_EQ(Set_button_response_time(1, 0), RESULT_OK);
  ASSERT_EQ(Set_angle_snapping(2, 1), RESULT_OK);
  ASSERT_EQ(Set_led_off(), RESULT_OK);

  mouse().ClearLog();
  ASSERT_EQ(Reset_factory_default(), RESULT_OK);
  EXPECT_EQ(sets().at(0), CommandFrame({0x0E}));  // nothing after the code
  EXPECT_EQ(model().factory_resets(), 1);
  EXPECT_EQ(model().active_profile(), 1);
  EXPECT_TRUE(model().led_on());
  EXPECT_EQ(model().profile(1).response_time, fresh.response_time);
  // The reference comes from profile 1, which serves here because both profiles start with the
  // same angle snapping.
  EXPECT_EQ(model().profile(2).angle_snapping, fresh.angle_snapping);
  uint16_t fw = 0;
  ASSERT_EQ(Get_fw_version(&fw), RESULT_OK);
  EXPECT_EQ(fw, 321);
}

}  // namespace
}  // namespace orvin::test
