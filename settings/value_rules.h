// SPDX-License-Identifier: MIT
// The rules for the values the single-value and performance commands
// carry, written once for every command that sends them.
#pragma once

#include <cstdint>

#include "orvin_dll.h"

namespace orvin::settings {

// Report rate in hertz to the mouse's rate code (the report interval in
// milliseconds): 125 -> 8, 250 -> 4, 500 -> 2; every other value, 1000
// included, -> 1. The table is the public one of orvin_dll.h.
uint8_t RateToCode(int32_t rate);

// A button response time the mouse takes: even, 0 to 16. The whole value
// counts, so a time that would only fit after being cut is refused.
constexpr bool IsResponseTime(uint32_t time) {
  return time <= ORVIN_MAX_RESPONSE_TIME && time % 2 == 0;
}

}  // namespace orvin::settings
