// SPDX-License-Identifier: MIT
// One button's assignment in the mouse's form (the seven code bytes c1 to
// c7), and the two conversions between it and the host's ButtonSetting.
// Pure conversions: no device traffic, no lock, no state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvin_dll.h"

namespace orvin::buttons {

// Host action types (ButtonSetting::actionType).
namespace type {
constexpr int32_t kPlain10 = 10;  // no parameter
constexpr int32_t kPlain11 = 11;  // no parameter
constexpr int32_t kKey = 16;
constexpr int32_t kMacro = 17;
constexpr int32_t kApplication = 18;
constexpr int32_t kMouse = 19;
constexpr int32_t kResolution = 20;
constexpr int32_t kMedia = 21;
constexpr int32_t kPlain22 = 22;  // no parameter
constexpr int32_t kPlain23 = 23;  // no parameter
}  // namespace type

// Function numbers (ButtonSetting::actionByte) that other parts name.
constexpr uint8_t kAppHomeKey = 17;       // application function sent as the Home key
constexpr uint8_t kAppRunProgram = 35;    // application function: run program
constexpr uint8_t kAppRunBrowser = 36;    // application function: run browser
constexpr uint8_t kMouseValue19 = 19;     // mouse function without parameter (code 0x25)
constexpr uint8_t kMouseValue20 = 20;     // mouse function carrying actionValue (code 0x26)
constexpr uint8_t kResolutionValue = 10;  // resolution function carrying a resolution

// Device action codes (c1). Their meaning beyond these names is the mouse's.
namespace action {
constexpr uint8_t kMouseButton = 0x00;    // c2: one button bit; also the preset
constexpr uint8_t kMouseAlt = 0x01;       // mouse functions 17 and 18
constexpr uint8_t kKey = 0x02;            // c2 key parameter, c4 c5 usage
constexpr uint8_t kMacro = 0x03;          // c2 mode, c4 c5 parameter, c6 c7 event count
constexpr uint8_t kMouseMode = 0x08;      // mouse functions 21 and 22
constexpr uint8_t kResolution = 0x09;     // resolution functions by c2
constexpr uint8_t kResolutionSet = 0x0C;  // resolution in c4 c5 and c6 c7
constexpr uint8_t kApplication = 0x18;    // consumer usage c2 | c4 << 8
constexpr uint8_t kMedia = 0x20;          // consumer usage c2 | c4 << 8
constexpr uint8_t kPlain22 = 0x21;
constexpr uint8_t kPlain23 = 0x22;
constexpr uint8_t kRunProgram = 0x23;
constexpr uint8_t kRunBrowser = 0x24;
constexpr uint8_t kMouse19 = 0x25;
constexpr uint8_t kMouse20 = 0x26;  // actionValue high byte in c2, low byte in c4
constexpr uint8_t kPlain11 = 0x30;
constexpr uint8_t kPlain10 = 0xFF;
}  // namespace action

// Trailer byte c3: what EncodeButton writes, and what a default entry holds.
constexpr uint8_t kEncodedTrailer = 0x0F;
constexpr uint8_t kDefaultTrailer = 0x08;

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

// On the wire a button code takes 7 bytes in the order c1 c2 c4 c5 c6 c7 c3
// (profile image and one-button command).
constexpr size_t kWireCodeSize = 7;
void PutButtonCode(uint8_t* wire, const ButtonCode& code);
ButtonCode GetButtonCode(const uint8_t* wire);

// Writes all eight bytes of entry from setting. For a macro button (type
// 17) it also writes the macro data into macroData (512 bytes, cleared by
// the caller); for every other type macroData is not touched.
void EncodeButton(const ButtonSetting& setting, DeviceButton& entry, uint8_t* macroData);

// Sets actionType, actionByte and actionValue of setting from a device
// code; value is c4 | c5 << 8. Writes nothing else.
void DecodeButton(ButtonSetting& setting, uint8_t c1, uint8_t c2, uint16_t value);

}  // namespace orvin::buttons
