// A macro button's block as the mouse hands it back, with the event count
// its profile image claims (the first two input bytes): the events decoded
// into the host's ButtonSetting stay inside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "buttons/macro_data.h"
#include "fuzz/fuzz_check.h"

using namespace orvin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The record sits between two guards that no decoding may touch.
  struct Guarded {
    uint8_t before[16];
    ButtonSetting setting;
    uint8_t after[16];
  } g;
  std::memset(&g, 0xEE, sizeof g);
  g.setting.actionType = 17;
  g.setting.eventCount = static_cast<uint16_t>(data[0] | data[1] << 8);
  buttons::MacroBlock block{};
  std::memcpy(block.data(), data + 2, std::min(size - 2, block.size()));

  const size_t decoded = buttons::DecodeMacroEvents(block, g.setting);
  FUZZ_CHECK(decoded <= buttons::kMaxMacroEvents);
  FUZZ_CHECK(decoded == std::min<size_t>(g.setting.eventCount, buttons::kMaxMacroEvents));
  for (size_t i = 0; i < decoded; ++i) {
    const MacroEvent& e = g.setting.events[i];
    FUZZ_CHECK(e.eventKind == 0 || e.eventKind == 0x10 || e.eventKind == 0x11 ||
               e.eventKind == 0x12);
    FUZZ_CHECK(e.eventValue <= 0xFFFFFF);
  }
  for (size_t i = 0; i < sizeof g.before; ++i)
    FUZZ_CHECK(g.before[i] == 0xEE && g.after[i] == 0xEE);

  // The same events laid out again as macro data, with their sum.
  uint8_t macro_data[buttons::kMacroDataSize] = {};
  buttons::EncodeMacroData(g.setting, macro_data);
  buttons::MacroBlockSum(block);
  return 0;
}
