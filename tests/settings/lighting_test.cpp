// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "settings/command_cases.h"

namespace orvin::test {
namespace {

// Colour bytes 1..39, every other field distinct, the reserved byte set.
LightingSettings Record(int32_t effect, uint8_t option) {
  LightingSettings s{};
  s.effect = effect;
  // The 39 colour bytes make 13 entries of three. Counting up from 1 leaves no byte at zero and no
  // two alike, so a dropped, swapped or shifted byte changes the frame.
  for (int i = 0; i < 39; ++i) s.colors[i] = static_cast<uint8_t>(i + 1);
  s.effectOption = option;
  s.effectValueA = 0x41;
  s.effectValueB = 0x42;
  s.effectValueC = 0x43;
  // The value occurs in none of the expected frames, so a reserved byte that slipped into a frame
  // would break the comparison.
  s.reserved = 0xEE;
  return s;
}

// Both lighting commands share this start: the code in byte 1 and the profile in byte 5. The rest
// stays zero, and because whole frames are compared, the tests also check that unused positions go
// out as zero.
std::vector<uint8_t> Frame(uint8_t code, uint8_t profile) {
  std::vector<uint8_t> f(64, 0);
  f[0] = 0xA1;
  f[1] = code;
  f[5] = profile;
  return f;
}

using LightingTest = SettingsCommandTest;

TEST_F(LightingTest, StoredLightingGoesOutInTheMousesNumbering) {
  const LightingSettings record = Record(1, 9);
  ASSERT_EQ(Update_lighting_settings(2, &record), RESULT_OK);
  std::vector<uint8_t> expected = Frame(0x0C, 2);
  // Host effect 1 travels as 16; the translation table is tested row by row below.
  expected[16] = 16;
  for (int i = 0; i < 39; ++i) expected[17 + i] = static_cast<uint8_t>(i + 1);
  expected[56] = 0x41;
  expected[58] = 0x42;
  expected[59] = 0x43;
  // Option 9 is above the limit for host effect 1 and is cut to 7.
  expected[60] = 7;
  ASSERT_EQ(sets().size(), 1u);
  EXPECT_EQ(sets()[0], expected);
  EXPECT_EQ(sleeps(), std::vector<uint32_t>{100});
  // The simulated mouse keeps the stored lighting as the whole frame, header included, so it can
  // be compared from byte 0.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), model().profile(2).lighting.begin()));
  EXPECT_FALSE(model().preview().has_value());
}

TEST_F(LightingTest, EffectTranslationAndOptionClamping) {
  struct Case {
    int32_t effect;
    uint8_t option;
    uint8_t device_effect, option_sent;
  };
  // A host effect without a row of its own, such as 20 or -1, goes out as 1. Two effects limit
  // their option: effect 1 to 1..7, so 0 becomes 1 and 9 becomes 7, and effect 19 to 1..2, so 5
  // becomes 2. Elsewhere the option passes unchanged, as 200 does with effect 2.
  const Case cases[] = {
      {0, 0, 0, 0},     {1, 0, 16, 1},     {1, 9, 16, 7},  {1, 7, 16, 7}, {1, 3, 16, 3},
      {2, 0, 21, 0},    {2, 200, 21, 200}, {3, 9, 1, 9},   {4, 0, 6, 0},  {5, 0, 4, 0},
      {6, 0, 1, 0},     {7, 0, 17, 0},     {8, 0, 1, 0},   {9, 0, 2, 0},  {15, 0, 15, 0},
      {19, 5, 19, 2},   {19, 0, 19, 1},    {19, 2, 19, 2}, {20, 0, 1, 0}, {-1, 0, 1, 0},
      {0x110, 9, 1, 9},  // low byte 16, but the whole number has no row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.effect << "/" << +c.option);
    // Without this, the first logged send would still be that of an earlier case.
    mouse().ClearLog();
    const LightingSettings record = Record(c.effect, c.option);
    ASSERT_EQ(Update_lighting_settings(1, &record), RESULT_OK);
    EXPECT_EQ(sets().at(0)[16], c.device_effect);
    EXPECT_EQ(sets().at(0)[60], c.option_sent);
    // Byte 57 lies between the first value in 56 and the second in 58 and carries nothing.
    EXPECT_EQ(sets().at(0)[57], 0);
  }
}

TEST_F(LightingTest, PreviewSendsTheHostRecordWithoutItsTail) {
  ASSERT_EQ(Update_lighting_settings_dont_save(3, Record(1, 9)), RESULT_OK);
  std::vector<uint8_t> expected = Frame(0x3C, 3);
  expected[16] = 1;  // host numbering, untranslated
  // Only eight of the 13 colour entries fit here: 24 bytes in 17 to 40, with the first value
  // directly behind them in 41.
  for (int i = 0; i < 24; ++i) expected[17 + i] = static_cast<uint8_t>(i + 1);
  expected[41] = 0x41;
  expected[43] = 0x42;
  ASSERT_EQ(sets().size(), 1u);
  EXPECT_EQ(sets()[0], expected);
  EXPECT_EQ(sleeps(), std::vector<uint32_t>{10});

  // Colour entries 9 to 13, the option, the third value and the reserved
  // byte never reach the mouse.
  LightingSettings other = Record(1, 9);
  // Index 24 is the first byte of the ninth entry, since eight entries of three bytes come before
  // it.
  for (int i = 24; i < 39; ++i) other.colors[i] = 0x99;
  other.effectOption = 0;
  other.effectValueC = 0;
  other.reserved = 0;
  mouse().ClearLog();
  ASSERT_EQ(Update_lighting_settings_dont_save(3, other), RESULT_OK);
  EXPECT_EQ(sets().at(0), expected);

  // The preview is kept apart from the stored lighting, both ways.
  const auto stored = model().profile(3).lighting;
  // The optional must hold a value before the lines below dereference it, hence ASSERT and not
  // EXPECT.
  ASSERT_TRUE(model().preview().has_value());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), model().preview()->begin()));
  EXPECT_EQ(model().profile(3).lighting, stored);
  const LightingSettings saved = Record(5, 0);
  ASSERT_EQ(Update_lighting_settings(3, &saved), RESULT_OK);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), model().preview()->begin()));
}

