// SPDX-License-Identifier: MIT
// Every orvinctl the suite starts, and every simulated library it loads,
// gets a mouse fresh from the factory: ORVIN_SIM_STATE set but empty keeps
// no state, so no run sees another's settings and none writes into the
// user's state folder. A test that keeps state names its own file.
#include <cstdlib>

namespace {

#ifndef _WIN32
[[maybe_unused]] const bool g_fresh = [] { return setenv("ORVIN_SIM_STATE", "", 1) == 0; }();
#endif

}  // namespace
