// SPDX-License-Identifier: MIT
#include "settings/simple_command.h"

#include "device/protocol.h"

namespace orvin::settings {

device::ExchangeSteps PauseAfterSend(uint32_t pause_ms) {
  device::ExchangeSteps steps;
  steps.pause_ms = pause_ms;
  steps.require_receive_ok = true;
  return steps;
}

bool RunCommand(const CommandFields& fields, const device::ExchangeSteps& steps,
                device::CommandReport& ack) {
  device::CommandReport request = device::MakeCommandReport(fields.code);
  request[protocol::kSubOffset] = fields.sub;
  request[protocol::kProfileOffset] = fields.byte5;
  request[protocol::kValueOffset] = fields.byte6;
  return device::Exchange(request.data(), request.size(), steps, ack.data(), ack.size()).accepted;
}

bool RunCommand(const CommandFields& fields, const device::ExchangeSteps& steps) {
  device::CommandReport ack{};
  return RunCommand(fields, steps, ack);
}

}  // namespace orvin::settings
