// SPDX-License-Identifier: MIT
#include "core/state.h"

namespace orvin::core {

std::atomic<FirmwareProgressCallback> g_firmware_progress_callback{nullptr};
std::atomic<DeviceChangeCallback> g_device_change_callback{nullptr};
std::atomic<CaptureCallback> g_capture_callback{nullptr};

// The three stores are not one atomic step, and a thread that has already loaded a pointer can
// still call it afterwards.
void ClearCallbacksForTests() {
  g_firmware_progress_callback.store(nullptr);
  g_device_change_callback.store(nullptr);
  g_capture_callback.store(nullptr);
}

}  // namespace orvin::core
