// SPDX-License-Identifier: MIT
// hidapi's public declarations (hid_device, hid_device_info and the hid_*
// entry points). On Linux they come from the system's hidapi header; the
// library itself is loaded at run time (platform/linux/hidapi_loader.h). On
// Windows a compatible declaration set lives under platform/win/.
#pragma once

#if defined(_WIN32)
#include "device/hid_api_win.h"
#else
#include <hidapi/hidapi.h>
#endif

// Declares one exported hidapi entry point of the library (the header's own
// export macro is empty on Linux, and the library builds with hidden
// visibility).
#if defined(_WIN32)
#define ORVIN_HID_EXPORT extern "C" __declspec(dllexport)
#else
#define ORVIN_HID_EXPORT extern "C" __attribute__((visibility("default")))
#endif
