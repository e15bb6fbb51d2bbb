// SPDX-License-Identifier: MIT
// What the device-change tests share: a callback that records the codes the
// library reports, and device-interface paths as the system spells them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "orvin_dll.h"

namespace orvin::test {

inline std::mutex g_device_codes_mutex;
inline std::vector<int> g_device_codes;

// The callback for Device_change_message: keeps each code in order.
inline void ORVIN_CALL RecordCode(uint8_t* code) {
  std::lock_guard<std::mutex> lock(g_device_codes_mutex);
  g_device_codes.push_back(*code);
}

// The codes recorded since the last call.
inline std::vector<int> TakeCodes() {
  std::lock_guard<std::mutex> lock(g_device_codes_mutex);
  std::vector<int> out;
  out.swap(g_device_codes);
  return out;
}

inline const std::string kAppInterface0 =
    "\\\\?\\HID#VID_3F1C&PID_2A17&MI_00&Col01#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-"
    "001111000030}";
inline const std::string kAppInterface1 =
    "\\\\?\\HID#VID_3F1C&PID_2A17&MI_01&Col01#7&1c0e2d1&0&0000#{4d1e55b2-f16f-11cf-88cb-"
    "001111000030}";
inline const std::string kBootLoader =
    "\\\\?\\HID#VID_3F1C&PID_2A16#6&3a7b9c1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
inline const std::string kOtherVendorBootLoaderPid =
    "\\\\?\\HID#VID_045E&PID_2A16#6&11aa22b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
inline const std::string kLowerCase =
    "\\\\?\\hid#vid_3f1c&pid_2a17&mi_00&col01#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-"
    "001111000030}";

}  // namespace orvin::test
