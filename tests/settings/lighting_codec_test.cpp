// SPDX-License-Identifier: MIT
#include "settings/lighting_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace orvin::settings {
namespace {

TEST(LightingEffects, HostToDeviceAndBack) {
  struct Case {
    int32_t host;
    int32_t device;
    int32_t readBack;
  };
  // Host values without a row go out as device effect 1, which reads back as 6. 257 is among them
  // because cut to a byte it would be 1 and wrongly give 16.
  const Case cases[] = {
      {0, 0, 0},  {1, 16, 1}, {2, 21, 2},  {4, 6, 4},    {5, 4, 5},
      {6, 1, 6},  {7, 17, 7}, {9, 2, 9},   {15, 15, 15}, {19, 19, 19},
      {3, 1, 6},  {8, 1, 6},  {10, 1, 6},  {14, 1, 6},   {16, 1, 6},
      {18, 1, 6}, {20, 1, 6}, {257, 1, 6}, {-1, 1, 6},   {INT32_MIN, 1, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EffectToDevice(c.host), c.device) << c.host;
    EXPECT_EQ(EffectFromDevice(static_cast<uint8_t>(EffectToDevice(c.host))), c.readBack) << c.host;
  }
}

TEST(LightingEffects, DeviceValuesWithoutARowReadBackAsHostTwo) {
  // The fallback on the way back is host 2, not the 6 that unknown host values end up as. Device
  // 21 is what host 2 is sent as, so it reads back correctly here too.
  for (uint8_t device : {3, 5, 7, 14, 18, 20, 21, 22, 255}) {
    EXPECT_EQ(EffectFromDevice(device), 2) << int(device);
  }
}

TEST(ConvertLighting, TranslatesTheEffectAndReordersTheValues) {
  LightingSettings source;
  // Consecutive byte values make a shifted or reordered colour visible.
  for (size_t i = 0; i < sizeof source; ++i) reinterpret_cast<uint8_t*>(&source)[i] = uint8_t(i);
  source.effect = 1;
  source.effectOption = 9;  // not clamped here
  source.effectValueA = 0xA1;
  source.effectValueB = 0xB2;
  source.effectValueC = 0xC3;
  source.reserved = 0xEE;
  DeviceLighting out;
  // The fill shows that out.zero is really written as 0 and not just left at it.
  std::memset(&out, 0xCC, sizeof out);
  ConvertLighting(out, source);
  EXPECT_EQ(out.effect, 16);
  EXPECT_EQ(std::memcmp(out.colors, source.colors, sizeof out.colors), 0);
  EXPECT_EQ(out.effectOption, 9);
  EXPECT_EQ(out.effectValueA, 0xA1);
  EXPECT_EQ(out.zero, 0);
  EXPECT_EQ(out.effectValueB, 0xB2);
  EXPECT_EQ(out.effectValueC, 0xC3);
}

}  // namespace
}  // namespace orvin::settings
