// The listener during a firmware update, end to end on the simulated
// mouse: the mouse leaves application mode, the boot loader arrives and
// leaves, the mouse comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "firmware/update.h"
#include "orvin_dll.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

std::mutex g_mutex;
std::condition_variable g_cv;
std::vector<int> g_changes;
std::vector<int> g_progress_codes;

void ORVIN_CALL RecordChange(uint8_t* code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_changes.push_back(*code);
}

void ORVIN_CALL RecordProgress(uint8_t* code, int32_t*) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (*code != FW_PROGRESS) g_progress_codes.push_back(*code);
  }
  g_cv.notify_all();
}

using FirmwareListenerTest = SimTest;

TEST_F(FirmwareListenerTest, UpdateIsSeenAsLeaveBootLoaderArriveLeaveAndBack) {
  ASSERT_EQ(Device_change_message(&RecordChange), RESULT_OK);
  ASSERT_EQ(Start_device_listener(), RESULT_OK);
  ASSERT_EQ(Firmware_update_progress(&RecordProgress), RESULT_OK);
  std::vector<uint8_t> image(3 * 1024 + 100, 0x5A);
  ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    ASSERT_TRUE(g_cv.wait_for(lock, std::chrono::seconds(20),
                              [] { return !g_progress_codes.empty(); }));
    // The update succeeded although each removal closed the link under it.
    EXPECT_EQ(g_progress_codes, std::vector<int>{FW_DONE_VERSION});
    EXPECT_EQ(g_changes, (std::vector<int>{DEVICE_REMOVED, DEVICE_ARRIVED_BOOT_LOADER,
                                           DEVICE_REMOVED, DEVICE_ARRIVED}));
  }
  for (int i = 0; i < 5000 && firmware::FirmwareUpdateRunning(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace
}  // namespace orvin::test
