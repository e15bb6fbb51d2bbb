// SPDX-License-Identifier: MIT
#include "buttons/macro_block.h"

#include <algorithm>
#include <cstring>

#include "core/api_lock.h"
#include "device/exchange.h"
#include "device/platform.h"
#include "orvin_dll.h"

namespace orvin::buttons {

namespace {

// The mouse needs this long to store a block before it can acknowledge it.
constexpr uint32_t kBlockPauseMs = 100;
// Pauses before the second, third and fourth attempt of a block write.
constexpr uint32_t kRetryPausesMs[] = {0, 50, 100};

}  // namespace

device::DataReport MakeMacroBlockFrame(const MacroBlock& block, uint8_t profile,
                                       uint8_t buttonIndex) {
  device::DataReport frame = device::MakeDataReport(protocol::cmd::kWriteMacroBlock);
  frame[protocol::kBlockButtonOffset] = buttonIndex;
  frame[protocol::kProfileOffset] = profile;
  device::PutLe16(&frame[protocol::kBlockSumOffset], MacroBlockSum(block));
  std::copy(block.begin(), block.end(), frame.begin() + protocol::kPayloadOffset);
  return frame;
}

uint8_t WriteMacroBlock(const MacroBlock& block, uint8_t profile, uint8_t buttonIndex) {
  // The callers hold the API lock already; taking it again keeps the
  // writer safe on its own and costs nothing on the same thread.
  CCriticalSectionAutoLock guard(&core::ApiLock());
  device::DataReport frame = MakeMacroBlockFrame(block, profile, buttonIndex);
  device::ExchangeSteps steps;
  steps.send = device::SendVariant::kQuick;
  steps.pause_ms = kBlockPauseMs;
  steps.pause_before_send_check = true;
  device::CommandReport ack{};
  const device::ExchangeResult r =
      device::Exchange(frame.data(), frame.size(), steps, ack.data(), ack.size());
  if (!r.sent) return RESULT_INVALID_ARGUMENT;
  return r.accepted ? RESULT_OK : RESULT_FAILED;
}

bool WriteMacroBlockWithRetries(const MacroBlock& block, uint8_t profile, uint8_t buttonIndex) {
  if (WriteMacroBlock(block, profile, buttonIndex) == RESULT_OK) return true;
  for (uint32_t pause : kRetryPausesMs) {
    device::CurrentPlatform().SleepMs(pause);
    if (WriteMacroBlock(block, profile, buttonIndex) == RESULT_OK) return true;
  }
  return false;
}

MacroBlock MacroBlockFromData(const uint8_t* macroData) {
  MacroBlock block{};
  std::memcpy(block.data(), macroData, kMacroDataSize);
  return block;
}

}  // namespace orvin::buttons
