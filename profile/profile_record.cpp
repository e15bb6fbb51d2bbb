// SPDX-License-Identifier: MIT
#include "profile/profile_record.h"

namespace orvin::profile {

namespace {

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
constexpr uint8_t kDefaultActiveStage = 2;
constexpr int32_t kDefaultHostEffect = 1;
constexpr uint8_t kDefaultEffectValueA = 100;
constexpr uint8_t kDefaultEffectValueB = 60;
constexpr uint8_t kDefaultEffectValueC = 7;
// The stored lighting command raises option 0 to 1 for the default effect;
// the default image carries that 1 directly.
constexpr uint8_t kDefaultEffectOption = 1;

}  // namespace

void FillDefaultProfile(DeviceProfile& profile) {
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
  profile.lighting.effect = settings::EffectToDevice(kDefaultHostEffect);
  profile.lighting.effectOption = kDefaultEffectOption;
  profile.lighting.effectValueA = kDefaultEffectValueA;
  profile.lighting.effectValueB = kDefaultEffectValueB;
  profile.lighting.effectValueC = kDefaultEffectValueC;
  for (buttons::DeviceButton& entry : profile.buttons) {
    entry = buttons::DeviceButton{0, buttons::ButtonCode{buttons::action::kMouseButton, 1,
                                                         buttons::kDefaultTrailer, 0, 0, 0, 0}};
  }
}

void ConvertProfile(DeviceProfile& profile, MacroAreas& macroAreas, const ProfileData& source) {
  profile.profileId = source.profileId;
  profile.reportRate = source.reportRate;
  profile.buttonResponseTime = source.buttonResponseTime;
  profile.liftOffDistance = source.liftOffDistance;

  profile.stages.stageCount = source.stages.stageCount;
  profile.stages.activeStage = source.stages.activeStage;
  for (size_t n = 0; n < 6; ++n) {
    const DpiStage& from = source.stages.stage[n];
    DpiStage& to = profile.stages.stage[n];
    to.dpiX = from.dpiX;
    to.dpiY = from.dpiY;
    to.red = from.red;
    to.green = from.green;
    to.blue = from.blue;  // the reserved byte is not copied
  }

  settings::ConvertLighting(profile.lighting, source.lighting);

  for (size_t k = 0; k < kConvertedButtons; ++k) {
    MacroArea& area = macroAreas[k];
    area.fill(0);
    buttons::EncodeButton(source.buttons[k], profile.buttons[k], area.data());
  }
}

}  // namespace orvin::profile
