// SPDX-License-Identifier: MIT
#include "profile/profile_record.h"

namespace orvin::profile {

// Lays a host profile over one the caller has already default-filled, so whatever is not assigned
// here keeps its default; macroAreas[k] ends up belonging to buttons[k].
void ConvertProfile(DeviceProfile& profile, MacroAreas& macroAreas, const ProfileData& source) {
  profile.profileId = source.profileId;
  profile.reportRate = source.reportRate;
  profile.buttonResponseTime = source.buttonResponseTime;
  profile.liftOffDistance = source.liftOffDistance;

  profile.stages.stageCount = source.stages.stageCount;
  profile.stages.activeStage = source.stages.activeStage;
  // All six stages are copied, even those beyond stageCount.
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
    // Cleared before encoding, so a reused area keeps no bytes of an earlier macro behind a
    // shorter one.
    area.fill(0);
    buttons::EncodeButton(source.buttons[k], profile.buttons[k], area.data());
  }
}

}  // namespace orvin::profile
