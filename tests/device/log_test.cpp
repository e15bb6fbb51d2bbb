// SPDX-License-Identifier: MIT
// The log hook: what a host hears at each level, and nothing once removed.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "device/log.h"
#include "device/platform.h"
#include "device/trace.h"
#include "orvin_diag.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

std::mutex g_lines_mutex;
std::vector<std::pair<int32_t, std::string>> g_lines;

void ORVIN_CALL Keep(int32_t level, const char* line) {
  std::lock_guard<std::mutex> lock(g_lines_mutex);
  g_lines.emplace_back(level, line);
}

class LogHookTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    g_lines.clear();
  }
  void TearDown() override {
    Set_log_callback(nullptr, ORVIN_LOG_OFF);
    SimTest::TearDown();
  }
  static bool Heard(const std::string& part) {
    for (const auto& line : g_lines) {
      if (line.second.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(LogHookTest, DebugLevelHearsTheSearchAndEveryReportWithItsCommand) {
  ASSERT_EQ(Set_log_callback(Keep, ORVIN_LOG_DEBUG), RESULT_OK);
  uint16_t version = 0;
  ASSERT_EQ(Get_fw_version(&version), RESULT_OK);
  EXPECT_TRUE(Heard("search for 3F1C:2A17: opened"));
  EXPECT_TRUE(Heard("sent a1 version query (64 bytes): a1 02"));
  EXPECT_TRUE(Heard("read a1 status 1 (after version query) (64 bytes): a1 01"));
}

TEST_F(LogHookTest, InfoLevelHearsRetriesAndPausesButNoReports) {
  ASSERT_EQ(Set_log_callback(Keep, ORVIN_LOG_INFO), RESULT_OK);
  uint16_t version = 0;
  ASSERT_EQ(Get_fw_version(&version), RESULT_OK);  // opens the link first
  g_lines.clear();
  mouse().FailNextSets(2, device::hid_error::kNotReady);
  ASSERT_EQ(Get_fw_version(&version), RESULT_OK);
  EXPECT_TRUE(Heard("write failed with error"));
  EXPECT_TRUE(Heard("pause 50 ms after a failed write"));
  for (const auto& line : g_lines) {
    EXPECT_EQ(line.first, ORVIN_LOG_INFO) << line.second;
    EXPECT_EQ(line.second.find("sent "), std::string::npos) << line.second;
  }
}

TEST_F(LogHookTest, RemovedHookHearsNothingAndBadLevelsChangeNothing) {
  ASSERT_EQ(Set_log_callback(Keep, ORVIN_LOG_DEBUG), RESULT_OK);
  EXPECT_EQ(Set_log_callback(Keep, 3), RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Set_log_callback(Keep, -1), RESULT_INVALID_ARGUMENT);
  EXPECT_TRUE(device::LogOn(ORVIN_LOG_DEBUG));
  ASSERT_EQ(Set_log_callback(Keep, ORVIN_LOG_OFF), RESULT_OK);
  EXPECT_FALSE(device::LogOn(ORVIN_LOG_INFO));
  uint16_t version = 0;
  ASSERT_EQ(Get_fw_version(&version), RESULT_OK);
  EXPECT_TRUE(g_lines.empty());
}

TEST(TraceText, LongReportsEndInACountOfZerosAndCommandsAreNamed) {
  uint8_t report[1041] = {0xA0, 0x06, 0x0C, 0x34, 0x12};
  EXPECT_EQ(device::HexBytes(report, sizeof report), "a0 06 0c 34 12 ... 1036 zero bytes");
  const uint8_t short_tail[6] = {0xA1, 0x02};
  EXPECT_EQ(device::HexBytes(short_tail, 6), "a1 02 00 00 00 00");
  EXPECT_EQ(device::CommandName(0xA0, 0x06, 0x0C), "firmware page");
  EXPECT_EQ(device::CommandName(0xA1, 0x0B, 0x05), "profile slot: add profile");
  EXPECT_EQ(device::CommandName(0xA1, 0x0D, 0x02), "parameter: button response time");
  EXPECT_EQ(device::CommandName(0xA1, 0x77, 0x00), "command 0x77");
}

}  // namespace
}  // namespace orvin::test
