// SPDX-License-Identifier: MIT
#include "device/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/link.h"
#include "device/platform.h"
#include "device/protocol.h"
#include "orvin_dll.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using device::hid_error::kCrc;
using device::hid_error::kFunctionFailed;
using device::hid_error::kGenFailure;
using device::hid_error::kInvalidParameter;
using device::hid_error::kNotReady;
using device::hid_error::kWriteFault;
using sim::Transfer;

// Runs the feature-report send and receive functions, and the exchange built on them, against the
// simulated mouse. A test scripts failures or status bytes, makes the call, then compares its
// result with the mouse's log of transfers and sleeps, so both the number of tries and the pauses
// between them are pinned down. The log accumulates, so it is cleared before each separately
// checked call or case. The fixture opens the device first, because the transport does not open it
// by itself.
class TransportTest : public SimTest {
 protected:
  // Clearing comes last, so the counts in a test start after the opening. A failed ASSERT here
  // makes gtest skip the test body.
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(device::EnsureDeviceOpen());
    mouse().ClearLog();
  }
  // Adds 1 for each logged read and 0 for anything else. Failed reads are logged too, so this
  // counts tries, not answers.
  size_t Gets() {
    size_t n = 0;
    for (const Transfer& t : mouse().Transfers()) n += t.kind == Transfer::Kind::kGet;
    return n;
  }
};

// The plain send makes at most four tries. The second follows the first at once; a retryable
// failure of any later try is followed by 50 ms. With two failures: set fails, set fails, sleep
// 50, set succeeds, giving three sets and one sleep.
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
      {1, kNotReady, true, 2, {}},  // no pause before the first further try
      {2, kNotReady, true, 3, {50}},
      {4, kNotReady, false, 4, {50, 50, 50}},  // pause after the last failed try too
      {4, kCrc, false, 4, {50, 50, 50}},
      {4, kWriteFault, false, 4, {50, 50, 50}},
      {4, kInvalidParameter, false, 4, {50, 50, 50}},
      {4, kFunctionFailed, false, 4, {50, 50, 50}},
      {1, kGenFailure, false, 1, {}},  // final error: one attempt, no pause
      {1, device::hid_error::kDeviceNotConnected, false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.failures << " failures, error " << c.error);
    mouse().ClearLog();
    mouse().FailNextSets(c.failures, c.error);
    auto frame = device::MakeCommandReport(protocol::cmd::kParameter);
    EXPECT_EQ(device::SendFeatureReport(frame.data(), frame.size()), c.expect_ok);
    EXPECT_EQ(mouse().Sets().size(), c.expect_sets);
    EXPECT_EQ(mouse().Sleeps(), c.expect_sleeps);
  }
}

TEST_F(TransportTest, SendVariantsPauseTheirOwnTime) {
  auto frame = device::MakeCommandReport(protocol::cmd::kParameter);
  // Nine failures are more than either sender will try, so each stops at its own limit: four sets
  // for the quick send, five for the paced one.
  mouse().FailNextSets(9, kCrc);
  EXPECT_FALSE(device::SendFeatureReportQuick(frame.data(), frame.size()));
  EXPECT_EQ(mouse().Sleeps(), (std::vector<uint32_t>{30, 30, 30}));
  EXPECT_EQ(mouse().Sets().size(), 4u);

  mouse().ClearLog();
  mouse().FailNextSets(9, kCrc);
  EXPECT_FALSE(device::SendFeatureReportPaced(frame.data(), frame.size(), 10));
  EXPECT_EQ(mouse().Sleeps(), (std::vector<uint32_t>{10, 10, 10, 10}));
  EXPECT_EQ(mouse().Sets().size(), 5u);

  mouse().ClearLog();
  // Three failures fit within the paced send's five tries: two sets fail back to back, sleep 500,
  // the third fails, sleep 500, the fourth succeeds. Failures left over from the nine above must
  // not carry over, or this call would fail.
  mouse().FailNextSets(3, kNotReady);
  EXPECT_TRUE(device::SendFeatureReportPaced(frame.data(), frame.size(), 500));
  EXPECT_EQ(mouse().Sleeps(), (std::vector<uint32_t>{500, 500}));
}

