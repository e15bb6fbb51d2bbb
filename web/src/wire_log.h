// SPDX-License-Identifier: MIT
// The simulated mouse's log as text, one line per transfer and one line
// of pauses: what the web suite compares between the native library and
// the page for the same calls.
#pragma once

#include <cstdint>
#include <string>

#include "sim/sim_mouse.h"

namespace orvin::web {

// "set <ms> <hex>" or "get <ms> <hex>" per transfer ("!<error>" after a
// failed one), then "sleeps <ms> <ms> ...". Times count from since_ms of
// virtual time.
std::string FormatWireLog(const sim::SimMouse& mouse, uint64_t since_ms);

}  // namespace orvin::web
