// SPDX-License-Identifier: MIT
#include "tools/trace.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "hosts/library.h"
#include "orvin_diag.h"

namespace orvin::tools {
namespace {

using Clock = std::chrono::steady_clock;
// Set before the hook goes in, so the first traced line already has a valid start to subtract.
Clock::time_point g_start;
std::mutex g_stderr_mutex;  // lines from the library's threads stay whole

void ORVIN_CALL PrintLine(int32_t, const char* line) {
  // Read before the lock is taken, so waiting for another thread's line does not add to the time
  // shown.
  const double seconds = std::chrono::duration<double>(Clock::now() - g_start).count();
  std::lock_guard<std::mutex> lock(g_stderr_mutex);
  // Six decimals give microseconds: 12 ms prints as 0.012000, padded to ten columns.
  std::fprintf(stderr, "orvinctl: [%10.6f] %s\n", seconds, line);
}

}  // namespace

void StartTrace(int32_t level) {
  g_start = Clock::now();
  orvin::host::Dll().Set_log_callback(PrintLine, level);
}

void StopTrace() { orvin::host::Dll().Set_log_callback(nullptr, ORVIN_LOG_OFF); }

}  // namespace orvin::tools
