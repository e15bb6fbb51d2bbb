// SPDX-License-Identifier: MIT
// -v/--verbose and --debug: the library's trace (its log hook,
// orvin_diag.h) on standard error, one line per event with the time since
// the command started, as a bug report wants it:
//   orvinctl: [   0.000] search for 3F1C:2A17: opened
//   orvinctl: [   0.012] sent a1 version query (64 bytes): a1 02 ...
#pragma once

#include <cstdint>

namespace orvin::tools {

// level: ORVIN_LOG_INFO (--verbose) or ORVIN_LOG_DEBUG (--debug, also
// every report written and read). Installs the hook on the loaded library.
void StartTrace(int32_t level);
// The lines a trace starts with, so that a trace attached to a bug report
// says what made it: orvinctl's and the library's versions, the library
// file and whether it is the simulated one, the system and its kernel, and
// the command line.
void TraceHeader(const char* orvinctl_version, int argc, char** argv);
// Removes the hook (before the library is closed).
void StopTrace();

}  // namespace orvin::tools
