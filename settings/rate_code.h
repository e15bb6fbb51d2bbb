// SPDX-License-Identifier: MIT
// Report rate in hertz to the mouse's rate code (the report interval in
// milliseconds).
#pragma once

#include <cstdint>

namespace orvin::settings {

// 125 -> 8, 250 -> 4, 500 -> 2; every other value, 1000 included, -> 1.
uint8_t RateToCode(int32_t rate);

}  // namespace orvin::settings
