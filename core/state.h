// SPDX-License-Identifier: MIT
// Process-wide state other than the configuration link (device/link.h)
// and the capture device (notify/capture.h): the three callback slots.
// A slot keeps the last non-null callback registered; the host has no way
// to clear it. Slots are written by host threads and read by the library's
// threads, so they are atomics.
#pragma once

#include <atomic>

#include "orvin_dll.h"

namespace orvin::core {

extern std::atomic<FirmwareProgressCallback> g_firmware_progress_callback;
extern std::atomic<DeviceChangeCallback> g_device_change_callback;
extern std::atomic<CaptureCallback> g_capture_callback;

// Internal, for tests: empties the callback slots.
void ClearCallbacksForTests();

}  // namespace orvin::core
