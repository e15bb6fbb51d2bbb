#include <gtest/gtest.h>

#include <vector>

#include "device/frames.h"
#include "device/link.h"
#include "device/platform.h"
#include "device/transport.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using device::hid_error::kCrc;
using device::hid_error::kGenFailure;
using device::hid_error::kNotReady;

class TransportTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(device::EnsureDeviceOpen());
    mouse().ClearLog();
  }
};

TEST_F(TransportTest, SendRetriesOnlyAfterRetryableErrorWithItsPauses) {
  struct Case {
    int failures;
    uint32_t error;
    bool expect_ok;
    size_t expect_sets;
    std::vector<uint32_t> expect_sleeps;
  };
  const Case cases[] = {
      {0, 0, true, 1, {}},
      {1, kNotReady, true, 2, {}},           // no pause before the first further try
      {2, kNotReady, true, 3, {50}},
      {4, kNotReady, false, 4, {50, 50, 50}},  // pause after the last failed try too
      {1, kGenFailure, false, 1, {}},        // final error: one attempt, no pause
  };
  for (const Case& c : cases) {
    mouse().ClearLog();
    mouse().FailNextSets(c.failures, c.error);
    auto frame = device::MakeCommandReport(0x0D);
    EXPECT_EQ(device::SendFeatureReport(frame.data(), frame.size()), c.expect_ok);
    EXPECT_EQ(mouse().Sets().size(), c.expect_sets);
    EXPECT_EQ(mouse().Sleeps(), c.expect_sleeps);
  }
}

TEST_F(TransportTest, SendVariantsPauseTheirOwnTime) {
  mouse().FailNextSets(9, kCrc);
  auto frame = device::MakeCommandReport(0x0D);
  EXPECT_FALSE(device::SendFeatureReportQuick(frame.data(), frame.size()));
  EXPECT_EQ(mouse().Sleeps(), (std::vector<uint32_t>{30, 30, 30}));
  mouse().ClearLog();
  mouse().FailNextSets(9, kCrc);
  EXPECT_FALSE(device::SendFeatureReportPaced(frame.data(), frame.size(), 10));
  EXPECT_EQ(mouse().Sleeps(), (std::vector<uint32_t>{10, 10, 10, 10}));
  EXPECT_EQ(mouse().Sets().size(), 5u);
}

TEST_F(TransportTest, ReceiveBusySchedule) {
  struct Case {
    std::vector<uint8_t> statuses;
    bool expect_ok;
    uint8_t final_status;
    std::vector<uint32_t> expect_sleeps;
  };
  const Case cases[] = {
      {{3, 1}, true, 1, {}},
      {{4, 4, 4, 4}, true, 4, {0, 30, 60}},
      {{3, 3, 1}, true, 1, {0}},
      {{7}, true, 7, {}},  // refused: no re-read
  };
  for (const Case& c : cases) {
    mouse().ClearLog();
    mouse().ScriptStatuses(c.statuses);
    auto ack = device::MakeCommandReport();
    EXPECT_EQ(device::ReceiveFeatureReport(ack.data(), ack.size()), c.expect_ok);
    EXPECT_EQ(ack[1], c.final_status);
    EXPECT_EQ(mouse().Sleeps(), c.expect_sleeps);
  }
}

TEST_F(TransportTest, ReceiveRetryAfterErrorDoesNotLookAtStatus) {
  mouse().FailNextGets(1, kCrc);
  mouse().ScriptStatuses({3});
  auto ack = device::MakeCommandReport();
  EXPECT_TRUE(device::ReceiveFeatureReport(ack.data(), ack.size()));
  EXPECT_EQ(ack[1], 3);
  EXPECT_TRUE(mouse().Sleeps().empty());

  mouse().ClearLog();
  mouse().FailNextGets(9, kNotReady);
  EXPECT_FALSE(device::ReceiveFeatureReportPaced(ack.data(), ack.size(), 10));
  EXPECT_EQ(mouse().Sleeps(), (std::vector<uint32_t>{50, 50, 50, 50}));
}

TEST_F(TransportTest, NoHandleFailsWithoutIo) {
  device::CloseConfigLink();
  auto frame = device::MakeCommandReport(0x0D);
  EXPECT_FALSE(device::SendFeatureReport(frame.data(), frame.size()));
  EXPECT_FALSE(device::ReceiveFeatureReport(frame.data(), frame.size()));
  EXPECT_TRUE(mouse().Transfers().empty());
}

}  // namespace
}  // namespace orvin::test
