// SPDX-License-Identifier: MIT
#include "profile/profile_image.h"

#include "buttons/button_codes.h"

namespace orvin::profile {

namespace {

// Reads a profile image back by lending image::DecodeProfileImage a callback that gives each
// button code its meaning.
void DecodeButtonCode(ButtonSetting& setting, const image::ButtonCode& code) {
  // c4 is the low byte: c4 0x34 with c5 0x12 gives 0x1234.
  buttons::DecodeButton(setting, code.c1, code.c2, static_cast<uint16_t>(code.c4 | (code.c5 << 8)));
}

}  // namespace

void DecodeProfileImage(const ProfileImage& image, ProfileData& out) {
  image::DecodeProfileImage(image, out, DecodeButtonCode);
}

}  // namespace orvin::profile
