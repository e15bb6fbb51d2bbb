// SPDX-License-Identifier: MIT
#include "device/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "orvin_dll.h"

namespace orvin::device {
namespace log_detail {
std::atomic<int32_t> g_level{ORVIN_LOG_OFF};
}  // namespace log_detail

namespace {
// Read after the level: a hook is stored before the level that lets lines
// reach it, and the level is cleared before the hook is.
std::atomic<LogCallback> g_hook{nullptr};
}  // namespace

void LogLine(int32_t level, const std::string& line) noexcept {
  if (!LogOn(level)) return;
  const LogCallback hook = g_hook.load(std::memory_order_acquire);
  if (hook != nullptr) hook(level, line.c_str());
}

void LogFormat(int32_t level, const char* format, ...) noexcept {
  if (!LogOn(level)) return;
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  try {
    LogLine(level, std::string(buffer));
  } catch (...) {
    // A line that cannot be built is left out; the work goes on.
  }
}

std::string HexBytes(const uint8_t* bytes, size_t len) {
  size_t used = len;
  while (used > 0 && bytes[used - 1] == 0) --used;
  // Short runs of trailing zeros are printed as they are.
  if (len - used < 8) used = len;
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(used * 3 + 24);
  for (size_t i = 0; i < used; ++i) {
    if (i > 0) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  if (used < len) {
    text += (used > 0 ? " ... " : "... ") + std::to_string(len - used) + " zero bytes";
  }
  return text;
}

}  // namespace orvin::device

ORVIN_API(int32_t) Set_log_callback(LogCallback callback, int32_t level) {
  using orvin::device::g_hook;
  using orvin::device::log_detail::g_level;
  if (level < ORVIN_LOG_OFF || level > ORVIN_LOG_DEBUG) return RESULT_INVALID_ARGUMENT;
  if (callback == nullptr || level == ORVIN_LOG_OFF) {
    g_level.store(ORVIN_LOG_OFF, std::memory_order_release);
    g_hook.store(nullptr, std::memory_order_release);
    return RESULT_OK;
  }
  g_hook.store(callback, std::memory_order_release);
  g_level.store(level, std::memory_order_release);
  return RESULT_OK;
}
