// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/state.h"
#include "device/link.h"
#include "device/protocol.h"
#include "notify/capture.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using CapturedEvent = std::pair<int, int>;  // code, value

std::mutex g_mutex;
std::condition_variable g_cv;
std::vector<CapturedEvent> g_events;
bool g_close_from_callback = false;

void RecordEvent(uint8_t* code, uint8_t* value) {
  bool close = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.emplace_back(*code, *value);
    close = g_close_from_callback;
  }
  g_cv.notify_all();
  if (close) Close_device();
}

void OtherCallback(uint8_t*, uint8_t*) {}

std::vector<uint8_t> EventReport(uint8_t code, uint8_t value, uint8_t report_id = 3) {
  std::vector<uint8_t> r(protocol::kEventReportSize, 0);
  r[0] = report_id;
  r[protocol::kEventCodeOffset] = code;
  r[protocol::kEventValueOffset] = value;
  return r;
}

class CaptureTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.clear();
    g_close_from_callback = false;
  }

  // Waits (a bounded real time) until the callback has seen n events.
  std::vector<CapturedEvent> WaitForEvents(size_t n) {
    std::unique_lock<std::mutex> lock(g_mutex);
    g_cv.wait_for(lock, std::chrono::seconds(5), [n] { return g_events.size() >= n; });
    return g_events;
  }
  std::vector<CapturedEvent> Events() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_events;
  }
  // Waits until the reader has made `reads` more passes (each ends with
  // its pause on the virtual clock).
  void WaitForPasses(size_t reads) {
    const size_t target = sleeps().size() + reads;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sleeps().size() < target && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST_F(CaptureTest, PassesOnlyTheMouseEventCodesWithTheirValues) {
  ASSERT_EQ(Capture_cb_data(&RecordEvent), RESULT_CAPTURE_STARTED);
  // Byte 0 is not looked at.
  const std::vector<std::vector<uint8_t>> reports = {
      EventReport(0, 1),   EventReport(1, 10),    EventReport(2, 7, 0x55), EventReport(3, 30),
      EventReport(4, 40),  EventReport(5, 50),    EventReport(6, 60),      EventReport(7, 70),
      EventReport(34, 1),  EventReport(35, 2),    EventReport(36, 3),      EventReport(37, 4),
      EventReport(255, 5), EventReport(36, 99, 0)};
  for (const auto& r : reports) mouse().PushInputReport(r);
  const std::vector<CapturedEvent> expected = {{1, 10}, {2, 7},  {3, 30}, {4, 40}, {5, 50},
                                               {6, 60}, {35, 2}, {36, 3}, {36, 99}};
  EXPECT_EQ(WaitForEvents(expected.size()), expected);
  // Every read, passed on or not, is followed by the 80 ms pause; only the
  // last one may be cut short by the end.
  Close_device();
  const std::vector<uint32_t> pauses = sleeps();
  EXPECT_GE(pauses.size(), reports.size() - 1);
  for (uint32_t ms : pauses) EXPECT_EQ(ms, notify::kCapturePauseMs);
}

TEST_F(CaptureTest, FailedAndEmptyReadsDoNotRepeatThePreviousEvent) {
  ASSERT_EQ(Capture_cb_data(&RecordEvent), RESULT_CAPTURE_STARTED);
  mouse().PushInputReport(EventReport(5, 9));
  ASSERT_EQ(WaitForEvents(1), (std::vector<CapturedEvent>{{5, 9}}));
  WaitForPasses(2);                 // reads that time out with nothing
  mouse().PushInputReport({3, 6});  // too short to carry a code and a value
  WaitForPasses(2);
  mouse().Unplug();  // every read fails now
  WaitForPasses(3);
  EXPECT_EQ(Events(), (std::vector<CapturedEvent>{{5, 9}}));
}

TEST_F(CaptureTest, MouseAbsentGives255AndTheCallbackStaysRegistered) {
  mouse().Unplug();
  ASSERT_EQ(Capture_cb_data(&OtherCallback), RESULT_NO_DEVICE);
  EXPECT_EQ(core::g_capture_callback.load(), &OtherCallback);
  EXPECT_EQ(Capture_cb_data(&RecordEvent), RESULT_NO_DEVICE);
  EXPECT_EQ(core::g_capture_callback.load(), &RecordEvent);
  EXPECT_EQ(platform().open_handles(), 0);
}

TEST_F(CaptureTest, NullCallbackIsRefusedAndChangesNothing) {
  ASSERT_EQ(Capture_cb_data(&RecordEvent), RESULT_CAPTURE_STARTED);
  EXPECT_EQ(Capture_cb_data(nullptr), RESULT_FAILED);
  EXPECT_EQ(core::g_capture_callback.load(), &RecordEvent);
  mouse().PushInputReport(EventReport(1, 1));
  EXPECT_EQ(WaitForEvents(1), (std::vector<CapturedEvent>{{1, 1}}));
}

TEST_F(CaptureTest, SecondCaptureEndsTheFirstAndKeepsOneReader) {
  ASSERT_EQ(Capture_cb_data(&OtherCallback), RESULT_CAPTURE_STARTED);
  ASSERT_EQ(Capture_cb_data(&RecordEvent), RESULT_CAPTURE_STARTED);
  EXPECT_EQ(platform().open_handles(), 1);  // the first capture's device is closed
  for (uint8_t v = 1; v <= 3; ++v) mouse().PushInputReport(EventReport(2, v));
  // One reader: every report reaches the callback exactly once.
  EXPECT_EQ(WaitForEvents(3), (std::vector<CapturedEvent>{{2, 1}, {2, 2}, {2, 3}}));
}

TEST_F(CaptureTest, CloseDeviceDuringAReadWithNoReportReturnsPromptly) {
  ASSERT_EQ(Capture_cb_data(&RecordEvent), RESULT_CAPTURE_STARTED);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the reader waits in its read
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Close_device(), RESULT_OK);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(40));  // the read (up to 100 ms) is cut short
  EXPECT_EQ(platform().open_handles(), 0);
  // Ended for good: Close_device waited for the reader, so a report
  // pushed now stays queued, unread by anyone.
  mouse().PushInputReport(EventReport(1, 1));
  uint8_t report[protocol::kEventReportSize] = {};
  EXPECT_EQ(mouse().ReadInputReport(report, sizeof report, 0),
            static_cast<int>(protocol::kEventReportSize));
  EXPECT_TRUE(Events().empty());
}

