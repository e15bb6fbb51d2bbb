// SPDX-License-Identifier: MIT
// The library's threads take none of the process's asynchronous signals,
// so that a host's Ctrl-C or SIGTERM reaches the host's own threads; the
// faults stay open, and the thread that started them keeps its mask.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "firmware/update.h"
#include "notify/linux/process_threads.h"
#include "orvin_dll.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

uint64_t Bit(int signal) { return uint64_t{1} << (signal - 1); }

void DropEvent(uint8_t*, uint8_t*) {}

// Holds the update thread in its first report until released.
std::promise<void> g_update_reported;
std::shared_future<void> g_release;
std::atomic<bool> g_held{false};
void HoldFirstReport(uint8_t*, int32_t*) {
  if (!g_held.exchange(true)) {
    g_update_reported.set_value();
    g_release.wait();
  }
}

using ThreadSignalsTest = SimTest;

TEST_F(ThreadSignalsTest, TheLibrarysThreadsBlockTheProcessSignalsButNotTheFaults) {
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  std::thread([] {}).join();  // a sanitizer's helper thread, if any, exists now
  const std::set<int> ours = ThreadIdsOfThisProcess();

  std::promise<void> release;
  g_release = release.get_future().share();
  ASSERT_EQ(Firmware_update_progress(&HoldFirstReport), RESULT_OK);
  const std::vector<uint8_t> image(1024, 0x5A);
  ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  const bool held = g_update_reported.get_future().wait_for(std::chrono::seconds(10)) ==
                    std::future_status::ready;
  const int32_t capture = Capture_cb_data(&DropEvent);
  const int32_t listener = Start_device_listener();

  std::vector<int> started;
  for (int id : ThreadIdsOfThisProcess()) {
    if (!ours.count(id)) started.push_back(id);
  }
  // A thread that has just been created blocks every signal until it runs
  // (the threads runtime sets its mask from its first instructions).
  std::vector<uint64_t> masks;
  for (int tries = 0; tries < 200; ++tries) {
    masks.clear();
    bool starting = false;
    for (int id : started) {
      masks.push_back(BlockedSignalsOf(id));
      starting = starting || (masks.back() & Bit(SIGSEGV)) != 0;
    }
    if (!starting) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  release.set_value();
  Close_device();
  EXPECT_TRUE(firmware::WaitForFirmwareUpdateEnd(std::chrono::seconds(10)));

  ASSERT_TRUE(held);
  EXPECT_EQ(capture, RESULT_CAPTURE_STARTED);
  EXPECT_EQ(listener, RESULT_OK);
  // The update and the capture reader; the listener too, unless an earlier
  // test of this process started it (it runs until the process ends).
  EXPECT_GE(started.size(), 2u);
  for (size_t i = 0; i < started.size(); ++i) {
    SCOPED_TRACE("thread " + std::to_string(started[i]));
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGCHLD, SIGPIPE, SIGALRM}) {
      EXPECT_TRUE(masks[i] & Bit(s)) << "signal " << s << " is open";
    }
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
      EXPECT_FALSE(masks[i] & Bit(s)) << "fault " << s << " is blocked";
    }
  }
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
  EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
}

}  // namespace
}  // namespace orvin::test
