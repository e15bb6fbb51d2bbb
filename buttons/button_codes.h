// One button's assignment in the mouse's form (the seven code bytes c1 to
// c7), and the two conversions between it and the host's ButtonSetting.
// Pure conversions: no device traffic, no lock, no state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/button_code.h"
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
constexpr uint8_t kAppHomeKey = 17;                    // application function sent as the Home key
constexpr uint8_t kAppRunProgram = 35;                 // application function: run program
constexpr uint8_t kAppRunBrowser = 36;                 // application function: run browser
constexpr uint8_t kMousePlain = MOUSE_PLAIN_FUNCTION;  // mouse function without parameter
constexpr uint8_t kMouseValue = MOUSE_VALUE_FUNCTION;  // mouse function carrying actionValue
constexpr uint8_t kResolutionValue = DPI_SET;          // resolution function carrying a resolution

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
constexpr uint8_t kMousePlain = 0x25;  // mouse function MOUSE_PLAIN_FUNCTION
constexpr uint8_t kMouseValue = 0x26;  // actionValue high byte in c2, low byte in c4
constexpr uint8_t kPlain11 = 0x30;
constexpr uint8_t kPlain10 = 0xFF;
}  // namespace action

// Trailer byte c3 that EncodeButton writes (a default entry holds 8).
constexpr uint8_t kEncodedTrailer = 0x0F;

// The code bytes, the entry and their wire order are the image room's.
using image::ButtonCode;
using image::DeviceButton;
using image::GetButtonCode;
using image::kWireCodeSize;
using image::PutButtonCode;

// Writes all eight bytes of entry from setting. For a macro button (type
// 17) it also writes the macro data into macroData (512 bytes, cleared by
// the caller); for every other type macroData is not touched.
void EncodeButton(const ButtonSetting& setting, DeviceButton& entry, uint8_t* macroData);

// Sets actionType, actionByte and actionValue of setting from a device
// code; value is c4 | c5 << 8. Writes nothing else.
void DecodeButton(ButtonSetting& setting, uint8_t c1, uint8_t c2, uint16_t value);

// Whether a write can carry setting as it is: its buttonNumber fits the
// index byte, and a macro's eventCount is within the 72 events of its
// list (a larger count would go out in the code with no events behind it).
bool ButtonFits(const ButtonSetting& setting);

}  // namespace orvin::buttons
