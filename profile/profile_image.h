// SPDX-License-Identifier: MIT
// The 1024-byte profile image the mouse stores for one profile slot, and
// its encoder and decoder. The two are not exact inverses: the decoder
// returns the rate code instead of a frequency and reads the button
// response time and the lift-off distance from other bytes than the
// encoder writes them to; hosts and mice rely on exactly this behaviour.
#pragma once

#include <array>
#include <cstdint>

#include "device/protocol.h"
#include "orvin_dll.h"
#include "profile/profile_record.h"

namespace orvin::profile {

using ProfileImage = std::array<uint8_t, protocol::kBlockSize>;

// Fills all 1024 bytes of image from profile; bytes without a field are 0.
void EncodeProfileImage(const DeviceProfile& profile, ProfileImage& image);

// Writes the fields the image carries into out: profileId, reportRate (the
// rate code), buttonResponseTime, liftOffDistance, the stages' resolutions
// and colours, the lighting but its reserved byte, and for every button
// buttonNumber, actionType, actionByte, actionValue and eventCount. Every
// other byte of out keeps its contents.
void DecodeProfileImage(const ProfileImage& image, ProfileData& out);

}  // namespace orvin::profile
