// SPDX-License-Identifier: MIT
// Macro events in the mouse's form: the 7-byte DeviceMacroEvent record,
// the 512-byte macro data of a macro button, the 1024-byte MacroBlock that
// carries it, and the block's 16-bit sum. Pure conversions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/protocol.h"
#include "orvin_dll.h"

namespace orvin::buttons {

constexpr size_t kMacroDataSize = 512;
constexpr size_t kMaxMacroEvents = ORVIN_MAX_MACRO_EVENTS;  // 72

// One macro event as the mouse stores it, 7 bytes.
struct DeviceMacroEvent {
  uint8_t kind;       // 0: 0x10, 0x11, 0x01 (host kind 0x12) or 0x00 (any other host kind)
  uint8_t usage[2];   // 1: HID usage, low byte first
  uint8_t attribute;  // 3: carried unchanged
  uint8_t value[3];   // 4: low 24 bits of the event value, low byte first
};
static_assert(sizeof(DeviceMacroEvent) == 7, "DeviceMacroEvent is 7 bytes");
static_assert(offsetof(DeviceMacroEvent, usage) == 1, "usage at 1");
static_assert(offsetof(DeviceMacroEvent, attribute) == 3, "attribute at 3");
static_assert(offsetof(DeviceMacroEvent, value) == 4, "value at 4");
constexpr size_t kMacroRecordSize = sizeof(DeviceMacroEvent);

// The largest macro and its terminator fit the macro data.
static_assert((kMaxMacroEvents + 1) * kMacroRecordSize <= kMacroDataSize,
              "72 records and the terminator fit 512 bytes");

// A button's block on the mouse: macro data in its first 512 bytes (zeros
// after), or a launch target from byte 0.
using MacroBlock = std::array<uint8_t, protocol::kBlockSize>;
static_assert(kMacroDataSize <= protocol::kBlockSize, "macro data fits a block");

// The device form of one event: kind mapped, key translated to a usage
// (kind 0x10 with key code 8 keeps the 8), low 24 bits of the value.
DeviceMacroEvent ToDeviceMacroEvent(const MacroEvent& event);

// Writes the macro data of a macro button into macroData (kMacroDataSize
// bytes, cleared by the caller): eventCount records from byte 0, then a
// 7-byte zero terminator. An eventCount of 0 or above 72 writes only the
// terminator at byte 0.
void EncodeMacroData(const ButtonSetting& setting, uint8_t* macroData);

// Sum of the 1024 block bytes, kept to 16 bits.
uint16_t MacroBlockSum(const MacroBlock& block);

// Reads back the events of a macro button from its block: setting's
// eventCount events, but never more than the 72 a ButtonSetting holds.
// Writes eventKind (1 -> 0x12, 0x10 and 0x11 kept, anything else 0),
// keyCode (HidUsageToVk of the usage, for every kind), attribute and
// eventValue (24 bits, zero-extended) of each; the reserved bytes and the
// events after the last one decoded keep their contents. Returns the
// number of events written.
size_t DecodeMacroEvents(const MacroBlock& block, ButtonSetting& setting);

}  // namespace orvin::buttons
