// SPDX-License-Identifier: MIT
// A Windows host starts a firmware update, closes and frees the library
// while the update runs: the update thread goes on in the library's code,
// so the library must stay loaded. With no mouse the update searches for
// one; the progress callback holds it at its first report until the DLL
// is freed, and the search it then makes shows the thread still running
// the library's code. Runs in a wine process of its own (.ci/windows.sh),
// apart from the other tests' copies of the library.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "orvin_diag.h"
#include "orvin_dll.h"
#include "support/win_library.h"

namespace orvin::test {
namespace {

struct UpdateWatch {
  std::mutex mutex;
  std::condition_variable cv;
  bool freed = false;
  int reports = 0;
};
UpdateWatch g_watch;

void ORVIN_CALL HoldingProgress(uint8_t*, int32_t*) {
  std::unique_lock<std::mutex> lock(g_watch.mutex);
  ++g_watch.reports;
  g_watch.cv.notify_all();
  g_watch.cv.wait(lock, [] { return g_watch.freed; });
}

TEST(DllUpdateUnloadTest, StartCloseFreeLibraryLeavesTheUpdateRunningInTheLibrary) {
  const std::string dll = HostPath(ORVIN_DLL_PATH);
  HMODULE module = LoadLibraryA(dll.c_str());
  ASSERT_NE(module, nullptr) << dll << " error " << GetLastError();
  auto progress =
      LibraryExport<decltype(&Firmware_update_progress)>(module, "Firmware_update_progress");
  auto update = LibraryExport<decltype(&Update_firmware)>(module, "Update_firmware");
  auto close_device = LibraryExport<decltype(&Close_device)>(module, "Close_device");
  auto reason = LibraryExport<decltype(&Get_last_search_reason)>(module, "Get_last_search_reason");
  ASSERT_TRUE(progress && update && close_device && reason);
  ASSERT_EQ(reason(), ORVIN_SEARCH_NOT_YET);
  ASSERT_EQ(progress(&HoldingProgress), RESULT_OK);
  const std::vector<uint8_t> image(1024, 0x5A);
  ASSERT_EQ(update(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  {
    std::unique_lock<std::mutex> lock(g_watch.mutex);
    ASSERT_TRUE(
        g_watch.cv.wait_for(lock, std::chrono::seconds(10), [] { return g_watch.reports > 0; }));
  }
  EXPECT_EQ(close_device(), RESULT_OK);
  EXPECT_TRUE(FreeLibrary(module));
  // Still loaded: the running update pinned it.
  HMODULE again = nullptr;
  EXPECT_TRUE(
      GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, dll.c_str(), &again));
  EXPECT_EQ(again, module);
  {
    std::lock_guard<std::mutex> lock(g_watch.mutex);
    g_watch.freed = true;
  }
  g_watch.cv.notify_all();
  // The update's search for the mouse runs after the free, in the library.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (reason() == ORVIN_SEARCH_NOT_YET && std::chrono::steady_clock::now() < deadline) {
    Sleep(5);
  }
  EXPECT_NE(reason(), ORVIN_SEARCH_NOT_YET);
}

}  // namespace
}  // namespace orvin::test