TEST_F(TransportTest, ReceiveBusySchedule) {
  struct Case {
    const char* what;
    std::vector<uint8_t> statuses;
    std::vector<uint32_t> get_failures;
    uint32_t step_ms;  // 0: the unpaced receive
    bool expect_ok;
    uint8_t final_status;
    size_t expect_gets;
    std::vector<uint32_t> expect_sleeps;
  };
  const Case cases[] = {
      {"busy once", {3, 1}, {}, 0, true, 1, 2, {}},
      {"busy throughout", {4, 4, 4, 4}, {}, 0, true, 4, 4, {0, 30, 60}},
      {"busy twice", {3, 3, 1}, {}, 0, true, 1, 3, {0}},
      {"refused", {7}, {}, 0, true, 7, 1, {}},
      {"refused with 0", {0}, {}, 0, true, 0, 1, {}},
      {"refusal during busy", {3, 9, 3, 1}, {}, 0, true, 1, 4, {30}},
      {"failed re-read: no pause", {3, 3, 1}, {0, kCrc}, 0, true, 1, 4, {30}},
      {"last re-read failed", {3, 3, 3}, {0, 0, 0, kGenFailure}, 0, false, 0, 4, {0, 30}},
      // A final error during the busy re-reads ends the receive at once;
      // a retryable one is read again without a pause, as above.
      {"final error on the first re-read", {3}, {0, kGenFailure}, 0, false, 0, 2, {}},
      {"final error after a busy pause", {3, 3}, {0, 0, kGenFailure}, 0, false, 0, 3, {0}},
      {"retryable, then final during busy", {3}, {0, kCrc, kGenFailure}, 0, false, 0, 3, {}},
      {"retryable, busy, then final",
       {4, 4},
       {0, kNotReady, 0, kGenFailure},
       10,
       false,
       0,
       4,
       {10}},
      {"final error past retryable ones", {3}, {0, kCrc, kCrc, kGenFailure}, 0, false, 0, 4, {}},
      {"paced step", {4, 4, 4, 4}, {}, 10, true, 4, 4, {0, 10, 20}},
      {"paced busy once", {3, 1}, {}, 100, true, 1, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mouse().ClearLog();
    mouse().ScriptStatuses(c.statuses);
    mouse().ScriptGetFailures(c.get_failures);
    auto ack = device::MakeCommandReport();
    const bool ok = c.step_ms == 0
                        ? device::ReceiveFeatureReport(ack.data(), ack.size())
                        : device::ReceiveFeatureReportPaced(ack.data(), ack.size(), c.step_ms);
    EXPECT_EQ(ok, c.expect_ok);
    if (ok) {
      EXPECT_EQ(ack[protocol::kStatusOffset], c.final_status);
    }
    EXPECT_EQ(Gets(), c.expect_gets);
    EXPECT_EQ(mouse().Sleeps(), c.expect_sleeps);
  }
}

TEST_F(TransportTest, ReceiveRetryAfterErrorDoesNotLookAtStatus) {
  mouse().FailNextGets(1, kCrc);
  mouse().ScriptStatuses({3});
  auto ack = device::MakeCommandReport();
  // The first read fails and the second delivers busy (3). That answer is returned as it stands,
  // without entering the busy re-reads, hence two reads and no sleep.
  EXPECT_TRUE(device::ReceiveFeatureReport(ack.data(), ack.size()));
  EXPECT_EQ(ack[protocol::kStatusOffset], 3);
  EXPECT_EQ(Gets(), 2u);
  EXPECT_TRUE(mouse().Sleeps().empty());

  // Both receives pause 50 ms after each failed further read.
  for (bool paced : {false, true}) {
    mouse().ClearLog();
    // One read plus four further tries makes five. Unlike the send, the first further try is also
    // followed by a pause when it fails, and the paced receive's 10 ms step does not apply to
    // errors.
    mouse().FailNextGets(9, kNotReady);
    ack = device::MakeCommandReport();
    EXPECT_FALSE(paced ? device::ReceiveFeatureReportPaced(ack.data(), ack.size(), 10)
                       : device::ReceiveFeatureReport(ack.data(), ack.size()));
    EXPECT_EQ(Gets(), 5u);
    EXPECT_EQ(mouse().Sleeps(), (std::vector<uint32_t>{50, 50, 50, 50}));
  }

  mouse().ClearLog();
  mouse().FailNextGets(1, kGenFailure);
  EXPECT_FALSE(device::ReceiveFeatureReport(ack.data(), ack.size()));
  EXPECT_EQ(Gets(), 1u);
  EXPECT_TRUE(mouse().Sleeps().empty());
}

// The mouse scribbles over the buffer of every failed call; each further
// try must still send, or read into, exactly what the caller handed over.
TEST_F(TransportTest, EveryTryStartsFromTheCallersBytes) {
  mouse().ScribbleOnFailure(true);

  auto frame = device::MakeDataReport(protocol::cmd::kWriteMacroBlock);
  // Counting values, wrapping after 255, fill all but the first two bytes and the last, so a
  // scribbled or shifted byte shows up in the comparison.
  std::iota(frame.begin() + 2, frame.end() - 1, uint8_t{1});
  // Copied before the send, so the check does not depend on what the call leaves in frame.
  const std::vector<uint8_t> original(frame.begin(), frame.end());
  mouse().FailNextSets(3, kCrc);
  EXPECT_TRUE(device::SendFeatureReportQuick(frame.data(), frame.size()));
  const auto written = mouse().Sets();
  ASSERT_EQ(written.size(), 4u);
  for (const auto& w : written) EXPECT_EQ(w, original);

  const auto cleared = device::MakeCommandReport();
  const std::vector<uint8_t> clean(cleared.begin(), cleared.end());
  struct Case {
    const char* what;
    int failures;
    std::vector<uint8_t> statuses;
  };
  // The buffer gets dirty in two ways: by a failed read's scribble, and by a successful read that
  // stores a busy answer. Both must be undone before the next read.
  const Case cases[] = {
      {"after failed reads", 2, {1}},
      {"busy re-reads after an answer", 0, {3, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mouse().ClearLog();
    mouse().FailNextGets(c.failures, kNotReady);
    mouse().ScriptStatuses(c.statuses);
    auto ack = cleared;
    EXPECT_TRUE(device::ReceiveFeatureReport(ack.data(), ack.size()));
    EXPECT_EQ(ack[0], protocol::kCommandReportId);
    EXPECT_EQ(ack[protocol::kStatusOffset], 1);
    const auto transfers = mouse().Transfers();
    // Without a second read the loop below would prove nothing about restoring the buffer.
    ASSERT_GT(transfers.size(), 1u);
    for (const Transfer& t : transfers) EXPECT_EQ(t.given, clean);
  }
}

// With the link closed, all four calls must fail at once, without a transfer and without listing
// devices to find the mouse again.
TEST_F(TransportTest, NoHandleFailsWithoutIo) {
  device::CloseConfigLink();
  auto frame = device::MakeCommandReport(protocol::cmd::kParameter);
  EXPECT_FALSE(device::SendFeatureReport(frame.data(), frame.size()));
  EXPECT_FALSE(device::SendFeatureReportPaced(frame.data(), frame.size(), 10));
  EXPECT_FALSE(device::ReceiveFeatureReport(frame.data(), frame.size()));
  EXPECT_FALSE(device::ReceiveFeatureReportPaced(frame.data(), frame.size(), 10));
  EXPECT_TRUE(mouse().Transfers().empty());
  EXPECT_EQ(mouse().ListCount(), 0);
}

// An exchange sends, pauses, then reads. It accepts only status 1, so a receive that succeeds with
// a lasting busy is still not accepted: one set and four reads, sleeping 20, then 0, 30 and 60.
TEST_F(TransportTest, ExchangeOrderPausesAndVerdict) {
  using device::ExchangeSteps;
  using device::ReceiveVariant;
  using device::SendVariant;
  struct Case {
    const char* what;
    ExchangeSteps steps;
    int set_failures;
    std::vector<uint8_t> statuses;
    bool expect_accepted;
    size_t expect_transfers;
    std::vector<uint32_t> expect_sleeps;
  };
  ExchangeSteps plain;
  plain.pause_ms = 20;
  ExchangeSteps pause_first = plain;
  // The pause now comes before the send's result is looked at, so a failed send still costs the 20
  // ms; the read is skipped either way.
  pause_first.pause_before_send_check = true;
  ExchangeSteps paced;
  paced.send = SendVariant::kPaced;
  paced.send_pause_ms = 10;
  paced.pause_ms = 80;
  paced.receive = ReceiveVariant::kPaced;
  paced.receive_step_ms = 10;
  // In "paced variants" the first set fails and the second follows at once, then come the 80 ms
  // pause, a busy read and an immediate re-read: four transfers, and neither 10 ms step is ever
  // slept.
  const Case cases[] = {
      {"accepted", plain, 0, {1}, true, 2, {20}},
      {"refused", plain, 0, {2}, false, 2, {20}},
      {"busy throughout", plain, 0, {3, 3, 3, 3}, false, 5, {20, 0, 30, 60}},
      {"failed send: no pause, no read", plain, 9, {}, false, 4, {50, 50, 50}},
      {"failed send paused first", pause_first, 9, {}, false, 4, {50, 50, 50, 20}},
      {"paced variants", paced, 1, {4, 1}, true, 4, {80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mouse().ClearLog();
    mouse().FailNextSets(c.set_failures, kCrc);
    mouse().ScriptStatuses(c.statuses);
    auto request = device::MakeCommandReport(protocol::cmd::kLed);
    request[protocol::kSubOffset] = protocol::sub::kLedOn;
    device::CommandReport ack;
    // A non-zero fill, so that bytes the exchange failed to clear would be seen in the read's
    // buffer.
    ack.fill(0x55);
    const device::ExchangeResult r =
        device::Exchange(request.data(), request.size(), c.steps, ack.data(), ack.size());
    EXPECT_EQ(r.accepted, c.expect_accepted);
    EXPECT_EQ(mouse().Transfers().size(), c.expect_transfers);
    EXPECT_EQ(mouse().Sleeps(), c.expect_sleeps);
    // After a failed send the last transfer is a set, not a read, hence the guard.
    if (r.sent) {
      // The acknowledgement was read into a cleared buffer with its report ID.
      EXPECT_EQ(mouse().Transfers().back().given[0], protocol::kCommandReportId);
      EXPECT_EQ(mouse().Transfers().back().given[2], 0);
    }
  }
}

// A command whose acknowledgement is busy and whose next read fails for
// good (EINVAL on Linux) fails with 20 after exactly those transfers: the
// send and two reads, no further read and no pause.
TEST_F(TransportTest, BusyThenFinalErrorFailsTheCommandAtOnce) {
  mouse().ScriptStatuses({3});
  mouse().ScriptGetFailures({0, kGenFailure});
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  const auto transfers = mouse().Transfers();
  ASSERT_EQ(transfers.size(), 3u);
  EXPECT_EQ(transfers[0].kind, Transfer::Kind::kSet);
  EXPECT_EQ(Gets(), 2u);
  // The command's own pause before the read, nothing after the failure.
  EXPECT_EQ(mouse().Sleeps().size(), 1u);
}

TEST_F(TransportTest, DataReportAcknowledgementCarriesItsReportId) {
  auto request = device::MakeDataReport(protocol::cmd::kWriteMacroBlock);
  device::DataReport ack;
  ack.fill(0x55);
  device::ExchangeSteps steps;
  steps.send = device::SendVariant::kQuick;
  steps.pause_ms = 100;
  const auto r = device::Exchange(request.data(), request.size(), steps, ack.data(), ack.size());
  EXPECT_TRUE(r.accepted);
  const Transfer read = mouse().Transfers().back();
  ASSERT_EQ(read.given.size(), protocol::kDataReportSize);
  EXPECT_EQ(read.given[0], protocol::kDataReportId);
  // Every byte after the report ID must be zero, which covers the whole longer report and not just
  // its first bytes.
  EXPECT_EQ(std::count(read.given.begin() + 1, read.given.end(), 0),
            static_cast<long>(protocol::kDataReportSize - 1));
}

}  // namespace
}  // namespace orvin::test

namespace orvin::test {
namespace {

// A failed call may leave anything in the buffer (0xEE here, a stale
// report on some stacks); a caller that judges only the status byte must
// never see an acceptance after a failed receive.
TEST_F(TransportTest, FailedReceiveHandsBackTheCallersClearedBuffer) {
  mouse().ScribbleOnFailure(true);
  // The two errors leave the receive by different ways: the first is final after one read, the
  // second runs through all the tries. Both must restore the buffer.
  for (uint32_t error : {device::hid_error::kGenFailure, device::hid_error::kNotReady}) {
    mouse().FailNextGets(9, error);
    auto ack = device::MakeCommandReport();
    const auto handed_over = ack;
    EXPECT_FALSE(device::ReceiveFeatureReport(ack.data(), ack.size()));
    EXPECT_EQ(ack, handed_over);
  }
}

}  // namespace
}  // namespace orvin::test
