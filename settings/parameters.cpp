// SPDX-License-Identifier: MIT
// Version queries, the single-value setters of one profile and the LED
// switch: one command report each.
#include "settings/parameters.h"

#include "core/command_frame.h"
#include "device/protocol.h"
#include "settings/rate_code.h"
#include "settings/simple_command.h"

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
using settings::CommandFields;

constexpr uint8_t kMaxResponseTime = 16;
constexpr uint32_t kGetBlSendPauseMs = 10;

bool Always() { return true; }

// Both versions come in one answer: firmware word at byte 16, boot loader
// word at byte 18. The pause comes before the send's result is looked at.
uint8_t QueryVersion(uint16_t* out, device::ExchangeSteps steps, size_t word_offset) {
  steps.pause_before_send_check = true;
  return core::LockedCommand(Always, [&]() -> uint8_t {
    device::CommandReport ack{};
    if (!settings::RunCommand(CommandFields{cmd::kVersionQuery}, steps, ack)) return RESULT_FAILED;
    *out = settings::VersionToDecimal(device::GetLe16(&ack[word_offset]));
    return RESULT_OK;
  });
}

// Command 0x0D: one value of one profile.
uint8_t SetProfileValue(uint32_t profile, bool value_ok, uint8_t which, uint8_t value,
                        uint32_t pause_ms) {
  return core::LockedCommand([&] { return settings::IsProfile(profile) && value_ok; },
                             [&] {
                               return settings::Result(settings::RunCommand(
                                   {cmd::kParameter, which, settings::LowByte(profile), value},
                                   settings::PauseAfterSend(pause_ms)));
                             });
}

uint8_t SwitchLeds(uint8_t which) {
  return core::LockedCommand(Always, [&] {
    return settings::Result(
        settings::RunCommand({cmd::kLed, which}, settings::PauseAfterSend(100)));
  });
}

}  // namespace

ORVIN_API(uint8_t) Get_fw_version(uint16_t* version) {
  return QueryVersion(version, settings::PauseAfterSend(50), protocol::kAnswerOffset);
}

ORVIN_API(uint8_t) Get_bl_version(uint16_t* version) {
  device::ExchangeSteps steps = settings::PauseAfterSend(30);
  steps.send = device::SendVariant::kPaced;
  steps.send_pause_ms = kGetBlSendPauseMs;
  return QueryVersion(version, steps, protocol::kAnswerOffset + 2);
}

ORVIN_API(uint8_t) Set_polling_rate(uint32_t profile, int32_t rate) {
  return SetProfileValue(profile, true, sub::kReportRate, settings::RateToCode(rate), 50);
}

ORVIN_API(uint8_t) Set_button_response_time(uint32_t profile, uint8_t time) {
  const bool ok = time <= kMaxResponseTime && time % 2 == 0;
  return SetProfileValue(profile, ok, sub::kResponseTime, time, 50);
}

ORVIN_API(uint8_t) Set_angle_snapping(uint32_t profile, uint32_t value) {
  return SetProfileValue(profile, value <= 1, sub::kAngleSnapping, settings::LowByte(value), 30);
}

ORVIN_API(uint8_t) Set_lod(uint32_t profile, uint32_t value) {
  return SetProfileValue(profile, value <= 1, sub::kLiftOffDistance, settings::LowByte(value), 50);
}

ORVIN_API(uint8_t) Set_led_on(void) { return SwitchLeds(sub::kLedOn); }

ORVIN_API(uint8_t) Set_led_off(void) { return SwitchLeds(sub::kLedOff); }

// Kept for the host's sake: it takes no lock and sends nothing.
ORVIN_API(uint8_t) Set_dpi_settings(void) { return RESULT_FAILED; }
