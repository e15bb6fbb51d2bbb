// SPDX-License-Identifier: MIT
#include "settings/rate_code.h"

namespace orvin::settings {

// Turns 125, 250 and 500 into 1000 / rate; anything else, negatives included, gives 1.
uint8_t RateToCode(int32_t rate) {
  switch (rate) {
    case 125:
      return 8;
    case 250:
      return 4;
    case 500:
      return 2;
    default:
      return 1;
  }
}

}  // namespace orvin::settings
