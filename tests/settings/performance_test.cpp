// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "settings/command_cases.h"

namespace orvin::test {
namespace {

// Six stages that differ in every byte; the reserved bytes must never be sent.
DpiStages DistinctStages() {
  DpiStages s{};
  // The count is 5 although six stages are filled in: the report carries all six whatever the
  // count says.
  s.stageCount = 5;
  s.activeStage = 3;
  for (int n = 0; n < 6; ++n) {
    // The high byte changes with the stage and the low byte tells X from Y. Stage 1 has X 0x0111
    // and Y 0x1022, so a swapped axis, byte order or stage shows in the report.
    s.stage[n].dpiX = static_cast<uint16_t>(0x0100 * (n + 1) + 0x11);
    s.stage[n].dpiY = static_cast<uint16_t>(0x1000 * (n + 1) + 0x22);
    s.stage[n].red = static_cast<uint8_t>(0xA0 + n);
    s.stage[n].green = static_cast<uint8_t>(0xB0 + n);
    s.stage[n].blue = static_cast<uint8_t>(0xC0 + n);
    s.stage[n].reserved = 0xEE;
  }
  // Replaces what the loop put in the sixth stage with a large value on both axes: 10000 is
  // 0x2710, sent as 0x10, 0x27.
  s.stage[5] = DpiStage{10000, 10000, 0, 255, 255, 0xEE};
  return s;
}

// The report as the mouse must receive it, written out byte by byte.
std::vector<uint8_t> ExpectedReport(uint8_t profile, uint8_t rate, uint8_t time, uint8_t lod) {
  // Bytes not set below must be zero, among them byte 18 and the gap from 46 to 49 between the
  // resolutions and the colours.
  std::vector<uint8_t> f(1041, 0);
  f[0] = 0xA0;
  f[1] = 0x0D;
  f[2] = 0x1F;
  f[5] = profile;
  f[16] = rate;
  f[17] = time;
  f[19] = lod;
  f[20] = 5;
  f[21] = 3;
  // Resolutions take four bytes a stage from byte 22, X before Y and the low byte first. Colours
  // take five bytes a stage from byte 50: red, green, blue, a fixed 1 and the stage number counted
  // from 1. For the second stage that means bytes 26 to 29 and 55 to 59.
  for (int n = 0; n < 5; ++n) {
    f[22 + 4 * n] = 0x11;
    f[23 + 4 * n] = static_cast<uint8_t>(n + 1);
    f[24 + 4 * n] = 0x22;
    f[25 + 4 * n] = static_cast<uint8_t>(0x10 * (n + 1));
    f[50 + 5 * n] = static_cast<uint8_t>(0xA0 + n);
    f[51 + 5 * n] = static_cast<uint8_t>(0xB0 + n);
    f[52 + 5 * n] = static_cast<uint8_t>(0xC0 + n);
    f[53 + 5 * n] = 1;
    f[54 + 5 * n] = static_cast<uint8_t>(n + 1);
  }
  const uint8_t stage6_dpi[] = {0x10, 0x27, 0x10, 0x27};
  const uint8_t stage6_colour[] = {0, 255, 255, 1, 6};
  // The sixth stage follows the same spacing: 22 + 4 * 5 = 42 here and 50 + 5 * 5 = 75 for its
  // colour.
  std::copy(std::begin(stage6_dpi), std::end(stage6_dpi), f.begin() + 42);
  std::copy(std::begin(stage6_colour), std::end(stage6_colour), f.begin() + 75);
  return f;
}

using PerformanceTest = SettingsCommandTest;

TEST_F(PerformanceTest, SendsTheWholeReportAndTheMouseTakesIt) {
  ASSERT_EQ(Set_performance_settings(2, 500, 12, 1, DistinctStages()), RESULT_OK);
  const auto transfers = mouse().Transfers();
  // One send and one read-back; the count must hold before either is indexed.
  ASSERT_EQ(transfers.size(), 2u);
  // The rate of 500 arrives as code 2.
  EXPECT_EQ(transfers[0].bytes, ExpectedReport(2, 2, 12, 1));
  EXPECT_EQ(transfers[1].kind, sim::Transfer::Kind::kGet);
  EXPECT_EQ(transfers[1].bytes.size(), 1041u);  // the read-back is a data report too
  EXPECT_EQ(sleeps(), std::vector<uint32_t>{50});

  const auto p = model().profile(2);
  // Guards the dereferences of the optional below.
  ASSERT_TRUE(p.performance.has_value());
  EXPECT_EQ(p.rate_code, 2);
  EXPECT_EQ(p.response_time, 12);
  EXPECT_EQ(p.lod, 1);
  EXPECT_EQ(p.performance->stage_count, 5);
  EXPECT_EQ(p.performance->active_stage, 3);
  EXPECT_EQ(p.performance->stages[5].dpi_x, 10000);
  EXPECT_EQ(p.performance->stages[5].number, 6);
  // A profile that has not received a report holds no performance data at all.
  EXPECT_FALSE(model().profile(1).performance.has_value());
}

TEST_F(PerformanceTest, RateCodesAndTheLimitsOfResponseTimeAndLiftOff) {
  struct Case {
    int32_t rate;
    uint32_t time, lod;
    uint8_t result, rate_code, time_sent, lod_sent;
  };
  // Unknown rates such as 333 and 0 become code 1, as in Set_polling_rate. The response time ends
  // at 16, while the lift-off value may fill its byte up to 0xFF, unlike in Set_lod, which refuses
  // 2. In the last rows, 258 would be cut to 2 and 0x110 to 16, both valid, so the limits have to
  // be tested before the values are narrowed.
  const Case cases[] = {
      {1000, 16, 7, RESULT_OK, 1, 16, 7},
      {0, 16, 0xFF, RESULT_OK, 1, 16, 0xFF},
      {333, 0, 0, RESULT_OK, 1, 0, 0},
      {500, 2, 0, RESULT_OK, 2, 2, 0},
      {250, 4, 0, RESULT_OK, 4, 4, 0},
      {125, 6, 0, RESULT_OK, 8, 6, 0},
      {1000, 17, 0, RESULT_INVALID_ARGUMENT, 0, 0, 0},
      {1000, 18, 0, RESULT_INVALID_ARGUMENT, 0, 0, 0},
      {1000, 0x111, 0, RESULT_INVALID_ARGUMENT, 0, 0, 0},
      // Values that would only fit their byte after being cut are refused.
      {1000, 258, 0, RESULT_INVALID_ARGUMENT, 0, 0, 0},
      {1000, 0x110, 0, RESULT_INVALID_ARGUMENT, 0, 0, 0},
      {1000, 16, 0x102, RESULT_INVALID_ARGUMENT, 0, 0, 0},
      {1000, 16, 0x100, RESULT_INVALID_ARGUMENT, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.time << " " << c.lod);
    mouse().ClearLog();
    ASSERT_EQ(Set_performance_settings(1, c.rate, c.time, c.lod, DistinctStages()), c.result);
    // A refused call sends nothing, so there is no frame to compare and the loop moves on.
    if (c.result != RESULT_OK) {
      EXPECT_TRUE(mouse().Transfers().empty());
      continue;
    }
    EXPECT_EQ(sets().at(0), ExpectedReport(1, c.rate_code, c.time_sent, c.lod_sent));
  }
}

TEST_F(PerformanceTest, BadProfileOrResponseTimeGives2WithoutTraffic) {
  // Profile 0x101 would pass as profile 1 if only its low byte were tested.
  const std::vector<std::pair<std::string, std::function<uint8_t()>>> cases = {
      {"profile 0", [] { return Set_performance_settings(0, 1000, 2, 0, DpiStages{}); }},
      {"profile 4", [] { return Set_performance_settings(4, 1000, 2, 0, DpiStages{}); }},
      {"profile 0x101", [] { return Set_performance_settings(0x101, 1000, 2, 0, DpiStages{}); }},
      {"time 17", [] { return Set_performance_settings(1, 1000, 17, 0, DpiStages{}); }},
  };
  for (const auto& [name, call] : cases) ExpectRejectedWithoutTraffic(name, call);
}

TEST_F(PerformanceTest, NoMouseRefusalBusyAndTransferFailuresGive20) {
  // The request list is empty because the whole report is compared in the first test; what counts
  // here is the result and the pauses.
  ExpectFailures({"Set_performance_settings",
                  [] { return Set_performance_settings(3, 1000, 10, 0, DistinctStages()); },
                  {},
                  {50},
                  {50, 50, 50}});
}

}  // namespace
}  // namespace orvin::test
