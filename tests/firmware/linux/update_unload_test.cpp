// SPDX-License-Identifier: MIT
// A host starts a firmware update, closes and unloads the library while
// the update runs: the update thread goes on in the library's code and
// reports to the host's callback, so that code has to stay mapped. The
// simulated library is loaded as a host loads it; the progress callback
// holds the update at its first report until the library is unloaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "orvin_dll.h"
#include "orvin_sim.h"
#include "platform/linux/process_threads.h"

namespace orvin::test {
namespace {

struct UpdateWatch {
  std::mutex mutex;
  std::condition_variable cv;
  bool unloaded = false;
  bool last_seen = false;  // the test has counted threads during the last report
  std::vector<uint8_t> codes;
};
UpdateWatch g_watch;

void HoldingProgress(uint8_t* code, int32_t*) {
  std::unique_lock<std::mutex> lock(g_watch.mutex);
  g_watch.codes.push_back(*code);
  g_watch.cv.notify_all();
  // The update waits here, inside the library's thread, until the host
  // has closed and unloaded.
  g_watch.cv.wait(lock, [] { return g_watch.unloaded; });
  // The last report waits until the test has counted the threads.
  if (*code != FW_PROGRESS) g_watch.cv.wait(lock, [] { return g_watch.last_seen; });
}

#ifdef ORVIN_DLL_SIM_PATH
TEST(UpdateUnloadTest, StartCloseUnloadLeavesTheUpdateRunningToItsLastReport) {
  void* lib = dlopen(ORVIN_DLL_SIM_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto progress =
      reinterpret_cast<decltype(&Firmware_update_progress)>(dlsym(lib, "Firmware_update_progress"));
  auto update = reinterpret_cast<decltype(&Update_firmware)>(dlsym(lib, "Update_firmware"));
  auto close = reinterpret_cast<decltype(&Close_device)>(dlsym(lib, "Close_device"));
  ASSERT_TRUE(progress && update && close);
  ASSERT_EQ(progress(&HoldingProgress), RESULT_OK);
  const std::vector<uint8_t> image(2048, 0x5A);
  ASSERT_EQ(update(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  {
    std::unique_lock<std::mutex> lock(g_watch.mutex);
    ASSERT_TRUE(
        g_watch.cv.wait_for(lock, std::chrono::seconds(10), [] { return !g_watch.codes.empty(); }));
  }
  EXPECT_EQ(close(), RESULT_OK);
  dlclose(lib);
  // The running update keeps the library mapped.
  void* still = dlopen(ORVIN_DLL_SIM_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr);
  if (still != nullptr) dlclose(still);
  {
    std::lock_guard<std::mutex> lock(g_watch.mutex);
    g_watch.unloaded = true;
  }
  g_watch.cv.notify_all();
  // The update goes on after the unload and ends with a last report that
  // is not a progress step.
  std::unique_lock<std::mutex> lock(g_watch.mutex);
  EXPECT_TRUE(g_watch.cv.wait_for(lock, std::chrono::seconds(30), [] {
    return !g_watch.codes.empty() && g_watch.codes.back() != FW_PROGRESS;
  }));
  EXPECT_EQ(g_watch.codes.back(), FW_DONE_VERSION);
  // The update thread is still in its last report here.
  const int threads_in_last_report = ThreadsOfThisProcess();
  g_watch.last_seen = true;
  lock.unlock();
  g_watch.cv.notify_all();
  // Once its thread has exited, the host's next Close_device (the library
  // is still loaded) joins it, leaving no thread behind.
  for (int i = 0; i < 5000 && ThreadsOfThisProcess() >= threads_in_last_report; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void* again = dlopen(ORVIN_DLL_SIM_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  ASSERT_NE(again, nullptr);
  reinterpret_cast<decltype(&Close_device)>(dlsym(again, "Close_device"))();
  dlclose(again);
}
#endif

}  // namespace
}  // namespace orvin::test
