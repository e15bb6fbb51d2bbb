// Whole profiles between the host and the mouse's profile slots: the
// exports Write_profile_data, Read_profile_data and Read_profile_data_path
// (declared in orvin_dll.h), and the block read they share.
#pragma once

#include <cstdint>

#include "buttons/macro_data.h"

namespace orvin::profile {

// Fetches the block the mouse keeps for one button of one profile (request
// 0x25, answer in a data report). Makes sure the device is open but takes
// no lock: its callers hold the API lock. Returns 1 and fills destination
// when the answer's status is 1; otherwise returns 20 and leaves
// destination untouched.
uint8_t ReadMacroBlock(uint8_t buttonIndex, uint8_t profile, buttons::MacroBlock& destination);

}  // namespace orvin::profile
