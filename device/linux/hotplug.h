// SPDX-License-Identifier: MIT
// Device-change notifications of the Linux production backend. The hidapi
// platform's StartDeviceNotifications hands over to this function; the
// notifications subsystem implements it (notify/linux/).
#pragma once

#include "device/platform.h"

namespace orvin::device {

// Starts delivering HID arrivals and removals to sink on a thread of its
// own until the process ends; false when that is impossible here.
bool StartHotplugNotifications(DeviceChangeSink sink);

}  // namespace orvin::device
