// SPDX-License-Identifier: MIT
// The conversion from the host's ProfileData into the library's form of a
// profile (DeviceProfile and its defaults live in image/). Pure: the
// records belong to the caller, nothing is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "buttons/button_codes.h"
#include "buttons/macro_data.h"
#include "image/profile_image.h"
#include "orvin_dll.h"

namespace orvin::profile {

using image::DeviceProfile;
using image::FillDefaultProfile;

// Only the first nine buttons of a ProfileData are converted; each gets a
// 1024-byte macro area (its macro data, then zeros).
constexpr size_t kConvertedButtons = 9;
using MacroArea = buttons::MacroBlock;
using MacroAreas = std::array<MacroArea, kConvertedButtons>;

// Overwrites a default-filled profile from source: the header fields and
// stages as given, the lighting through ConvertLighting, buttons 1 to 9
// through EncodeButton with their macro areas. Buttons 10 to 18 keep what
// profile held; source's records 10 to 18 are not read.
void ConvertProfile(DeviceProfile& profile, MacroAreas& macroAreas, const ProfileData& source);

}  // namespace orvin::profile
