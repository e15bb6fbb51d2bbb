// SPDX-License-Identifier: MIT
// The button commands Set_all_button_settings, Set_button_settings,
// Set_button_run_program and Set_button_run_browser (declared in
// orvin_dll.h), and the frames they send.
#pragma once

#include <cstdint>

#include "buttons/button_codes.h"
#include "device/frames.h"

namespace orvin::buttons {

// The one-button command: profile in byte 5, button index in byte 6, the
// seven code bytes in wire order from byte 16.
device::CommandReport MakeOneButtonFrame(uint8_t profile, const DeviceButton& entry);

}  // namespace orvin::buttons
