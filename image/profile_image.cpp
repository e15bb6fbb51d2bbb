// SPDX-License-Identifier: MIT
#include "image/profile_image.h"

#include <cstddef>
#include <cstring>

#include "device/frames.h"
#include "settings/lighting_codec.h"
#include "settings/stage_colour.h"
#include "settings/value_rules.h"

namespace orvin::image {

namespace {

using device::GetLe16;
using device::PutLe16;

// Translates one mouse profile between records and the fixed byte layout of its image. The encoder
// and the decoder share the offsets and record tables below, so changing one moves both directions
// together. FillDefaultProfile builds a DeviceProfile and EncodeProfileImage turns such a record
// into bytes; DecodeProfileImage fills the host's ProfileData instead, converting the effect
// number and handing each button code to the caller's decoder. Nothing here exchanges data with
// the mouse or keeps state between calls.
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

// Colour record of each stage; resolution record: 0, then dpiX and dpiY
// little-endian.
constexpr size_t kColourRecord[6] = {15, 20, 25, 201, 206, 211};
// Each record takes 5 bytes, so stages 1 to 3 fill offsets 35 to 49 and stages 4 to 6 fill 240 to
// 254.
constexpr size_t kResolutionRecord[6] = {35, 40, 45, 240, 245, 250};

// Button codes of buttons 1 to 9 and of buttons 10 to 18.
constexpr size_t kFirstButtons = 55;
constexpr size_t kLastButtons = 300;
constexpr size_t kButtonsPerRun = 9;

// The buttons lie in two runs with other fields between them: k = 8 gives 55 + 7 * 8 = 111, while
// k = 9 jumps to 300.
constexpr size_t ButtonOffset(size_t k) {  // k = 0 .. 17
  return k < kButtonsPerRun ? kFirstButtons + kWireCodeSize * k
                            : kLastButtons + kWireCodeSize * (k - kButtonsPerRun);
}
static_assert(ButtonOffset(8) + kWireCodeSize == 118, "buttons 1..9 end at 117");
static_assert(ButtonOffset(17) + kWireCodeSize == 363, "buttons 10..18 end at 362");

// A byte other than 2 or 3 reads as profile 1, so 0 or 255 still yields an ID within 1 to 3.
constexpr uint32_t DecodeProfileId(uint8_t byte) { return byte == 2 || byte == 3 ? byte : 1; }

// The default profile.
struct DefaultStage {
  uint16_t dpi;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
// Stage 2's second colour byte has no default of its own: it is 0.
constexpr DefaultStage kDefaultStages[6] = {
    {400, 255, 255, 0}, {800, 0, 0, 0},       {1600, 255, 0, 0},
    {3200, 0, 255, 0},  {5000, 160, 32, 240}, {10000, 0, 255, 255},
};

constexpr uint32_t kDefaultProfileId = 1;
constexpr int32_t kDefaultReportRate = 1000;
constexpr uint8_t kDefaultResponseTime = 10;
constexpr uint8_t kDefaultStageCount = 6;
// Stage numbers count from 1, so this selects kDefaultStages[1], the 800 dpi stage.
constexpr uint8_t kDefaultActiveStage = 2;
constexpr int32_t kDefaultHostEffect = 1;
constexpr uint8_t kDefaultEffectValueA = 100;
constexpr uint8_t kDefaultEffectValueB = 60;
constexpr uint8_t kDefaultEffectValueC = 7;
// The stored lighting command raises option 0 to 1 for the default effect;
// the default image carries that 1 directly.
constexpr uint8_t kDefaultEffectOption = 1;

}  // namespace

bool CouldBeProfileImage(const ProfileImage& image) {
  for (size_t n = 0; n < 6; ++n) {
    const uint8_t* colour = image.data() + kColourRecord[n];
    if (colour[3] != settings::kColourRecordMark || colour[4] != n + 1) return false;
  }
  return true;
}

void FillDefaultProfile(DeviceProfile& profile) {
  // Clears the record first, so that fields not assigned below, such as each stage's reserved
  // byte, do not keep old contents.
  profile = DeviceProfile{};
  profile.profileId = kDefaultProfileId;
  profile.reportRate = kDefaultReportRate;
  profile.buttonResponseTime = kDefaultResponseTime;
  profile.liftOffDistance = 0;
  profile.stages.stageCount = kDefaultStageCount;
  profile.stages.activeStage = kDefaultActiveStage;
  for (size_t n = 0; n < 6; ++n) {
    DpiStage& stage = profile.stages.stage[n];
    stage.dpiX = kDefaultStages[n].dpi;
    stage.dpiY = kDefaultStages[n].dpi;
    stage.red = kDefaultStages[n].red;
    stage.green = kDefaultStages[n].green;
    stage.blue = kDefaultStages[n].blue;
  }
  // The record holds the mouse's effect number, and the encoder stores it unconverted, so the host
  // number must be converted here.
  profile.lighting.effect = settings::EffectToDevice(kDefaultHostEffect);
  profile.lighting.effectOption = kDefaultEffectOption;
  profile.lighting.effectValueA = kDefaultEffectValueA;
  profile.lighting.effectValueB = kDefaultEffectValueB;
  profile.lighting.effectValueC = kDefaultEffectValueC;
  // The shared index 0 does no harm to the image: the encoder places a code by its array position
  // and does not read index.
  for (DeviceButton& entry : profile.buttons) entry = DeviceButton{0, kDefaultButtonCode};
}

void EncodeProfileImage(const DeviceProfile& profile, ProfileImage& image) {
  // Must come before the field writes: it zeroes the gaps and the leading byte of each resolution
  // record, which nothing below sets.
  image.fill(0);
  image[kProfileId] = static_cast<uint8_t>(profile.profileId & 0xFF);
  image[kRateCode] = settings::RateToCode(profile.reportRate);

  for (size_t n = 0; n < 6; ++n) {
    const DpiStage& stage = profile.stages.stage[n];
    settings::PutColourRecord(image.data() + kColourRecord[n], stage, n + 1);
    uint8_t* resolution = image.data() + kResolutionRecord[n];
    // For 1600 dpi (0x0640) in stage 3, offset 46 gets 0x40 and offset 47 gets 0x06.
    PutLe16(resolution + 1, stage.dpiX);
    PutLe16(resolution + 3, stage.dpiY);
  }
  image[kActiveStage] = profile.stages.activeStage;
  image[kStageCount] = profile.stages.stageCount;

  image[kLiftOff] = static_cast<uint8_t>(profile.liftOffDistance & 0xFF);
  image[kResponseTime] = profile.buttonResponseTime;

  for (size_t k = 0; k < profile.buttons.size(); ++k) {
    PutButtonCode(image.data() + ButtonOffset(k), profile.buttons[k].code);
  }

  const settings::DeviceLighting& lighting = profile.lighting;
  image[kLightingEffect] = static_cast<uint8_t>(lighting.effect & 0xFF);
  std::memcpy(image.data() + kLightingColors, lighting.colors, sizeof lighting.colors);
  image[kEffectValueA] = lighting.effectValueA;
  image[kEffectValueB] = lighting.effectValueB;
  image[kEffectValueC] = lighting.effectValueC;
  image[kEffectOption] = lighting.effectOption;
}

void DecodeProfileImage(const ProfileImage& image, ProfileData& out, ButtonDecoder decode) {
  out.profileId = DecodeProfileId(image[kProfileId]);
  // A 500 Hz profile reads back as 2. Convert it with ORVIN_CODE_TO_RATE before writing the
  // profile again, because 2 taken as a rate maps to code 1, which is 1000 Hz.
  out.reportRate = image[kRateCode];  // the rate code itself, not a frequency

  for (size_t n = 0; n < 6; ++n) {
    DpiStage& stage = out.stages.stage[n];
    const uint8_t* colour = image.data() + kColourRecord[n];
    stage.red = colour[0];
    stage.green = colour[1];
    stage.blue = colour[2];
    const uint8_t* resolution = image.data() + kResolutionRecord[n];
    stage.dpiX = GetLe16(resolution + 1);
    stage.dpiY = GetLe16(resolution + 3);
  }
  out.stages.activeStage = image[kActiveStage];
  out.stages.stageCount = image[kStageCount];

  for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
    const ButtonCode code = GetButtonCode(image.data() + ButtonOffset(k));
    ButtonSetting& button = out.buttons[k];
    button.buttonNumber = static_cast<uint32_t>(k + 1);
    // Runs after buttonNumber is set and before eventCount, so an eventCount stored by decode is
    // replaced by c6 and c7: 0x40 and 0x06 give 1600.
    decode(button, code);
    button.eventCount = static_cast<uint16_t>(code.c6 | (code.c7 << 8));
  }

  // Read from the bytes the encoder writes, so that a profile read back
  // and written again keeps its response time and lift-off distance.
  out.buttonResponseTime = image[kResponseTime];
  // Only a stored 1 reads as 1; another value, such as 2, reads as 0.
  out.liftOffDistance = image[kLiftOff] == 1 ? 1 : 0;

  LightingSettings& lighting = out.lighting;
  lighting.effect = settings::EffectFromDevice(image[kLightingEffect]);
  // The destination's size sets the length: 39 bytes, from offsets 132 to 170.
  std::memcpy(lighting.colors, image.data() + kLightingColors, sizeof lighting.colors);
  lighting.effectValueA = image[kEffectValueA];
  lighting.effectValueB = image[kEffectValueB];
  lighting.effectValueC = image[kEffectValueC];
  lighting.effectOption = image[kEffectOption];
}

}  // namespace orvin::image
