// SPDX-License-Identifier: MIT
// The device-change listener: the host's callback, the start of the
// listener thread, and the decision taken for every device-interface
// notification.
//
// The listener thread itself belongs to the platform
// (Platform::StartDeviceNotifications): a hidden window with its message
// loop on Windows, a udev monitor on Linux, the simulated mouse's queue in
// tests. Each of them hands every arrival or removal to HandleDeviceChange
// on its own thread; the decisions below are the same everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "device/platform.h"

namespace orvin::notify {

// Which of the mouse's identity texts occur in a device-interface path
// (exact, case-sensitive, anywhere in the path).
struct PathFacts {
  bool vendor = false;       // "VID_3F1C"
  bool application = false;  // "PID_2A17"
  bool interface0 = false;   // "MI_00"
  bool boot_loader = false;  // "PID_2A16"
};
PathFacts ReadPathFacts(const std::string& path);

// What a notification means: the code to report (0: nothing) and whether
// the library's device link is closed afterwards.
struct DeviceChangeDecision {
  uint8_t code = 0;
  bool close_link = false;
};
// Only arrivals and removals of device interfaces with a non-empty path
// count. Arrival: the vendor's application-mode interface 0 is
// DEVICE_ARRIVED, otherwise the vendor's boot loader is
// DEVICE_ARRIVED_BOOT_LOADER. Removal: the vendor's application-mode
// interface 0, or a boot-loader path of any vendor, is DEVICE_REMOVED and
// closes the link. A change by another program is DEVICE_CHANGED.
DeviceChangeDecision DecideDeviceChange(device::DeviceChangeEvent::Kind kind,
                                        bool is_device_interface, const std::string& path);

// Takes the decision for one notification, reports its code to the
// registered device-change callback (if any, with no lock held) and, for a
// removal, calls Close_device whether or not a callback is registered.
// Runs on the listener's thread. Returns 0.
int HandleDeviceChange(device::DeviceChangeEvent::Kind kind, bool is_device_interface,
                       const std::string& path);
// The listener's sink: HandleDeviceChange for one platform event.
void HandleDeviceChangeEvent(const device::DeviceChangeEvent& event);

}  // namespace orvin::notify
