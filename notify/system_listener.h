// SPDX-License-Identifier: MIT
// The system's device-change listener of this build: a udev monitor on
// Linux, a hidden window with its message loop on Windows. The listener
// is installed with the platform as its source of device changes
// (device::SetSystemDeviceChangeSource) by Start_device_listener, so the
// platform layer below never knows it.
#pragma once

#include "device/platform.h"

namespace orvin::notify {

// Starts the listener's thread, which delivers every HID arrival and
// removal to sink until the process ends; false when it cannot start.
bool StartSystemListener(device::DeviceChangeSink sink);

}  // namespace orvin::notify
