// SPDX-License-Identifier: MIT
// One button's code in the mouse's form: the seven code bytes c1 to c7,
// the entry the library keeps for a button, and the wire order in which
// the profile image and the one-button command carry the bytes. Only the
// layout lives here; what the bytes mean is the button codec's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvin::image {

// The seven code bytes of one button, in their own order.
struct ButtonCode {
  uint8_t c1;  // device action code
  uint8_t c2;  // first parameter byte
  uint8_t c3;  // trailer byte
  uint8_t c4;  // 16-bit parameter, low byte
  uint8_t c5;  //   high byte
  uint8_t c6;  // second 16-bit parameter, low byte
  uint8_t c7;  //   high byte
};
static_assert(sizeof(ButtonCode) == 7, "ButtonCode is 7 bytes");

// A button as the library keeps it: the button index, then c1 to c7.
struct DeviceButton {
  uint8_t index;  // low byte of buttonNumber
  ButtonCode code;
};
static_assert(sizeof(DeviceButton) == 8, "DeviceButton is 8 bytes");
static_assert(offsetof(DeviceButton, code) == 1, "code bytes from 1");

// The mouse's default assignment of a button in the default profile: mouse
// code 0x00 with the first button bit, trailer 8.
constexpr ButtonCode kDefaultButtonCode{0x00, 0x01, 0x08, 0, 0, 0, 0};

// On the wire a button code takes 7 bytes in the order c1 c2 c4 c5 c6 c7 c3.
constexpr size_t kWireCodeSize = 7;

inline void PutButtonCode(uint8_t* wire, const ButtonCode& code) {
  wire[0] = code.c1;
  wire[1] = code.c2;
  wire[2] = code.c4;
  wire[3] = code.c5;
  wire[4] = code.c6;
  wire[5] = code.c7;
  wire[6] = code.c3;
}

inline ButtonCode GetButtonCode(const uint8_t* wire) {
  return ButtonCode{wire[0], wire[1], wire[6], wire[2], wire[3], wire[4], wire[5]};
}

}  // namespace orvin::image
