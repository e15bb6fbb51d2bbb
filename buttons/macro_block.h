// SPDX-License-Identifier: MIT
// Writing one button's 1024-byte MacroBlock to the mouse (data report
// 0x21 with the block's 16-bit sum), and the retry rule that the button
// and profile commands share for it.
//
// Both run on the caller's thread while the caller holds the API lock and
// has made sure the device is open; the writer takes the re-entrant lock
// once more for itself.
#pragma once

#include <cstdint>

#include "buttons/macro_data.h"
#include "device/frames.h"

namespace orvin::buttons {

// The write frame: report 0xA0, command 0x21, the button index in byte 2,
// the profile in byte 5, the block sum (low byte first) in bytes 7 and 8,
// the block in bytes 16 to 1039.
device::DataReport MakeMacroBlockFrame(const MacroBlock& block, uint8_t profile,
                                       uint8_t buttonIndex);

// Sends the block and reads the acknowledgement. Pauses 100 ms after the
// send whether or not it went out. Returns 1 when the mouse acknowledged
// with status 1, 2 when the frame could not be sent (no acknowledgement is
// read then), 20 for a missing, busy or refused acknowledgement.
uint8_t WriteMacroBlock(const MacroBlock& block, uint8_t profile, uint8_t buttonIndex);

// Up to four attempts of WriteMacroBlock, pausing 0, 50 and 100 ms before
// the second, third and fourth; stops at the first that returns 1.
// Returns whether one did.
bool WriteMacroBlockWithRetries(const MacroBlock& block, uint8_t profile, uint8_t buttonIndex);

// A macro button's block: its 512 bytes of macro data, then 512 zeros.
MacroBlock MacroBlockFromData(const uint8_t* macroData);

}  // namespace orvin::buttons
