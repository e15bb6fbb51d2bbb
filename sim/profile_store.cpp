#include "sim/profile_store.h"

#include "sim/sim_mouse.h"

namespace orvin::sim {

ProfileStore::ProfileStore(SimMouse& mouse) : mouse_(mouse) { (void)mouse_; }

void ProfileStore::Reset() {}

}  // namespace orvin::sim
