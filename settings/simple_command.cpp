// SPDX-License-Identifier: MIT
#include "settings/simple_command.h"

#include "device/protocol.h"

namespace orvin::settings {

// Fills a command report from the four fields, exchanges it and returns whether the steps accepted
// it. The overload without ack passes a zeroed local buffer and drops it, for callers that need no
// answer bytes.
bool RunCommand(const CommandFields& fields, const device::ExchangeSteps& steps,
                device::CommandReport& ack) {
  device::CommandReport request = device::MakeCommandReport(fields.code);
  request[protocol::kSubOffset] = fields.sub;
  request[protocol::kProfileOffset] = fields.profile;
  request[protocol::kValueOffset] = fields.value;
  return device::Exchange(request.data(), request.size(), steps, ack.data(), ack.size()).accepted;
}

bool RunCommand(const CommandFields& fields, const device::ExchangeSteps& steps) {
  device::CommandReport ack{};
  return RunCommand(fields, steps, ack);
}

}  // namespace orvin::settings
