// SPDX-License-Identifier: MIT
// The lighting record in the mouse's numbering, and the two effect tables
// between the host's and the mouse's effect numbers. Pure conversions: no
// state, callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvin_dll.h"

namespace orvin::settings {

// A LightingSettings with the effect already in device numbering and the
// three effect values in the mouse's order. Used by the stored lighting
// command and by the profile image encoder.
struct DeviceLighting {
  int32_t effect;        // 0: device effect number
  uint8_t colors[39];    // 4: the host's 13 colour entries, unchanged
  uint8_t effectOption;  // 43: unchanged, not clamped
  uint8_t effectValueA;  // 44
  uint8_t zero;          // 45: always 0
  uint8_t effectValueB;  // 46
  uint8_t effectValueC;  // 47
};
static_assert(sizeof(DeviceLighting) == 48, "DeviceLighting is 48 bytes");
static_assert(offsetof(DeviceLighting, colors) == 4, "colors at 4");
static_assert(offsetof(DeviceLighting, effectOption) == 43, "effectOption at 43");
static_assert(offsetof(DeviceLighting, effectValueA) == 44, "effectValueA at 44");
static_assert(offsetof(DeviceLighting, zero) == 45, "zero byte at 45");
static_assert(offsetof(DeviceLighting, effectValueB) == 46, "effectValueB at 46");
static_assert(offsetof(DeviceLighting, effectValueC) == 47, "effectValueC at 47");

// Host effect number to device effect number. The host value is compared
// as unsigned 32-bit; every value without a row of its own (host 6 among
// them) goes out as device effect 1.
int32_t EffectToDevice(int32_t hostEffect);

// Device effect byte to host effect number; every device value without a
// row (21 included) reads back as host effect 2.
int32_t EffectFromDevice(uint8_t deviceEffect);

// Fills every byte of destination from source.
void ConvertLighting(DeviceLighting& destination, const LightingSettings& source);

}  // namespace orvin::settings
