// SPDX-License-Identifier: MIT
// Translation between the host's virtual-key codes and the HID keyboard
// usages the mouse stores and sends. Both directions come from one table;
// a code without a row, and every code of 0x100 and above, passes through
// unchanged. Pure, constant time, callable from any thread.
#pragma once

#include <cstdint>

namespace orvin::buttons {

// Virtual-key code to HID keyboard usage (VK_CANCEL and VK_PAUSE both give
// the Pause usage 0x48).
uint16_t VkToHidUsage(uint16_t virtualKey);

// HID keyboard usage to virtual-key code (0x48 gives VK_PAUSE).
uint16_t HidUsageToVk(uint16_t usage);

}  // namespace orvin::buttons
