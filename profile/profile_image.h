// SPDX-License-Identifier: MIT
// The profile image read back into the host's record. The image layout,
// its encoder and DeviceProfile live in image/, below this room and the
// button commands; this is where the button codes get their meaning.
#pragma once

#include "image/profile_image.h"
#include "orvin_dll.h"

namespace orvin::profile {

using image::EncodeProfileImage;
using image::ProfileImage;

// image::DecodeProfileImage with every button decoded by DecodeButton:
// for every button buttonNumber, actionType, actionByte, actionValue and
// eventCount. Every other byte of out keeps its contents.
void DecodeProfileImage(const ProfileImage& image, ProfileData& out);

}  // namespace orvin::profile
