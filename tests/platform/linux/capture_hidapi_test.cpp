// SPDX-License-Identifier: MIT
// The capture over the production backend (hidapi, here the stand-in:
// FakeHidapi* run with it first on LD_LIBRARY_PATH), on a node the reader
// can poll (the stand-in's named pipe) and on one it cannot open again
// (the reads then wait in short slices). Either way Close_device returns
// within a few milliseconds whatever the reader is doing, instead of
// waiting for the read's timeout or the pause after it; on the polled node
// an idle reader wakes only for its read's timeout.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "device/platform.h"
#include "device/protocol.h"
#include "orvin_dll.h"

namespace orvin::test {
namespace {

std::atomic<int> g_seen{0};
void ORVIN_CALL Seen(uint8_t*, uint8_t*) { ++g_seen; }

using AddFn = int (*)(const char*, unsigned short, unsigned short, unsigned short, unsigned short,
                      int, const wchar_t*);

// A temporary directory for the stand-in's node; on the way out, a failed
// assertion included, the stand-in removes the node and this the directory.
class NodeDir {
 public:
  explicit NodeDir(void (*reset)()) : reset_(reset) { ok_ = mkdtemp(dir_) != nullptr; }
  ~NodeDir() {
    reset_();
    if (ok_) rmdir(dir_);
  }
  NodeDir(const NodeDir&) = delete;
  NodeDir& operator=(const NodeDir&) = delete;
  bool ok() const { return ok_; }
  std::string Node() const { return std::string(dir_) + "/hidraw5"; }

 private:
  void (*reset_)();
  char dir_[32] = "/tmp/orvin_capture.XXXXXX";
  bool ok_ = false;
};

TEST(FakeHidapiCapture, CloseDeviceCutsTheReadAndThePauseShortAndAnIdleReaderSleeps) {
  void* hidapi = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
  auto reset = hidapi ? reinterpret_cast<void (*)()>(dlsym(hidapi, "fake_hidapi_reset")) : nullptr;
  if (reset == nullptr) GTEST_SKIP() << "needs the fake hidapi first on LD_LIBRARY_PATH";
  const std::unique_ptr<void, int (*)(void*)> unload(hidapi, dlclose);
  auto add = reinterpret_cast<void (*)(const char*, unsigned short, unsigned short, unsigned short,
                                       unsigned short, int, const wchar_t*)>(
      dlsym(hidapi, "fake_hidapi_add"));
  auto add_pollable = reinterpret_cast<AddFn>(dlsym(hidapi, "fake_hidapi_add_pollable"));
  auto push = reinterpret_cast<void (*)(const unsigned char*, size_t)>(
      dlsym(hidapi, "fake_hidapi_push_input"));
  auto calls = reinterpret_cast<int (*)(const char*)>(dlsym(hidapi, "fake_hidapi_calls"));
  ASSERT_TRUE(add && add_pollable && push && calls);
  NodeDir dir(reset);
  ASSERT_TRUE(dir.ok());
  const std::string node = dir.Node();
  device::SetPlatform(nullptr);
  const unsigned char report[9] = {3, 2, 1};

  for (bool polled : {true, false}) {
    SCOPED_TRACE(polled ? "a polled node" : "a node read in slices");
    reset();
    if (polled) {
      ASSERT_EQ(add_pollable(node.c_str(), protocol::kVendorId, protocol::kProductApplication,
                             protocol::kEventUsagePage, protocol::kEventUsage, 0, nullptr),
                0);
    } else {
      add("/nonexistent/hidraw5", protocol::kVendorId, protocol::kProductApplication,
          protocol::kEventUsagePage, protocol::kEventUsage, 0, nullptr);
    }
    // In a read with nothing coming (it waits up to 100 ms), and in the
    // 80 ms pause after a report.
    for (bool in_pause : {false, true}) {
      SCOPED_TRACE(in_pause ? "in the pause" : "in a read");
      g_seen = 0;
      ASSERT_EQ(Capture_cb_data(&Seen), RESULT_CAPTURE_STARTED);
      if (in_pause) {
        push(report, sizeof report);
        while (g_seen.load() == 0) std::this_thread::yield();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(Close_device(), RESULT_OK);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    }
    // Idle for 1 s: a polled reader takes its first read in one wait and
    // then sleeps until a report comes, three hidapi reads in all; a
    // reader woken by every timeout would make eleven, and reading in 5 ms
    // slices over a hundred.
    const int before = calls("hid_read_timeout");
    ASSERT_EQ(Capture_cb_data(&Seen), RESULT_CAPTURE_STARTED);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(Close_device(), RESULT_OK);
    if (polled) {
      EXPECT_LE(calls("hid_read_timeout") - before, 4);
    }
  }
}

// The reader asleep after a read that timed out takes a report when its
// reads and pauses would have: one that comes in what would be the pause
// waits for the pause's end, one in what would be a read is taken at once.
TEST(FakeHidapiCapture, AnIdleReaderTakesAReportWhenItsReadsAndPausesWould) {
  void* hidapi = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
  auto reset = hidapi ? reinterpret_cast<void (*)()>(dlsym(hidapi, "fake_hidapi_reset")) : nullptr;
  if (reset == nullptr) GTEST_SKIP() << "needs the fake hidapi first on LD_LIBRARY_PATH";
  const std::unique_ptr<void, int (*)(void*)> unload(hidapi, dlclose);
  auto add_pollable = reinterpret_cast<AddFn>(dlsym(hidapi, "fake_hidapi_add_pollable"));
  auto push = reinterpret_cast<void (*)(const unsigned char*, size_t)>(
      dlsym(hidapi, "fake_hidapi_push_input"));
  auto calls = reinterpret_cast<int (*)(const char*)>(dlsym(hidapi, "fake_hidapi_calls"));
  ASSERT_TRUE(add_pollable && push && calls);
  NodeDir dir(reset);
  ASSERT_TRUE(dir.ok());
  const std::string node = dir.Node();
  device::SetPlatform(nullptr);
  const unsigned char report[9] = {3, 2, 1};
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;

  // (how long after the reader fell asleep the report comes, the least and
  // the most time it may then take to reach the callback)
  struct Case {
    int after_ms, least_ms, most_ms;
  };
  for (const Case& c : {Case{0, 40, 1000}, Case{120, 0, 50}}) {
    SCOPED_TRACE("a report " + std::to_string(c.after_ms) + " ms into the sleep");
    reset();
    ASSERT_EQ(add_pollable(node.c_str(), protocol::kVendorId, protocol::kProductApplication,
                           protocol::kEventUsagePage, protocol::kEventUsage, 0, nullptr),
              0);
    g_seen = 0;
    ASSERT_EQ(Capture_cb_data(&Seen), RESULT_CAPTURE_STARTED);
    // Asleep: the first read's hidapi read, the one after its timeout,
    // and the look before the sleep.
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(5);
    while (calls("hid_read_timeout") < 3 && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(calls("hid_read_timeout"), 3);
    std::this_thread::sleep_for(milliseconds(c.after_ms));
    const Clock::time_point pushed = Clock::now();
    push(report, sizeof report);
    while (g_seen.load() == 0 && Clock::now() < give_up) std::this_thread::yield();
    const auto took = Clock::now() - pushed;
    EXPECT_EQ(g_seen.load(), 1);
    EXPECT_GE(took, milliseconds(c.least_ms));
    EXPECT_LE(took, milliseconds(c.most_ms));
    EXPECT_EQ(Close_device(), RESULT_OK);
  }
}

}  // namespace
}  // namespace orvin::test
