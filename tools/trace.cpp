// SPDX-License-Identifier: MIT
#include "tools/trace.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#if !defined(_WIN32)
#include <sys/utsname.h>
#endif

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

void TraceHeader(const char* orvinctl_version, int argc, char** argv) {
  uint16_t library = 0;
  orvin::host::Dll().Get_dll_version(&library);
  std::string system = "Windows";
#if !defined(_WIN32)
  struct utsname names {};
  if (uname(&names) == 0) {
    system = std::string(names.sysname) + " " + names.release + " " + names.machine;
  }
#endif
  std::string line;
  for (int i = 0; i < argc; ++i) {
    const std::string word = i == 0 ? "orvinctl" : argv[i];
    const bool plain = !word.empty() && word.find_first_of(" \t\n'\"\\$*?") == std::string::npos;
    line += (i == 0 ? "" : " ") + (plain ? word : "'" + word + "'");
  }
  std::lock_guard<std::mutex> lock(g_stderr_mutex);
  std::fprintf(stderr,
               "orvinctl: orvinctl %s, orvin_dll version %u\n"
               "orvinctl: library: %s (%s)\n"
               "orvinctl: system: %s\n"
               "orvinctl: command line: %s\n",
               orvinctl_version, static_cast<unsigned>(library), orvin::host::LoadedPath().c_str(),
               orvin::host::IsSimulated() ? "simulated mouse" : "device library", system.c_str(),
               line.c_str());
}

void StopTrace() { orvin::host::Dll().Set_log_callback(nullptr, ORVIN_LOG_OFF); }

}  // namespace orvin::tools
