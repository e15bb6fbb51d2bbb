// SPDX-License-Identifier: MIT
// The single command-report exchange that the parameter, profile-slot and
// LED commands share: the request carries a command code, a sub-code and
// up to two bytes of data; the acknowledgement decides.
#pragma once

#include <cstdint>

#include "device/exchange.h"
#include "device/frames.h"
#include "core/command_frame.h"
#include "orvin_dll.h"

namespace orvin::settings {

using core::IsProfile;
using core::LowByte;
inline uint8_t Result(bool accepted) { return accepted ? RESULT_OK : RESULT_FAILED; }

// The named bytes of a request; every other byte of the 64 is 0.
struct CommandFields {
  uint8_t code = 0;   // byte 1
  uint8_t sub = 0;    // byte 2
  uint8_t byte5 = 0;  // a profile number
  uint8_t byte6 = 0;  // a value or a second profile number
};

// Normal send, the fixed pause only after a successful send, normal
// receive. Success needs status 1 from a read that succeeded: a HID layer
// may leave an earlier report in the buffer of a failed read, and that
// report's status byte must not pass for the mouse's answer.
device::ExchangeSteps PauseAfterSend(uint32_t pause_ms);

// Builds the request and exchanges it; the acknowledgement is left in ack.
// True when the steps' success condition held.
bool RunCommand(const CommandFields& fields, const device::ExchangeSteps& steps,
                device::CommandReport& ack);
bool RunCommand(const CommandFields& fields, const device::ExchangeSteps& steps);

}  // namespace orvin::settings
