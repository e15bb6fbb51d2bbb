// SPDX-License-Identifier: MIT
// The single command-report exchange that the parameter, profile-slot and
// LED commands share: the request carries a command code, a sub-code and
// up to two bytes of data; the acknowledgement decides. The steps and
// pauses of each command are rows of device::command_steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/command_frame.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/log.h"
#include "device/platform.h"
#include "device/protocol.h"
#include "device/transport.h"
#include "orvin_dll.h"

namespace orvin::settings {

using core::IsProfile;
using core::LowByte;
inline uint8_t Result(bool accepted) { return accepted ? RESULT_OK : RESULT_FAILED; }

// The named bytes of a request; every other byte of the 64 is 0.
struct CommandFields {
  uint8_t code = 0;     // byte 1
  uint8_t sub = 0;      // byte 2
  uint8_t profile = 0;  // byte 5: a profile number
  uint8_t value = 0;    // byte 6: a value or a second profile number
};

// Builds the request and exchanges it; the acknowledgement is left in ack.
// True when the steps' success condition held. The command rows ask for a
// receive that succeeded: a HID layer may leave an earlier report in the
// buffer of a failed read, and that report's status byte must not pass for
// the mouse's answer.
bool RunCommand(const CommandFields& fields, const device::ExchangeSteps& steps,
                device::CommandReport& ack);
bool RunCommand(const CommandFields& fields, const device::ExchangeSteps& steps);

// Exchanges a built frame and reads the acknowledgement into an Ack (a
// command report unless the command answers with a data report): 1 when
// the steps' success condition held, else 20.
template <typename Ack = device::CommandReport, size_t N>
uint8_t ExchangeFrame(std::array<uint8_t, N>& request, const device::ExchangeSteps& steps) {
  Ack ack{};
  return Result(
      device::Exchange(request.data(), request.size(), steps, ack.data(), ack.size()).accepted);
}

// An accepted answer that its command cannot return (a profile number no
// profile has, a count outside what a mouse holds) is most likely an
// answer meant for another program, whose get-feature came between our
// request and our read. It is read again as a busy answer is: after 30,
// 60 and 90 ms, each read taken only when it is accepted and right.
constexpr int kWrongAnswerRereads = 3;
constexpr uint32_t kWrongAnswerStepMs = 30;

template <size_t N, typename Right>
bool RereadUntilRight(std::array<uint8_t, N>& answer, Right right) {
  for (int k = 1; k <= kWrongAnswerRereads; ++k) {
    device::CurrentPlatform().SleepMs(static_cast<uint32_t>(k) * kWrongAnswerStepMs);
    answer.fill(0);
    answer[0] =
        N == protocol::kDataReportSize ? protocol::kDataReportId : protocol::kCommandReportId;
    if (!device::ReceiveFeatureReport(answer.data(), answer.size())) return false;
    if (answer[protocol::kStatusOffset] == protocol::kStatusAccepted && right(answer)) return true;
  }
  return false;
}

// A query (RunCommand) whose answer is judged by right(ack): a wrong one
// is read again (above), then asked for once more; still wrong, the query
// fails, and the log says why (what names the answer, "the active
// profile"). The last answer read is left in ack.
template <typename Right>
bool RunQuery(const CommandFields& fields, const device::ExchangeSteps& steps,
              device::CommandReport& ack, const char* what, Right right) {
  if (!RunCommand(fields, steps, ack)) return false;
  if (right(ack)) return true;
  ORVIN_LOG(ORVIN_LOG_INFO, "the mouse answered %u for %s, which cannot be right: read again",
            ack[protocol::kAnswerOffset], what);
  if (RereadUntilRight(ack, right)) return true;
  ack.fill(0);
  if (RunCommand(fields, steps, ack) && right(ack)) return true;
  ORVIN_LOG(ORVIN_LOG_INFO,
            "the mouse answered %u for %s again, which cannot be right: the "
            "command fails",
            ack[protocol::kAnswerOffset], what);
  return false;
}

}  // namespace orvin::settings
