// SPDX-License-Identifier: MIT
// The profile image a new mouse holds in each of its slots, written down
// from the firmware's side: which byte holds what when the mouse leaves
// the factory. It is plain data over the simulated firmware's own layout
// (sim/image_layout.h), not a call into the library's encoder, so that the
// simulated mouse stays an independent witness: a wrong default in the
// library shows up as a difference from this table, not as the mouse's
// truth. A test compares the library's default profile, encoded, with
// this image byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/image_layout.h"

namespace orvin::sim {

namespace factory {

// Report rate code 1: 1000 reports a second.
constexpr uint8_t kRateCode = 1;
constexpr uint8_t kActiveStage = 2;
constexpr uint8_t kStageCount = 6;
constexpr uint8_t kLiftOff = 0;
constexpr uint8_t kResponseTime = 10;

struct Stage {
  uint16_t dpi;  // the same on both axes
  uint8_t red, green, blue;
};
constexpr Stage kStages[6] = {
    {400, 0xff, 0xff, 0x00},  {800, 0x00, 0x00, 0x00},  {1600, 0xff, 0x00, 0x00},
    {3200, 0x00, 0xff, 0x00}, {5000, 0xa0, 0x20, 0xf0}, {10000, 0x00, 0xff, 0xff},
};

// Lighting: the firmware's effect 16 (the breathing cycle it starts in),
// every LED colour 0, its three values and option 1.
constexpr uint8_t kLightingEffect = 16;
constexpr uint8_t kLightingValueA = 100;
constexpr uint8_t kLightingValueB = 60;
constexpr uint8_t kLightingValueC = 7;
constexpr uint8_t kLightingOption = 1;

// Every button a left click, as the image carries it: mouse code 0, the
// first button bit, four zero parameter bytes, trailer 8.
constexpr uint8_t kLeftClick[image::kButtonCodeSize] = {0x00, 0x01, 0, 0, 0, 0, 0x08};

}  // namespace factory

inline std::array<uint8_t, 1024> FactoryImage(uint8_t profile) {
  std::array<uint8_t, 1024> bytes{};
  bytes[image::kProfileId] = profile;
  bytes[image::kRateCode] = factory::kRateCode;
  bytes[image::kActiveStage] = factory::kActiveStage;
  bytes[image::kStageCount] = factory::kStageCount;
  bytes[image::kLiftOff] = factory::kLiftOff;
  bytes[image::kResponseTime] = factory::kResponseTime;
  for (size_t n = 0; n < 6; ++n) {
    const factory::Stage& stage = factory::kStages[n];
    uint8_t* colour = bytes.data() + image::kStageColour[n];
    colour[0] = stage.red;
    colour[1] = stage.green;
    colour[2] = stage.blue;
    colour[3] = image::kColourMark;
    colour[4] = static_cast<uint8_t>(n + 1);
    uint8_t* resolution = bytes.data() + image::kStageResolution[n];
    resolution[0] = 0;
    for (size_t axis = 0; axis < 2; ++axis) {
      resolution[1 + 2 * axis] = static_cast<uint8_t>(stage.dpi & 0xff);
      resolution[2 + 2 * axis] = static_cast<uint8_t>(stage.dpi >> 8);
    }
  }
  bytes[image::kLightingEffect] = factory::kLightingEffect;
  bytes[image::kLightingValueA] = factory::kLightingValueA;
  bytes[image::kLightingValueB] = factory::kLightingValueB;
  bytes[image::kLightingValueC] = factory::kLightingValueC;
  bytes[image::kLightingOption] = factory::kLightingOption;
  for (uint8_t k = 1; k <= image::kButtons; ++k) {
    for (size_t i = 0; i < image::kButtonCodeSize; ++i) {
      bytes[image::ButtonPosition(k) + i] = factory::kLeftClick[i];
    }
  }
  return bytes;
}

}  // namespace orvin::sim
