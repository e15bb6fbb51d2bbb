// SPDX-License-Identifier: MIT
// In the browser there is no system listener: the page's connect and
// disconnect events reach the web platform, which hands them to the
// listener itself (platform/web/platform_web.cpp).
#include "notify/system_listener.h"

namespace orvin::notify {

bool StartSystemListener(device::DeviceChangeSink) { return false; }

}  // namespace orvin::notify
