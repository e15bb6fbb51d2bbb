// SPDX-License-Identifier: MIT
// The capture over the production backend (hidapi, here the stand-in:
// FakeHidapi* run with it first on LD_LIBRARY_PATH), on a node the reader
// can open again, wait on and read (the stand-in's named pipe) and on one
// it cannot open again (the reads then wait in hidapi reads of 100 ms).
// Close_device returns within a few milliseconds on the first and within
// one such read on the second, whatever the reader is doing, instead of
// waiting for the read's timeout or the pause after it; on the polled node the reports come from
// the descriptor waited on (no hidapi read at all), and an idle reader wakes only for its first
// read's timeout.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "device/platform.h"
#include "device/protocol.h"
#include "orvin_dll.h"

namespace orvin::test {
namespace {

// The threads of this process, by id.
std::set<long> TaskIds() {
  std::set<long> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.') ids.insert(std::atol(e->d_name));
    }
    closedir(dir);
  }
  return ids;
}

// The one thread that is in `after` and not in `before` (0 for none).
long NewTask(const std::set<long>& before, const std::set<long>& after) {
  long found = 0;
  for (long id : after) {
    if (before.count(id) == 0) found = id;
  }
  return found;
}

// How often the thread has gone to sleep of its own accord so far.
long VoluntarySwitches(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      return std::atol(line.substr(line.find(':') + 1).c_str());
    }
  }
  return -1;
}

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
      // On the polled node at once; in slices, within one slice (100 ms).
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(Close_device(), RESULT_OK);
      EXPECT_LT(std::chrono::steady_clock::now() - start,
                std::chrono::milliseconds(polled ? 40 : 150));
    }
    // Idle for 1 s: a polled reader takes its first read in one wait and
    // then sleeps until a report comes, two or three sleeps of its thread
    // in all; a reader woken by every timeout (or reading in slices) would
    // sleep eleven times. It reads nothing through hidapi.
    const int before = calls("hid_read_timeout");
    const std::set<long> tasks = TaskIds();
    ASSERT_EQ(Capture_cb_data(&Seen), RESULT_CAPTURE_STARTED);
    const long reader = NewTask(tasks, TaskIds());
    ASSERT_NE(reader, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long idle_switches = VoluntarySwitches(reader);
    EXPECT_EQ(Close_device(), RESULT_OK);
    if (polled) {
      EXPECT_EQ(calls("hid_read_timeout") - before, 0);
      EXPECT_LE(idle_switches, 5);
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
    const std::set<long> before = TaskIds();
    ASSERT_EQ(Capture_cb_data(&Seen), RESULT_CAPTURE_STARTED);
    const long reader = NewTask(before, TaskIds());
    ASSERT_NE(reader, 0);
    // Asleep: past its first read's timeout (100 ms, and a margin), and
    // gone to sleep twice at least (the first read's wait, the sleep).
    const Clock::time_point started = Clock::now();
    const Clock::time_point give_up = started + std::chrono::seconds(5);
    while ((Clock::now() - started < milliseconds(110) || VoluntarySwitches(reader) < 2) &&
           Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(VoluntarySwitches(reader), 2);
    std::this_thread::sleep_for(milliseconds(c.after_ms));
    const Clock::time_point pushed = Clock::now();
    push(report, sizeof report);
    while (g_seen.load() == 0 && Clock::now() < give_up) std::this_thread::yield();
    const auto took = Clock::now() - pushed;
    EXPECT_EQ(g_seen.load(), 1);
    EXPECT_GE(took, milliseconds(c.least_ms));
    EXPECT_LE(took, milliseconds(c.most_ms));
    EXPECT_EQ(calls("hid_read_timeout"), 0);
    EXPECT_EQ(Close_device(), RESULT_OK);
  }
}

}  // namespace
}  // namespace orvin::test
