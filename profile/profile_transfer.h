// SPDX-License-Identifier: MIT
// Whole profiles between the host and the mouse's profile slots: the
// exports Write_profile_data, Read_profile_data and Read_profile_data_path
// (declared in orvin_dll.h), and the block read they share.
#pragma once

#include <cstdint>

#include "buttons/macro_data.h"
#include "orvin_dll.h"

namespace orvin::profile {

// Fetches the block the mouse keeps for one button of one profile (request
// 0x25, answer in a data report). Makes sure the device is open but takes
// no lock: its callers hold the API lock. Returns 1 and fills destination
// when the answer's status is 1; otherwise returns 20 and leaves
// destination untouched.
uint8_t ReadMacroBlock(uint8_t buttonIndex, uint8_t profile, buttons::MacroBlock& destination);

// Bounds what a read-back takes from the mouse's bytes to what the host's
// record holds, so a host that loops to a count or indexes with a number
// stays inside its arrays: the stage count to the six stages of DpiStages
// (and at least 1), the active stage to 1..stage count, a macro button's
// eventCount to the 72 events of a ButtonSetting. A field that carries
// another value for another action (a resolution-function button's
// resolution travels in eventCount) and every other byte stay as decoded.
void BoundCountsToRecord(ProfileData& record);

}  // namespace orvin::profile
