// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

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
  model().set_active_profile(5);  // the most profiles a mouse holds
  uint8_t out = 0;
  EXPECT_EQ(Get_current_profile_id(&out), RESULT_OK);
  EXPECT_EQ(out, 5);
  for (uint8_t none : {0, 6, 9}) {  // no mouse has such a profile
    model().set_active_profile(none);
    out = 0xEE;
    EXPECT_EQ(Get_current_profile_id(&out), RESULT_FAILED) << +none;
    EXPECT_EQ(out, 0xEE) << +none;
  }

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

// A mouse whose first accepted command answers carry the given byte 16
// instead of their own, one per get-feature, as when another program's
// answer reached us.
class WrongAnswerPlatform : public sim::SimPlatform {
 public:
  using SimPlatform::SimPlatform;
  std::unique_ptr<device::HidDevice> OpenExplained(const device::HidInterfaceInfo& info,
                                                   device::OpenMode mode,
                                                   device::OpenFailure* why) override {
    std::unique_ptr<device::HidDevice> dev = SimPlatform::OpenExplained(info, mode, why);
    if (!dev) return dev;
    return std::make_unique<Device>(std::move(dev), answers);
  }
  std::vector<uint8_t> answers;  // byte 16 of the next gets, in order

 private:
  class Device : public device::HidDevice {
   public:
    Device(std::unique_ptr<device::HidDevice> real, std::vector<uint8_t>& answers)
        : real_(std::move(real)), answers_(answers) {}
    bool GetAttributes(uint16_t* v, uint16_t* p) override { return real_->GetAttributes(v, p); }
    bool GetCaps(uint16_t* page, uint16_t* usage) override { return real_->GetCaps(page, usage); }
    device::HidResult SetFeature(uint8_t* buf, size_t len) override {
      return real_->SetFeature(buf, len);
    }
    device::HidResult GetFeature(uint8_t* buf, size_t len) override {
      const device::HidResult r = real_->GetFeature(buf, len);
      if (r.ok && len == protocol::kCommandReportSize && !answers_.empty()) {
        buf[protocol::kAnswerOffset] = answers_.front();
        answers_.erase(answers_.begin());
      }
      return r;
    }
    int ReadInput(uint8_t* buf, size_t len, int ms) override {
      return real_->ReadInput(buf, len, ms);
    }

   private:
    std::unique_ptr<device::HidDevice> real_;
    std::vector<uint8_t>& answers_;
  };
};

class WrongAnswerTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    device::SetPlatform(&wrong_);
    Close_device();
    mouse_.settings().set_active_profile(2);
    mouse_.settings().set_profile_count(3);
  }
  WrongAnswerPlatform wrong_{mouse_};
};

TEST_F(WrongAnswerTest, AnAnswerNoMouseCanGiveIsReadAgainAskedOnceMoreThenRefused) {
  struct Case {
    const char* name;
    uint8_t (*query)(uint8_t*);
    std::vector<uint8_t> answers;  // byte 16 of the first gets; then the mouse's own
    uint8_t result;
    uint8_t out;                   // 0xEE: left alone
    std::vector<uint32_t> sleeps;  // the request's pauses, then the rereads' steps
  };
  const auto active = &Get_current_profile_id;
  const auto count = &Get_number_of_profiles_in_mouse;
  const Case cases[] = {
      {"active, right", active, {}, RESULT_OK, 2, {50}},
      {"active 5, a profile a mouse can have", active, {5}, RESULT_OK, 5, {50}},
      {"active 0 once", active, {0}, RESULT_OK, 2, {50, 30}},
      {"active 6, then 0 twice", active, {6, 0, 0}, RESULT_OK, 2, {50, 30, 60, 90}},
      // Wrong through the rereads: asked once more.
      {"active 0 four times", active, {0, 0, 0, 0}, RESULT_OK, 2, {50, 30, 60, 90, 50}},
      {"active 0 five times", active, {0, 0, 0, 0, 0}, RESULT_FAILED, 0xEE, {50, 30, 60, 90, 50}},
      {"active 255 five times",
       active,
       {255, 255, 255, 255, 255},
       RESULT_FAILED,
       0xEE,
       {50, 30, 60, 90, 50}},
      {"count, right", count, {}, RESULT_OK, 3, {50, 10}},
      {"count 0 once", count, {0}, RESULT_OK, 3, {50, 10, 30}},
      {"count 6 four times", count, {6, 6, 6, 6}, RESULT_OK, 3, {50, 10, 30, 60, 90, 50, 10}},
      // Still wrong: written all the same, and 20.
      {"count 0 five times",
       count,
       {0, 0, 0, 0, 0},
       RESULT_FAILED,
       0,
       {50, 10, 30, 60, 90, 50, 10}},
      {"count 6 five times",
       count,
       {6, 6, 6, 6, 6},
       RESULT_FAILED,
       6,
       {50, 10, 30, 60, 90, 50, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wrong_.answers = c.answers;
    mouse_.ClearLog();
    uint8_t out = 0xEE;
    EXPECT_EQ(c.query(&out), c.result);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(sleeps(), c.sleeps);
    EXPECT_TRUE(wrong_.answers.empty());
  }
}

TEST_F(WrongAnswerTest, ARereadThatIsRefusedOrBusyIsNotTaken) {
  // The first answer is wrong; the rereads see a refusal, then busy
  // answers that clear, and only an accepted right answer is taken.
  wrong_.answers = {0};
  mouse_.ClearLog();
  mouse_.ScriptStatuses({1, 0, 3, 1});
  uint8_t out = 0xEE;
  EXPECT_EQ(Get_current_profile_id(&out), RESULT_OK);
  EXPECT_EQ(out, 2);
  // 30 after the wrong answer, 60 after the refused one; the busy one is
  // read again at once (the receive's own first busy step is 0 ms).
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{50, 30, 60}));
}

}  // namespace
}  // namespace orvin::test
