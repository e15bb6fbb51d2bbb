// SPDX-License-Identifier: MIT
// The 1024-byte profile image the mouse stores for one profile slot: the
// library's form of a profile (DeviceProfile) with its defaults, and the
// image's encoder and decoder, side by side. The two are not exact
// inverses: the decoder returns the rate code instead of a frequency and
// reads the button response time and the lift-off distance from other
// bytes than the encoder writes them to; hosts and mice rely on exactly
// this behaviour.
//
// This room sits below the button commands and the profile transfers,
// which both send images; what a button's code bytes mean is decoded by
// the caller's button decoder.
#pragma once

#include <array>
#include <cstdint>

#include "device/protocol.h"
#include "image/button_code.h"
#include "orvin_dll.h"
#include "settings/lighting_codec.h"

namespace orvin::image {

using ProfileImage = std::array<uint8_t, protocol::kBlockSize>;

// A profile with the lighting effect and the button assignments already in
// the mouse's numbering; the report rate is still in hertz.
struct DeviceProfile {
  uint32_t profileId;
  int32_t reportRate;
  uint8_t buttonResponseTime;
  uint32_t liftOffDistance;
  DpiStages stages;
  settings::DeviceLighting lighting;
  std::array<DeviceButton, ORVIN_BUTTON_COUNT> buttons;
};

// The default profile. Every byte of profile is written, so the result is
// the same on every call; two bytes the defaults leave open are fixed here:
// the second colour byte of stage 2 is 0, and the lighting effectOption is
// 1 (the lowest option the default effect accepts).
void FillDefaultProfile(DeviceProfile& profile);

// Fills all 1024 bytes of image from profile; bytes without a field are 0.
void EncodeProfileImage(const DeviceProfile& profile, ProfileImage& image);

// Whether image looks like a profile the mouse holds: every image the
// encoder writes (and the simulated mouse's factory image) carries the
// constant 1 and the stage number n in the last two bytes of each stage's
// colour record. An answer to another command (a value at byte 0 and zeros after
// it) carries none of them. The values a host may write as it likes (the
// stage count and the active stage among them) are not judged here.
bool CouldBeProfileImage(const ProfileImage& image);

// Sets actionType, actionByte and actionValue of a button from its code.
using ButtonDecoder = void (*)(ButtonSetting& setting, const ButtonCode& code);

// Writes the fields the image carries into out: profileId, reportRate (the
// rate code), buttonResponseTime, liftOffDistance, the stages' resolutions
// and colours, the lighting but its reserved byte, and for every button
// buttonNumber and eventCount, and through decode its action. Every other
// byte of out keeps its contents. No value is bounded here.
void DecodeProfileImage(const ProfileImage& image, ProfileData& out, ButtonDecoder decode);

}  // namespace orvin::image
