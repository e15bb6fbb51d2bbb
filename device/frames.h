// Little-endian field helpers and the two report frames. Frames are built
// cleared to zero with the report ID in byte 0; every byte a command does
// not name stays 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/protocol.h"

namespace orvin::device {

inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

using CommandReport = std::array<uint8_t, protocol::kCommandReportSize>;
using DataReport = std::array<uint8_t, protocol::kDataReportSize>;

// A cleared command report: byte 0 = 0xA1, byte 1 = code (0 for an
// acknowledgement buffer).
inline CommandReport MakeCommandReport(uint8_t code = 0) {
  CommandReport r{};
  r[0] = protocol::kCommandReportId;
  r[protocol::kCodeOffset] = code;
  return r;
}
// A cleared data report: byte 0 = 0xA0, byte 1 = code (0 for a read buffer).
inline DataReport MakeDataReport(uint8_t code = 0) {
  DataReport r{};
  r[0] = protocol::kDataReportId;
  r[protocol::kCodeOffset] = code;
  return r;
}

}  // namespace orvin::device
