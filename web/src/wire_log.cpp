// SPDX-License-Identifier: MIT
#include "web/src/wire_log.h"

#include <cstdio>

namespace orvin::web {

// Walks the mouse's transfers in stored order, then its pauses, appending both to one string, so
// equal logs give identical text.
std::string FormatWireLog(const sim::SimMouse& mouse, uint64_t since_ms) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const sim::Transfer& t : mouse.Transfers()) {
    out += t.kind == sim::Transfer::Kind::kSet ? "set " : "get ";
    out += std::to_string(t.time_ms - since_ms);
    out += ' ';
    for (uint8_t b : t.bytes) {
      // High nibble first, so 0x0a becomes "0a" and each byte takes two digits.
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    if (!t.ok) out += " !" + std::to_string(t.error);
    out += '\n';
  }
  out += "sleeps";
  for (uint32_t ms : mouse.Sleeps()) out += ' ' + std::to_string(ms);
  out += '\n';
  return out;
}

}  // namespace orvin::web
