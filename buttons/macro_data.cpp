// SPDX-License-Identifier: MIT
#include "buttons/macro_data.h"

#include <algorithm>
#include <cstring>

#include "buttons/keycodes.h"
#include "device/frames.h"

namespace orvin::buttons {

namespace {

// Host event kinds and the mouse's kind for each; read back, a device
// kind without a row becomes host kind 0, a host kind without one goes out
// as device kind 0.
struct KindRow {
  uint8_t host;
  uint8_t device;
};
constexpr KindRow kEventKinds[] = {{0x10, 0x10}, {0x11, 0x11}, {0x12, 0x01}};
constexpr uint8_t kOtherKind = 0x00;

// Kind 0x10 carries the key code 8 as it stands instead of translating it.
constexpr uint8_t kUntranslatedKind = 0x10;
constexpr uint16_t kUntranslatedKey = 8;

uint8_t DeviceKind(uint8_t hostKind) {
  for (const KindRow& row : kEventKinds) {
    if (row.host == hostKind) return row.device;
  }
  return kOtherKind;
}

uint8_t HostKind(uint8_t deviceKind) {
  for (const KindRow& row : kEventKinds) {
    if (row.device == deviceKind) return row.host;
  }
  return kOtherKind;
}

}  // namespace

namespace {

// Writes the device record of event at record, byte by byte.
void PutMacroRecord(uint8_t* record, const MacroEvent& event) {
  record[offsetof(DeviceMacroEvent, kind)] = DeviceKind(event.eventKind);
  const uint16_t usage = (event.eventKind == kUntranslatedKind && event.keyCode == kUntranslatedKey)
                             ? kUntranslatedKey
                             : VkToHidUsage(event.keyCode);
  device::PutLe16(record + offsetof(DeviceMacroEvent, usage), usage);
  record[offsetof(DeviceMacroEvent, attribute)] = event.attribute;
  uint8_t* value = record + offsetof(DeviceMacroEvent, value);
  value[0] = static_cast<uint8_t>(event.eventValue);
  value[1] = static_cast<uint8_t>(event.eventValue >> 8);
  value[2] = static_cast<uint8_t>(event.eventValue >> 16);
}

}  // namespace

DeviceMacroEvent ToDeviceMacroEvent(const MacroEvent& event) {
  DeviceMacroEvent record;
  PutMacroRecord(reinterpret_cast<uint8_t*>(&record), event);
  return record;
}

void EncodeMacroData(const ButtonSetting& setting, uint8_t* macroData) {
  const size_t count = setting.eventCount <= kMaxMacroEvents ? setting.eventCount : 0;
  for (size_t i = 0; i < count; ++i) {
    PutMacroRecord(macroData + i * kMacroRecordSize, setting.events[i]);
  }
  std::memset(macroData + count * kMacroRecordSize, 0, kMacroRecordSize);
}

uint16_t MacroBlockSum(const MacroBlock& block) {
  uint32_t sum = 0;
  for (uint8_t byte : block) sum += byte;
  return static_cast<uint16_t>(sum);
}

size_t DecodeMacroEvents(const MacroBlock& block, ButtonSetting& setting) {
  static_assert(kMaxMacroEvents * kMacroRecordSize <= protocol::kBlockSize,
                "72 records lie inside the block");
  const size_t count = std::min<size_t>(setting.eventCount, kMaxMacroEvents);
  for (size_t i = 0; i < count; ++i) {
    DeviceMacroEvent record;
    std::memcpy(&record, block.data() + i * kMacroRecordSize, kMacroRecordSize);
    MacroEvent& event = setting.events[i];
    event.eventKind = HostKind(record.kind);
    event.keyCode = HidUsageToVk(device::GetLe16(record.usage));
    event.attribute = record.attribute;
    event.eventValue = static_cast<uint32_t>(record.value[0]) |
                       (static_cast<uint32_t>(record.value[1]) << 8) |
                       (static_cast<uint32_t>(record.value[2]) << 16);
  }
  return count;
}

}  // namespace orvin::buttons
