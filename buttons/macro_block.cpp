// SPDX-License-Identifier: MIT
#include "buttons/macro_block.h"

#include <algorithm>
#include <cstring>

#include "core/api_lock.h"
#include "device/exchange.h"
#include "device/platform.h"
#include "orvin_dll.h"

namespace orvin::buttons {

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
  // The pause gives the mouse the time to store the block before it can
  // acknowledge it.
  device::CommandReport ack{};
  const device::ExchangeResult r = device::Exchange(
      frame.data(), frame.size(), device::command_steps::kBlockWrite, ack.data(), ack.size());
  if (!r.sent) return RESULT_INVALID_ARGUMENT;
  return r.accepted ? RESULT_OK : RESULT_FAILED;
}

bool WriteMacroBlockWithRetries(const MacroBlock& block, uint8_t profile, uint8_t buttonIndex) {
  if (WriteMacroBlock(block, profile, buttonIndex) == RESULT_OK) return true;
  for (uint32_t pause : device::kBlockRetryPausesMs) {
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
