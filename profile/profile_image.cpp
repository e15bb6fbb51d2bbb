// SPDX-License-Identifier: MIT
#include "profile/profile_image.h"

#include <cstddef>
#include <cstring>

#include "buttons/button_codes.h"
#include "device/frames.h"
#include "settings/lighting_codec.h"
#include "settings/rate_code.h"

namespace orvin::profile {

namespace {

using device::GetLe16;
using device::PutLe16;

constexpr size_t kProfileId = 0;
constexpr size_t kRateCode = 5;
constexpr size_t kActiveStage = 30;
constexpr size_t kStageCount = 31;
constexpr size_t kLiftOff = 51;
constexpr size_t kResponseTime = 53;
constexpr size_t kLightingEffect = 131;
constexpr size_t kLightingColors = 132;
constexpr size_t kEffectValueA = 176;
constexpr size_t kEffectValueB = 178;
constexpr size_t kEffectValueC = 179;
constexpr size_t kEffectOption = 180;

// Colour record of a stage: red, green, blue, the constant 1, the stage
// number. Resolution record: 0, then dpiX and dpiY little-endian.
constexpr size_t kColorRecord[6] = {15, 20, 25, 201, 206, 211};
constexpr size_t kResolutionRecord[6] = {35, 40, 45, 240, 245, 250};
constexpr uint8_t kColorRecordMark = 1;

// Button codes of buttons 1 to 9 and of buttons 10 to 18.
constexpr size_t kFirstButtons = 55;
constexpr size_t kLastButtons = 300;
constexpr size_t kButtonsPerRun = 9;

constexpr size_t ButtonOffset(size_t k) {  // k = 0 .. 17
  return k < kButtonsPerRun ? kFirstButtons + buttons::kWireCodeSize * k
                            : kLastButtons + buttons::kWireCodeSize * (k - kButtonsPerRun);
}
static_assert(ButtonOffset(8) + buttons::kWireCodeSize == 118, "buttons 1..9 end at 117");
static_assert(ButtonOffset(17) + buttons::kWireCodeSize == 363, "buttons 10..18 end at 362");

constexpr uint32_t DecodeProfileId(uint8_t byte) { return byte == 2 || byte == 3 ? byte : 1; }

}  // namespace

void EncodeProfileImage(const DeviceProfile& profile, ProfileImage& image) {
  image.fill(0);
  image[kProfileId] = static_cast<uint8_t>(profile.profileId & 0xFF);
  image[kRateCode] = settings::RateToCode(profile.reportRate);

  for (size_t n = 0; n < 6; ++n) {
    const DpiStage& stage = profile.stages.stage[n];
    uint8_t* color = image.data() + kColorRecord[n];
    color[0] = stage.red;
    color[1] = stage.green;
    color[2] = stage.blue;
    color[3] = kColorRecordMark;
    color[4] = static_cast<uint8_t>(n + 1);
    uint8_t* resolution = image.data() + kResolutionRecord[n];
    PutLe16(resolution + 1, stage.dpiX);
    PutLe16(resolution + 3, stage.dpiY);
  }
  image[kActiveStage] = profile.stages.activeStage;
  image[kStageCount] = profile.stages.stageCount;

  image[kLiftOff] = static_cast<uint8_t>(profile.liftOffDistance & 0xFF);
  image[kResponseTime] = profile.buttonResponseTime;

  for (size_t k = 0; k < profile.buttons.size(); ++k) {
    buttons::PutButtonCode(image.data() + ButtonOffset(k), profile.buttons[k].code);
  }

  const settings::DeviceLighting& lighting = profile.lighting;
  image[kLightingEffect] = static_cast<uint8_t>(lighting.effect & 0xFF);
  std::memcpy(image.data() + kLightingColors, lighting.colors, sizeof lighting.colors);
  image[kEffectValueA] = lighting.effectValueA;
  image[kEffectValueB] = lighting.effectValueB;
  image[kEffectValueC] = lighting.effectValueC;
  image[kEffectOption] = lighting.effectOption;
}

void DecodeProfileImage(const ProfileImage& image, ProfileData& out) {
  out.profileId = DecodeProfileId(image[kProfileId]);
  out.reportRate = image[kRateCode];  // the rate code itself, not a frequency

  for (size_t n = 0; n < 6; ++n) {
    DpiStage& stage = out.stages.stage[n];
    const uint8_t* color = image.data() + kColorRecord[n];
    stage.red = color[0];
    stage.green = color[1];
    stage.blue = color[2];
    const uint8_t* resolution = image.data() + kResolutionRecord[n];
    stage.dpiX = GetLe16(resolution + 1);
    stage.dpiY = GetLe16(resolution + 3);
  }
  out.stages.activeStage = image[kActiveStage];
  out.stages.stageCount = image[kStageCount];

  for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
    const buttons::ButtonCode code = buttons::GetButtonCode(image.data() + ButtonOffset(k));
    ButtonSetting& button = out.buttons[k];
    button.buttonNumber = static_cast<uint32_t>(k + 1);
    buttons::DecodeButton(button, code.c1, code.c2,
                          static_cast<uint16_t>(code.c4 | (code.c5 << 8)));
    button.eventCount = static_cast<uint16_t>(code.c6 | (code.c7 << 8));
  }

  // Read from the bytes the encoder writes, so that a profile read back
  // and written again keeps its response time and lift-off distance.
  out.buttonResponseTime = image[kResponseTime];
  out.liftOffDistance = image[kLiftOff] == 1 ? 1 : 0;

  LightingSettings& lighting = out.lighting;
  lighting.effect = settings::EffectFromDevice(image[kLightingEffect]);
  std::memcpy(lighting.colors, image.data() + kLightingColors, sizeof lighting.colors);
  lighting.effectValueA = image[kEffectValueA];
  lighting.effectValueB = image[kEffectValueB];
  lighting.effectValueC = image[kEffectValueC];
  lighting.effectOption = image[kEffectOption];
}

}  // namespace orvin::profile
