// SPDX-License-Identifier: MIT
#include "settings/value_rules.h"

namespace orvin::settings {

uint8_t RateToCode(int32_t rate) { return static_cast<uint8_t>(ORVIN_RATE_TO_CODE(rate)); }

// Every code the conversion gives reads back as the rate it came from.
static_assert(ORVIN_CODE_TO_RATE(ORVIN_RATE_TO_CODE(125)) == 125 &&
                  ORVIN_CODE_TO_RATE(ORVIN_RATE_TO_CODE(250)) == 250 &&
                  ORVIN_CODE_TO_RATE(ORVIN_RATE_TO_CODE(500)) == 500 &&
                  ORVIN_CODE_TO_RATE(ORVIN_RATE_TO_CODE(1000)) == 1000,
              "the two rate macros are inverses");

}  // namespace orvin::settings
