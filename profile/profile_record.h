// SPDX-License-Identifier: MIT
// The library's form of one profile (DeviceProfile), its defaults, and the
// conversion from the host's ProfileData. Pure: the records belong to the
// caller, nothing is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "buttons/button_codes.h"
#include "buttons/macro_data.h"
#include "orvin_dll.h"
#include "settings/lighting_codec.h"

namespace orvin::profile {

// A profile with the lighting effect and the button assignments already in
// the mouse's numbering; the report rate is still in hertz.
struct DeviceProfile {
  uint32_t profileId;
  int32_t reportRate;
  uint8_t buttonResponseTime;
  uint32_t liftOffDistance;
  DpiStages stages;
  settings::DeviceLighting lighting;
  std::array<buttons::DeviceButton, ORVIN_BUTTON_COUNT> buttons;
};

// Only the first nine buttons of a ProfileData are converted; each gets a
// 1024-byte macro area (its macro data, then zeros).
constexpr size_t kConvertedButtons = 9;
using MacroArea = buttons::MacroBlock;
using MacroAreas = std::array<MacroArea, kConvertedButtons>;

// The default profile. Every byte of profile is written, so the result is
// the same on every call; two bytes the defaults leave open are fixed here:
// the second colour byte of stage 2 is 0, and the lighting effectOption is
// 1 (the lowest option the default effect accepts).
void FillDefaultProfile(DeviceProfile& profile);

// Overwrites a default-filled profile from source: the header fields and
// stages as given, the lighting through ConvertLighting, buttons 1 to 9
// through EncodeButton with their macro areas. Buttons 10 to 18 keep what
// profile held; source's records 10 to 18 are not read.
void ConvertProfile(DeviceProfile& profile, MacroAreas& macroAreas, const ProfileData& source);

}  // namespace orvin::profile
