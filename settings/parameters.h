// SPDX-License-Identifier: MIT
// The version words the mouse reports, as the host is given them.
#pragma once

#include <cstdint>

namespace orvin::settings {

// The word's hexadecimal digits read as a decimal number, stopping at the
// first digit above 9: 0x0105 -> 105, 0x012A -> 12, 0x00AB -> 0.
uint16_t VersionToDecimal(uint16_t word);

}  // namespace orvin::settings
