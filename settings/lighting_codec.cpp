// SPDX-License-Identifier: MIT
#include "settings/lighting_codec.h"

#include <cstring>

namespace orvin::settings {

namespace {

// Host effect numbers and their device numbers. Read back, device 1 gives
// host 6 and device 21 falls to the table's fallback (host 2), so the host
// numbers 2 and 6 survive a round trip although they have no unique row.
struct EffectRow {
  uint32_t host;
  uint8_t device;
};
constexpr EffectRow kEffects[] = {
    {0, 0}, {1, 16}, {2, 21}, {4, 6}, {5, 4}, {7, 17}, {9, 2}, {15, 15}, {19, 19},
};
constexpr uint8_t kDeviceEffectFallback = 1;

struct DeviceEffectRow {
  uint8_t device;
  int32_t host;
};
constexpr DeviceEffectRow kDeviceEffects[] = {
    {0, 0}, {1, 6}, {2, 9}, {4, 5}, {6, 4}, {15, 15}, {16, 1}, {17, 7}, {19, 19},
};
constexpr int32_t kHostEffectFallback = 2;

}  // namespace

int32_t EffectToDevice(int32_t hostEffect) {
  const uint32_t host = static_cast<uint32_t>(hostEffect);
  for (const EffectRow& row : kEffects) {
    if (row.host == host) return row.device;
  }
  return kDeviceEffectFallback;
}

int32_t EffectFromDevice(uint8_t deviceEffect) {
  for (const DeviceEffectRow& row : kDeviceEffects) {
    if (row.device == deviceEffect) return row.host;
  }
  return kHostEffectFallback;
}

void ConvertLighting(DeviceLighting& destination, const LightingSettings& source) {
  destination.effect = EffectToDevice(source.effect);
  std::memcpy(destination.colors, source.colors, sizeof destination.colors);
  destination.effectOption = source.effectOption;
  destination.effectValueA = source.effectValueA;
  destination.zero = 0;
  destination.effectValueB = source.effectValueB;
  destination.effectValueC = source.effectValueC;
}

}  // namespace orvin::settings
