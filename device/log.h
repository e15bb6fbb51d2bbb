// SPDX-License-Identifier: MIT
// The library's trace: lines handed to the host's log hook
// (Set_log_callback in orvin_diag.h). With no hook set, a trace point costs
// one relaxed atomic load and formats nothing, so the points may sit in the
// transport's inner loops.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvin_diag.h"

namespace orvin::device {

namespace log_detail {
// The most detailed level the hook hears; ORVIN_LOG_OFF when there is none.
extern std::atomic<int32_t> g_level;
}  // namespace log_detail

// Whether a line of this level would reach a hook.
inline bool LogOn(int32_t level) {
  return log_detail::g_level.load(std::memory_order_relaxed) >= level;
}

// Hands one line to the hook, if one hears this level. Never throws.
void LogLine(int32_t level, const std::string& line) noexcept;

// printf-style, formatted only when LogOn(level).
void LogFormat(int32_t level, const char* format, ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// "a1 02 00 ..." for len bytes; trailing zero bytes are summarised
// ("... 1008 zero bytes") so a mostly empty 1041-byte report stays short.
std::string HexBytes(const uint8_t* bytes, size_t len);

}  // namespace orvin::device

// A trace point: the arguments are evaluated and formatted only when a
// hook hears the level.
#define ORVIN_LOG(level, ...)                         \
  do {                                                \
    if (::orvin::device::LogOn(level)) {              \
      ::orvin::device::LogFormat(level, __VA_ARGS__); \
    }                                                 \
  } while (0)
