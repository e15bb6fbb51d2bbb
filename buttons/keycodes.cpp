// SPDX-License-Identifier: MIT
#include "buttons/keycodes.h"

#include <array>
#include <cstddef>

namespace orvin::buttons {

namespace {

// One row maps `count` consecutive virtual-key codes to as many consecutive
// usages. A row that is not reversible is used only from key to usage.
struct KeyRow {
  uint16_t virtualKey;
  uint16_t usage;
  uint16_t count;
  bool reversible;
};

constexpr KeyRow kKeyRows[] = {
    {0x03, 0x48, 1, false},  // VK_CANCEL -> Pause; Pause reads back as VK_PAUSE
    {0x08, 0x2A, 1, true},   // VK_BACK
    {0x09, 0x2B, 1, true},   // VK_TAB
    {0x0D, 0x28, 1, true},   // VK_RETURN
    {0x13, 0x48, 1, true},   // VK_PAUSE
    {0x14, 0x39, 1, true},   // VK_CAPITAL
    {0x1B, 0x29, 1, true},   // VK_ESCAPE
    {0x20, 0x2C, 1, true},   // VK_SPACE
    {0x21, 0x4B, 1, true},   // VK_PRIOR
    {0x22, 0x4E, 1, true},   // VK_NEXT
    {0x23, 0x4D, 1, true},   // VK_END
    {0x24, 0x4A, 1, true},   // VK_HOME
    {0x25, 0x50, 1, true},   // VK_LEFT
    {0x26, 0x52, 1, true},   // VK_UP
    {0x27, 0x4F, 1, true},   // VK_RIGHT
    {0x28, 0x51, 1, true},   // VK_DOWN
    {0x2C, 0x46, 1, true},   // VK_SNAPSHOT
    {0x2D, 0x49, 1, true},   // VK_INSERT
    {0x2E, 0x4C, 1, true},   // VK_DELETE
    {0x30, 0x27, 1, true},   // digit 0 sits after 9 in usage order
    {0x31, 0x1E, 9, true},   // digits 1..9
    {0x41, 0x04, 26, true},  // letters A..Z
    {0x5B, 0xE3, 1, true},   // VK_LWIN
    {0x5C, 0xE7, 1, true},   // VK_RWIN
    {0x5D, 0x65, 1, true},   // VK_APPS
    {0x60, 0x62, 1, true},   // VK_NUMPAD0 sits after keypad 9 in usage order
    {0x61, 0x59, 9, true},   // VK_NUMPAD1..9
    {0x6A, 0x55, 1, true},   // VK_MULTIPLY
    {0x6B, 0x57, 1, true},   // VK_ADD
    {0x6D, 0x56, 1, true},   // VK_SUBTRACT
    {0x6E, 0x63, 1, true},   // VK_DECIMAL
    {0x6F, 0x54, 1, true},   // VK_DIVIDE
    {0x70, 0x3A, 12, true},  // VK_F1..F12
    {0x90, 0x53, 1, true},   // VK_NUMLOCK
    {0x91, 0x47, 1, true},   // VK_SCROLL
    {0xA0, 0xE1, 1, true},   // VK_LSHIFT
    {0xA1, 0xE5, 1, true},   // VK_RSHIFT
    {0xA2, 0xE0, 1, true},   // VK_LCONTROL
    {0xA3, 0xE4, 1, true},   // VK_RCONTROL
    {0xA4, 0xE2, 1, true},   // VK_LMENU
    {0xA5, 0xE6, 1, true},   // VK_RMENU
    {0xAE, 0x81, 1, true},   // VK_VOLUME_DOWN
    {0xAF, 0x80, 1, true},   // VK_VOLUME_UP
    {0xBA, 0x33, 1, true},   // VK_OEM_1
    {0xBB, 0x2E, 1, true},   // VK_OEM_PLUS
    {0xBC, 0x36, 1, true},   // VK_OEM_COMMA
    {0xBD, 0x2D, 1, true},   // VK_OEM_MINUS
    {0xBE, 0x37, 1, true},   // VK_OEM_PERIOD
    {0xBF, 0x38, 1, true},   // VK_OEM_2
    {0xC0, 0x35, 1, true},   // VK_OEM_3
    {0xDB, 0x2F, 1, true},   // VK_OEM_4
    {0xDC, 0x31, 1, true},   // VK_OEM_5
    {0xDD, 0x30, 1, true},   // VK_OEM_6
    {0xDE, 0x34, 1, true},   // VK_OEM_7
};

constexpr size_t kDirectCodes = 0x100;  // codes from here on have no row
using CodeMap = std::array<uint16_t, kDirectCodes>;

constexpr CodeMap IdentityMap() {
  CodeMap map{};
  for (size_t i = 0; i < kDirectCodes; ++i) map[i] = static_cast<uint16_t>(i);
  return map;
}

constexpr CodeMap BuildKeyToUsage() {
  CodeMap map = IdentityMap();
  for (const KeyRow& row : kKeyRows) {
    for (uint16_t i = 0; i < row.count; ++i) {
      map[row.virtualKey + i] = static_cast<uint16_t>(row.usage + i);
    }
  }
  return map;
}

constexpr CodeMap BuildUsageToKey() {
  CodeMap map = IdentityMap();
  for (const KeyRow& row : kKeyRows) {
    if (!row.reversible) continue;
    for (uint16_t i = 0; i < row.count; ++i) {
      map[row.usage + i] = static_cast<uint16_t>(row.virtualKey + i);
    }
  }
  return map;
}

// Compile-time checks of the table's shape: 106 keys in all, no key listed
// twice, and no usage claimed by two reversible rows (so the usage-to-key
// direction is well defined and exactly inverts the reversible rows).
constexpr bool KeyTableIsConsistent() {
  size_t pairs = 0;
  bool key_seen[kDirectCodes] = {};
  bool usage_seen[kDirectCodes] = {};
  for (const KeyRow& row : kKeyRows) {
    for (uint16_t i = 0; i < row.count; ++i) {
      const size_t key = row.virtualKey + i;
      const size_t usage = row.usage + i;
      if (key >= kDirectCodes || usage >= kDirectCodes || key_seen[key]) return false;
      key_seen[key] = true;
      if (row.reversible) {
        if (usage_seen[usage]) return false;
        usage_seen[usage] = true;
      }
      ++pairs;
    }
  }
  return pairs == 106;
}
static_assert(KeyTableIsConsistent(), "key table: 106 distinct keys, reversible usages unique");

constexpr CodeMap kKeyToUsage = BuildKeyToUsage();
constexpr CodeMap kUsageToKey = BuildUsageToKey();

}  // namespace

uint16_t VkToHidUsage(uint16_t virtualKey) {
  return virtualKey < kDirectCodes ? kKeyToUsage[virtualKey] : virtualKey;
}

uint16_t HidUsageToVk(uint16_t usage) { return usage < kDirectCodes ? kUsageToKey[usage] : usage; }

}  // namespace orvin::buttons
