#include "buttons/button_codes.h"

#include "buttons/keycodes.h"
#include "buttons/macro_data.h"

namespace orvin::buttons {

namespace {

// A host number and the code byte the mouse uses for it. Each table serves
// both directions, so what the encoder writes the decoder reads back.
struct ByteRow {
  uint8_t host;
  uint8_t device;
};

// Macro modes (c2 of a macro button).
constexpr ByteRow kMacroModes[] = {{0, 0x01}, {1, 0xF1}, {2, 0xF2}};
// Mouse functions with device code 0x01 and 0x08 (c2).
constexpr ByteRow kMouseAltFunctions[] = {{17, 0x01}, {18, 0xFF}};
constexpr ByteRow kMouseModeFunctions[] = {{21, 0xF1}, {22, 0xF3}};
// Resolution functions with device code 0x09 (c2).
constexpr ByteRow kResolutionFunctions[] = {{0, 0xF0}, {1, 0xF2}, {3, 0xF1}, {4, 0xF3}};
// Mouse functions sent as one button bit in c2 with device code 0x00.
constexpr uint8_t kMouseButtonFunctions[] = {0x01, 0x02, 0x04, 0x08, 0x10};

// A function number and the HID consumer-page usage it sends (low byte in
// c2, high byte in c4).
struct UsageRow {
  uint8_t function;
  uint16_t usage;
};
constexpr UsageRow kApplicationFunctions[] = {
    {0, 0x018A},   // AL Email Reader
    {1, 0x0192},   // AL Calculator
    {2, 0x0194},   // AL Local Machine Browser
    {3, 0x0196},   // AL Internet Browser
    {4, 0x0223},   // AC Home
    {5, 0x0227},   // AC Refresh
    {7, 0x0226},   // AC Stop
    {8, 0x0224},   // AC Back
    {9, 0x0225},   // AC Forward
    {16, 0x0221},  // AC Search
};
constexpr UsageRow kMediaFunctions[] = {
    {1, 0x0183},  // AL Consumer Control Configuration
    {2, 0x00CD},  // Play/Pause
    {3, 0x00B5},  // Scan Next Track
    {4, 0x00B6},  // Scan Previous Track
    {5, 0x00B7},  // Stop
    {6, 0x00E2},  // Mute
    {7, 0x00E9},  // Volume Increment
    {8, 0x00EA},  // Volume Decrement
};

// Application function 17 goes out as a key assignment of the keyboard
// usage Home with key parameter 0.
constexpr uint16_t kHomeUsage = 0x4A;
// Resolution function 10 with a resolution of 0 sends this one.
constexpr uint16_t kDefaultResolution = 400;

// Preset code bytes: what every action without its own bytes sends.
constexpr uint8_t kPresetC2 = 0x01;
// A device code without a decoding rule reads back as this mouse function.
constexpr uint8_t kFallbackFunction = 1;

template <size_t N>
bool ToDevice(const ByteRow (&table)[N], uint8_t host, uint8_t& device) {
  for (const ByteRow& row : table) {
    if (row.host == host) {
      device = row.device;
      return true;
    }
  }
  return false;
}

template <size_t N>
bool UsageOf(const UsageRow (&table)[N], uint8_t function, uint16_t& usage) {
  for (const UsageRow& row : table) {
    if (row.function == function) {
      usage = row.usage;
      return true;
    }
  }
  return false;
}

void PutLowHigh(uint8_t& low, uint8_t& high, uint16_t value) {
  low = static_cast<uint8_t>(value & 0xFF);
  high = static_cast<uint8_t>(value >> 8);
}

void PutUsage(ButtonCode& code, uint16_t usage) {
  code.c2 = static_cast<uint8_t>(usage & 0xFF);
  code.c4 = static_cast<uint8_t>(usage >> 8);
}

void EncodeApplication(uint8_t function, ButtonCode& code) {
  uint16_t usage = 0;
  if (UsageOf(kApplicationFunctions, function, usage)) {
    code.c1 = action::kApplication;
    PutUsage(code, usage);
  } else if (function == kAppHomeKey) {
    code.c1 = action::kKey;
    code.c2 = 0;
    PutLowHigh(code.c4, code.c5, kHomeUsage);
  } else if (function == kAppRunProgram) {
    code.c1 = action::kRunProgram;
  } else if (function == kAppRunBrowser) {
    code.c1 = action::kRunBrowser;
  } else {
    code.c1 = action::kApplication;
  }
}

void EncodeMouse(uint8_t function, uint16_t value, ButtonCode& code) {
  for (uint8_t bit : kMouseButtonFunctions) {
    if (function == bit) {
      code.c1 = action::kMouseButton;
      code.c2 = bit;
      return;
    }
  }
  if (ToDevice(kMouseAltFunctions, function, code.c2)) {
    code.c1 = action::kMouseAlt;
  } else if (ToDevice(kMouseModeFunctions, function, code.c2)) {
    code.c1 = action::kMouseMode;
  } else if (function == kMousePlain) {
    code.c1 = action::kMousePlain;
  } else if (function == kMouseValue) {
    code.c1 = action::kMouseValue;
    code.c2 = static_cast<uint8_t>(value >> 8);
    code.c4 = static_cast<uint8_t>(value & 0xFF);
  }
  // Any other function number keeps the preset.
}

void EncodeResolution(uint8_t function, uint16_t value, ButtonCode& code) {
  if (function == kResolutionValue) {
    const uint16_t resolution = value != 0 ? value : kDefaultResolution;
    code.c1 = action::kResolutionSet;
    PutLowHigh(code.c4, code.c5, resolution);
    PutLowHigh(code.c6, code.c7, resolution);
    return;
  }
  code.c1 = action::kResolution;
  ToDevice(kResolutionFunctions, function, code.c2);  // otherwise the preset c2
}

void EncodeMedia(uint8_t function, ButtonCode& code) {
  code.c1 = action::kMedia;
  uint16_t usage = 0;
  if (UsageOf(kMediaFunctions, function, usage)) PutUsage(code, usage);
}

// How DecodeButton finds actionByte: a fixed function number, or c2
// through a table of the encoder's (c2 itself when it has no row), or the
// consumer usage through a usage table (c2 when it has none).
struct ByteSource {
  enum class Kind { kC2, kFixed, kBytes, kUsages } kind = Kind::kC2;
  uint8_t number = 0;
  const ByteRow* bytes = nullptr;
  const UsageRow* usages = nullptr;
  size_t rows = 0;

