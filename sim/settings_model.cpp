#include "sim/settings_model.h"

#include "sim/sim_mouse.h"

namespace orvin::sim {

SettingsModel::SettingsModel(SimMouse& mouse) : mouse_(mouse) { (void)mouse_; }

void SettingsModel::Reset() {}

}  // namespace orvin::sim