TEST_F(LightingTest, PreviewEffectIsTheLowByteAsGiven) {
  // Effect 3 stays 3 here, while the stored command turns it into 1. Wider numbers are cut, not
  // refused: 0x105 goes out as 5 and -1 as 0xFF.
  const std::pair<int32_t, uint8_t> cases[] = {{19, 19}, {3, 3}, {-1, 0xFF}, {0x105, 5}};
  for (const auto& [effect, sent] : cases) {
    mouse().ClearLog();
    ASSERT_EQ(Update_lighting_settings_dont_save(1, Record(effect, 0)), RESULT_OK);
    EXPECT_EQ(sets().at(0)[16], sent) << effect;
  }
}

TEST_F(LightingTest, BadProfileOrNullRecordGives2WithoutTraffic) {
  // Static storage lets the lambdas use the record without capturing it. The preview takes its
  // record by value, which is why only the stored command has a null case.
  static const LightingSettings record = Record(1, 1);
  const std::vector<std::pair<std::string, std::function<uint8_t()>>> cases = {
      {"stored profile 0", [] { return Update_lighting_settings(0, &record); }},
      {"stored profile 4", [] { return Update_lighting_settings(4, &record); }},
      {"stored null record", [] { return Update_lighting_settings(1, nullptr); }},
      {"preview profile 0", [] { return Update_lighting_settings_dont_save(0, record); }},
      {"preview profile 4", [] { return Update_lighting_settings_dont_save(4, record); }},
  };
  for (const auto& [name, call] : cases) ExpectRejectedWithoutTraffic(name, call);
}

TEST_F(LightingTest, NoMouseRefusalBusyAndTransferFailuresGive20) {
  static const LightingSettings record = Record(2, 0);
  // The request lists are left empty because the tests above compare both frames byte by byte. The
  // pauses match theirs: 100 for stored lighting, 10 for the preview.
  ExpectFailures(
      {"stored", [] { return Update_lighting_settings(1, &record); }, {}, {100}, {50, 50, 50}});
  ExpectFailures({"preview",
                  [] { return Update_lighting_settings_dont_save(1, record); },
                  {},
                  {10},
                  {50, 50, 50}});
}

}  // namespace
}  // namespace orvin::test
