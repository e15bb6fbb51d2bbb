// SPDX-License-Identifier: MIT
// Where the simulated firmware keeps each setting in its 1024-byte profile
// image: the one place the mouse's side of the image layout is written
// down. The settings commands patch these bytes, so a whole-profile read
// shows what any command last stored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvin::sim::image {

constexpr size_t kProfileId = 0;
constexpr size_t kRateCode = 5;
constexpr size_t kActiveStage = 30;
constexpr size_t kStageCount = 31;
constexpr size_t kLiftOff = 51;
constexpr size_t kResponseTime = 53;

// Stage n (0-based): colour record red, green, blue, 1, n + 1; resolution
// record 0, then X and Y little-endian.
constexpr size_t kStageColour[6] = {15, 20, 25, 201, 206, 211};
constexpr size_t kStageResolution[6] = {35, 40, 45, 240, 245, 250};
constexpr uint8_t kColourMark = 1;

// Lighting: effect, 13 colour entries of 3 bytes, three values, option.
constexpr size_t kLightingEffect = 131;
constexpr size_t kLightingColours = 132;
constexpr size_t kLightingColourBytes = 39;
constexpr size_t kLightingValueA = 176;
constexpr size_t kLightingValueB = 178;
constexpr size_t kLightingValueC = 179;
constexpr size_t kLightingOption = 180;

// Seven code bytes per button; buttons 1..9 and 10..18 in two runs.
constexpr size_t kButtonCodeSize = 7;
constexpr uint8_t kButtons = 18;
constexpr size_t ButtonPosition(uint8_t k) {  // k = 1 .. 18
  return k <= 9 ? 55 + kButtonCodeSize * (k - 1) : 300 + kButtonCodeSize * (k - 10);
}

}  // namespace orvin::sim::image
