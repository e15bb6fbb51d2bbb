// SPDX-License-Identifier: MIT
// The system's device-change listener of this build: a udev monitor on
// Linux, a hidden window with its message loop on Windows, none in the
// page. Each system's code in platform/ defines it, and its production
// backend's StartDeviceNotifications starts it; Start_device_listener
// reaches it only through the platform interface.
#pragma once

#include "device/platform.h"

namespace orvin::notify {

// Starts the listener's thread, which delivers every HID arrival and
// removal to sink until the process ends; false when it cannot start.
bool StartSystemListener(device::DeviceChangeSink sink);

}  // namespace orvin::notify