TEST_F(CaptureTest, CloseDeviceFromInsideTheCallbackEndsTheCapture) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_close_from_callback = true;
  }
  ASSERT_EQ(Capture_cb_data(&RecordEvent), RESULT_CAPTURE_STARTED);
  mouse().PushInputReport(EventReport(3, 1));
  mouse().PushInputReport(EventReport(4, 2));
  ASSERT_EQ(WaitForEvents(1), (std::vector<CapturedEvent>{{3, 1}}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (platform().open_handles() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(platform().open_handles(), 0);
  // The reader that ended itself is waited for by the next Close_device
  // from outside; the second report then is still queued, unread.
  Close_device();
  uint8_t report[protocol::kEventReportSize] = {};
  EXPECT_EQ(mouse().ReadInputReport(report, sizeof report, 0),
            static_cast<int>(protocol::kEventReportSize));
  EXPECT_EQ(report[protocol::kEventCodeOffset], 4);
  EXPECT_EQ(Events(), (std::vector<CapturedEvent>{{3, 1}}));
}

TEST_F(CaptureTest, ListenerRemovalDuringCaptureEndsItAndClosesTheLink) {
  // The removal is handled on the test's thread (while the reader runs),
  // or on the reader's own thread, when the change is delivered during its
  // pause.
  for (bool on_reader_thread : {false, true}) {
    SCOPED_TRACE(on_reader_thread ? "delivered on the reader's thread" : "on another thread");
    mouse().Plug(sim::SimMouse::Mode::kApplication);
    ASSERT_EQ(Start_device_listener(), RESULT_OK);
    ASSERT_TRUE(device::EnsureDeviceOpen());
    ASSERT_EQ(Capture_cb_data(&RecordEvent), RESULT_CAPTURE_STARTED);
    if (on_reader_thread) {
      mouse().clock().Schedule(0, [this] { mouse().Unplug(); });
    } else {
      mouse().Unplug();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (platform().open_handles() != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(platform().open_handles(), 0);
    EXPECT_FALSE(device::LinkIsOpen());
  }
}

TEST_F(CaptureTest, CapturesAndClosesRacingOnSeveralThreadsKeepAtMostOneReader) {
  std::atomic<bool> running{true};
  std::thread pusher([&] {
    while (running.load()) {
      mouse().PushInputReport(EventReport(1, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::vector<std::thread> hosts;
  for (int t = 0; t < 3; ++t) {
    hosts.emplace_back([] {
      for (int i = 0; i < 10; ++i) {
        const int32_t r = Capture_cb_data(&RecordEvent);
        EXPECT_TRUE(r == RESULT_CAPTURE_STARTED) << r;
        if (i % 2 == 1) Close_device();
      }
    });
  }
  for (std::thread& h : hosts) h.join();
  EXPECT_LE(platform().open_handles(), 1);  // at most one capture is left running
  running.store(false);
  pusher.join();
  Close_device();
  EXPECT_EQ(platform().open_handles(), 0);
}

// A capture callback that stays inside the call until the test lets it go.
struct HeldCallbackState {
  std::mutex mutex;
  std::condition_variable cv;
  bool entered = false;
  bool released = false;
  int closes_returned = 0;
};
HeldCallbackState g_held;

void HeldCallback(uint8_t*, uint8_t*) {
  std::unique_lock<std::mutex> lock(g_held.mutex);
  g_held.entered = true;
  g_held.cv.notify_all();
  g_held.cv.wait(lock, [] { return g_held.released; });
}

TEST_F(CaptureTest, TwoConcurrentCloseDevicesBothReturnOnlyAfterTheRunningCallback) {
  {
    std::lock_guard<std::mutex> lock(g_held.mutex);
    g_held.entered = g_held.released = false;
    g_held.closes_returned = 0;
  }
  ASSERT_EQ(Capture_cb_data(&HeldCallback), RESULT_CAPTURE_STARTED);
  mouse().PushInputReport(EventReport(1, 1));
  {
    std::unique_lock<std::mutex> lock(g_held.mutex);
    ASSERT_TRUE(g_held.cv.wait_for(lock, std::chrono::seconds(5), [] { return g_held.entered; }));
  }
  auto close = [] {
    Close_device();
    std::lock_guard<std::mutex> lock(g_held.mutex);
    ++g_held.closes_returned;
    g_held.cv.notify_all();
  };
  std::thread first(close);
  std::thread second(close);
  {
    // A Close_device that returned while the callback still runs would
    // wake this wait; neither may.
    std::unique_lock<std::mutex> lock(g_held.mutex);
    EXPECT_FALSE(g_held.cv.wait_for(lock, std::chrono::milliseconds(200),
                                    [] { return g_held.closes_returned > 0; }));
    g_held.released = true;
  }
  g_held.cv.notify_all();
  first.join();
  second.join();
  EXPECT_EQ(g_held.closes_returned, 2);
  EXPECT_EQ(platform().open_handles(), 0);
}

}  // namespace
}  // namespace orvin::test

namespace orvin::test {
namespace {

// A host's log hook that hands the reader's closing line to the thread in
// Close_device, and so waits for Close_device to return first (up to 10 s
// here, where a host's would wait for ever).
std::mutex g_hook_mutex;
std::condition_variable g_hook_cv;
bool g_closer_returned = false;
void ORVIN_CALL WaitForTheCloser(int32_t, const char* line) {
  if (std::string(line).find("capture thread ends") == std::string::npos) return;
  std::unique_lock<std::mutex> lock(g_hook_mutex);
  g_hook_cv.wait_for(lock, std::chrono::seconds(10), [] { return g_closer_returned; });
}

TEST_F(CaptureTest, CloseDeviceWaitsBoundedForTheReadersClosingLogLine) {
  g_closer_returned = false;
  ASSERT_EQ(Set_log_callback(&WaitForTheCloser, ORVIN_LOG_INFO), RESULT_OK);
  ASSERT_EQ(Capture_cb_data(&RecordEvent), RESULT_CAPTURE_STARTED);
  mouse().PushInputReport(EventReport(3, 1));
  ASSERT_EQ(WaitForEvents(1).size(), 1u);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Close_device(), RESULT_OK);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The device is closed at once (the reader has left its loop); the wait
  // for the log line ends at its bound.
  EXPECT_EQ(platform().open_handles(), 0);
  EXPECT_LT(waited, std::chrono::seconds(5));
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    g_closer_returned = true;
  }
  g_hook_cv.notify_all();
  // The reader left behind is joined by the next Close_device.
  EXPECT_EQ(Close_device(), RESULT_OK);
  EXPECT_EQ(Set_log_callback(nullptr, ORVIN_LOG_OFF), RESULT_OK);
}

}  // namespace
}  // namespace orvin::test
