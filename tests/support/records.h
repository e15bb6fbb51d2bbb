// SPDX-License-Identifier: MIT
// Builders of the host records that the profile and forms tests fill in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvin_dll.h"

namespace orvin::test {

// One button's assignment with its type, function and value; every other
// field zero.
inline ButtonSetting Button(uint32_t number, int32_t type, uint8_t function, uint16_t value = 0) {
  ButtonSetting b{};
  b.buttonNumber = number;
  b.actionType = type;
  b.actionByte = function;
  b.actionValue = value;
  return b;
}

// One macro event; every other field zero.
inline MacroEvent Event(uint8_t kind, uint16_t key, uint8_t attribute = 0, uint32_t value = 0) {
  MacroEvent e{};
  e.eventKind = kind;
  e.keyCode = key;
  e.attribute = attribute;
  e.eventValue = value;
  return e;
}

// Where button k's seven bytes start in the mouse's profile image: buttons
// 1 to 9 from byte 55, the others from byte 300.
inline size_t ButtonPosition(int k) { return k <= 9 ? 55 + 7 * (k - 1) : 300 + 7 * (k - 10); }

}  // namespace orvin::test