  uint8_t Of(uint8_t c2, uint16_t usage) const {
    switch (kind) {
      case Kind::kFixed: return number;
      case Kind::kBytes:
        for (size_t i = 0; i < rows; ++i) {
          if (bytes[i].device == c2) return bytes[i].host;
        }
        return c2;
      case Kind::kUsages:
        for (size_t i = 0; i < rows; ++i) {
          if (usages[i].usage == usage) return usages[i].function;
        }
        return c2;
      case Kind::kC2: break;
    }
    return c2;
  }
};
constexpr ByteSource C2() { return ByteSource{}; }
constexpr ByteSource Fixed(uint8_t number) {
  return ByteSource{ByteSource::Kind::kFixed, number, nullptr, nullptr, 0};
}
template <size_t N>
constexpr ByteSource Via(const ByteRow (&table)[N]) {
  return ByteSource{ByteSource::Kind::kBytes, 0, table, nullptr, N};
}
template <size_t N>
constexpr ByteSource Via(const UsageRow (&table)[N]) {
  return ByteSource{ByteSource::Kind::kUsages, 0, nullptr, table, N};
}

// What DecodeButton puts in actionValue.
enum class ValueSource {
  kZero,       // 0
  kParameter,  // the 16-bit parameter c4 | c5 as it stands
  kKey,        // the parameter as a HID usage, translated to a virtual key
  kHighInC2,   // c2 the high byte, c4 the low byte
};

uint16_t ValueOf(ValueSource source, uint8_t c2, uint16_t value) {
  switch (source) {
    case ValueSource::kParameter: return value;
    case ValueSource::kKey: return HidUsageToVk(value);
    case ValueSource::kHighInC2: return static_cast<uint16_t>((c2 << 8) | (value & 0xFF));
    case ValueSource::kZero: break;
  }
  return 0;
}

// One device code read back.
struct Decoding {
  uint8_t c1;
  int32_t actionType;
  ByteSource byte;
  ValueSource value;
};

// The decoder's table, the encoder's read backwards.
constexpr Decoding kDecodings[] = {
    {action::kMouseButton, type::kMouse, C2(), ValueSource::kZero},
    {action::kMouseAlt, type::kMouse, Via(kMouseAltFunctions), ValueSource::kZero},
    {action::kKey, type::kKey, C2(), ValueSource::kKey},
    {action::kMacro, type::kMacro, Via(kMacroModes), ValueSource::kParameter},
    {action::kMouseMode, type::kMouse, Via(kMouseModeFunctions), ValueSource::kZero},
    {action::kResolution, type::kResolution, Via(kResolutionFunctions), ValueSource::kZero},
    {action::kResolutionSet, type::kResolution, Fixed(kResolutionValue), ValueSource::kParameter},
    {action::kApplication, type::kApplication, Via(kApplicationFunctions), ValueSource::kZero},
    {action::kMedia, type::kMedia, Via(kMediaFunctions), ValueSource::kZero},
    {action::kPlain22, type::kPlain22, C2(), ValueSource::kZero},
    {action::kPlain23, type::kPlain23, C2(), ValueSource::kZero},
    {action::kRunProgram, type::kApplication, Fixed(kAppRunProgram), ValueSource::kZero},
    {action::kRunBrowser, type::kApplication, Fixed(kAppRunBrowser), ValueSource::kZero},
    {action::kMousePlain, type::kMouse, Fixed(kMousePlain), ValueSource::kZero},
    {action::kMouseValue, type::kMouse, Fixed(kMouseValue), ValueSource::kHighInC2},
    {action::kPlain11, type::kPlain11, C2(), ValueSource::kZero},
    {action::kPlain10, type::kPlain10, C2(), ValueSource::kZero},
};
// A device code without a row reads back as this mouse function.
constexpr Decoding kFallbackDecoding{0, type::kMouse, Fixed(kFallbackFunction), ValueSource::kZero};

// The button index is one byte.
constexpr uint32_t kMaxButtonIndex = 0xFF;

}  // namespace

void EncodeButton(const ButtonSetting& setting, DeviceButton& entry, uint8_t* macroData) {
  entry.index = static_cast<uint8_t>(setting.buttonNumber & 0xFF);
  ButtonCode& code = entry.code;
  code = ButtonCode{action::kMouseButton, kPresetC2, kEncodedTrailer, 0, 0, 0, 0};

  switch (setting.actionType) {
    case type::kPlain10: code.c1 = action::kPlain10; break;
    case type::kPlain11: code.c1 = action::kPlain11; break;
    case type::kKey:
      code.c1 = action::kKey;
      code.c2 = setting.actionByte;
      PutLowHigh(code.c4, code.c5, VkToHidUsage(setting.actionValue));
      break;
    case type::kMacro:
      code.c1 = action::kMacro;
      if (!ToDevice(kMacroModes, setting.actionByte, code.c2)) code.c2 = setting.actionByte;
      code.c4 = setting.macroParam;
      PutLowHigh(code.c6, code.c7, setting.eventCount);
      EncodeMacroData(setting, macroData);
      break;
    case type::kApplication: EncodeApplication(setting.actionByte, code); break;
    case type::kMouse: EncodeMouse(setting.actionByte, setting.actionValue, code); break;
    case type::kResolution: EncodeResolution(setting.actionByte, setting.actionValue, code); break;
    case type::kMedia: EncodeMedia(setting.actionByte, code); break;
    case type::kPlain22: code.c1 = action::kPlain22; break;
    case type::kPlain23: code.c1 = action::kPlain23; break;
    default: break;  // types 12 to 15 and every type outside 10 to 23: the preset
  }
}

void DecodeButton(ButtonSetting& setting, uint8_t c1, uint8_t c2, uint16_t value) {
  const Decoding* found = &kFallbackDecoding;
  for (const Decoding& row : kDecodings) {
    if (row.c1 == c1) {
      found = &row;
      break;
    }
  }
  // The consumer usage of an application or media code: c2 low, c4 high.
  const uint16_t usage = static_cast<uint16_t>(c2 | ((value & 0xFF) << 8));
  setting.actionType = found->actionType;
  setting.actionByte = found->byte.Of(c2, usage);
  setting.actionValue = ValueOf(found->value, c2, value);
}

bool ButtonFits(const ButtonSetting& setting) {
  return setting.buttonNumber <= kMaxButtonIndex &&
         (setting.actionType != type::kMacro || setting.eventCount <= kMaxMacroEvents);
}

}  // namespace orvin::buttons
