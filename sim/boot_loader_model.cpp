#include "sim/boot_loader_model.h"

#include "sim/sim_mouse.h"

namespace orvin::sim {

BootLoaderModel::BootLoaderModel(SimMouse& mouse) : mouse_(mouse) { (void)mouse_; }

void BootLoaderModel::Reset() {}

}  // namespace orvin::sim
