// SPDX-License-Identifier: MIT
// Version queries, the single-value setters of one profile and the LED
// switch: one command report each.
#include "settings/parameters.h"

#include "core/command_frame.h"
#include "device/protocol.h"
#include "settings/simple_command.h"
#include "settings/value_rules.h"

namespace orvin::settings {

uint16_t VersionToDecimal(uint16_t word) {
  uint16_t result = 0;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned digit = (word >> shift) & 0xF;
    if (digit > 9) break;  // leading zeros add nothing, so they need no skipping
    result = static_cast<uint16_t>(result * 10 + digit);
  }
  return result;
}

}  // namespace orvin::settings

namespace {

using namespace orvin;
namespace cmd = protocol::cmd;
namespace sub = protocol::sub;
namespace steps = device::command_steps;
using settings::CommandFields;

// Both versions come in one answer: firmware word at byte 16, boot loader
// word at byte 18.
uint8_t QueryVersion(uint16_t* out, const device::ExchangeSteps& steps, size_t word_offset) {
  return core::LockedCommand(core::NoArguments, [&]() -> uint8_t {
    device::CommandReport ack{};
    if (!settings::RunCommand(CommandFields{cmd::kVersionQuery}, steps, ack)) return RESULT_FAILED;
    *out = settings::VersionToDecimal(device::GetLe16(&ack[word_offset]));
    return RESULT_OK;
  });
}

// Command 0x0D: one value of one profile.
uint8_t SetProfileValue(uint32_t profile, bool value_ok, uint8_t which, uint8_t value,
                        const device::ExchangeSteps& steps) {
  return core::LockedCommand(
      [&] { return settings::IsProfile(profile) && value_ok; },
      [&] {
        return settings::Result(settings::RunCommand(
            {cmd::kParameter, which, settings::LowByte(profile), value}, steps));
      });
}

uint8_t SwitchLeds(uint8_t which) {
  return core::LockedCommand(core::NoArguments, [&] {
    return settings::Result(settings::RunCommand({cmd::kLed, which}, steps::kLed));
  });
}

}  // namespace

ORVIN_API(uint8_t) Get_fw_version(uint16_t* version) {
  return QueryVersion(version, steps::kFirmwareVersion, protocol::kAnswerOffset);
}

ORVIN_API(uint8_t) Get_bl_version(uint16_t* version) {
  return QueryVersion(version, steps::kBootLoaderVersion, protocol::kAnswerOffset + 2);
}

ORVIN_API(uint8_t) Set_polling_rate(uint32_t profile, int32_t rate) {
  return SetProfileValue(profile, true, sub::kReportRate, settings::RateToCode(rate),
                         steps::kReportRate);
}

ORVIN_API(uint8_t) Set_button_response_time(uint32_t profile, uint8_t time) {
  return SetProfileValue(profile, settings::IsResponseTime(time), sub::kResponseTime, time,
                         steps::kResponseTime);
}

ORVIN_API(uint8_t) Set_angle_snapping(uint32_t profile, uint32_t value) {
  return SetProfileValue(profile, value <= 1, sub::kAngleSnapping, settings::LowByte(value),
                         steps::kAngleSnapping);
}

ORVIN_API(uint8_t) Set_lod(uint32_t profile, uint32_t value) {
  return SetProfileValue(profile, value <= 1, sub::kLiftOffDistance, settings::LowByte(value),
                         steps::kLiftOffDistance);
}

ORVIN_API(uint8_t) Set_led_on(void) { return SwitchLeds(sub::kLedOn); }

ORVIN_API(uint8_t) Set_led_off(void) { return SwitchLeds(sub::kLedOff); }

// Kept for the host's sake: it takes no lock and sends nothing.
ORVIN_API(uint8_t) Set_dpi_settings(void) { return RESULT_FAILED; }
