// SPDX-License-Identifier: MIT
// Checks shared by orvinctl's commands: argument ranges before any device
// traffic, the mouse's presence, and the library's result turned into a
// message and exit code. One wording for each kind of failure:
//   "PROFILE must be 1 to 3 (got 4)"
//   "no mouse found (vendor 0x3F1C, product 0x2A17)"
//   "the mouse did not accept the report rate"
//   "the library refused the arguments of the report rate"
//   "another program is using the mouse (orvin-config, pid 4242): gave up
//    on the report rate after waiting 10 s"
#pragma once

#include <cstdint>
#include <string>

#include "forms/values.h"
#include "hosts/library.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "tools/cli.h"
#include "tools/mouse_user.h"

namespace orvin::tools {

[[noreturn]] inline void OutOfRange(const std::string& name, const std::string& allowed,
                                    const std::string& got) {
  throw CommandFailed{kExitUsage, name + " must be " + allowed + " (got " + got + ")"};
}

// A value judged by one of the forms' checks (forms/values.h), so the
// command line and the files refuse it alike: "NAME must be ... (got ...)".
template <typename Check>
void Require(const std::string& name, int64_t value, Check check) {
  try {
    check(static_cast<long long>(value));
  } catch (const forms::ValueError& e) {
    throw CommandFailed{kExitUsage, name + " " + e.reason()};
  }
}

// Whether the mouse is present in its boot loader rather than in
// application mode (an interrupted firmware update).
inline bool InBootLoader() {
  uint16_t status = 0;
  if (orvin::host::Dll().Get_device_status(&status) == RESULT_OK) return false;
  return orvin::host::Dll().Open_q7bl_device() == 1;
}

inline void RequireRange(const std::string& name, int64_t value, int64_t lowest, int64_t highest) {
  if (value < lowest || value > highest) {
    OutOfRange(name, std::to_string(lowest) + " to " + std::to_string(highest),
               std::to_string(value));
  }
}

// No mouse to talk to: says so, or that this user may not open it.
[[noreturn]] inline void NoMouse() {
  throw CommandFailed{kExitNoDevice,
                      NoMouseMessage("no mouse found (vendor 0x3F1C, product 0x2A17)")};
}

inline void RequireMouse() {
  uint16_t status = 0;
  if (orvin::host::Dll().Get_device_status(&status) != RESULT_OK) NoMouse();
}

// A library result that is not 1 ends the command: the arguments refused,
// no mouse, or the mouse did not accept what.
inline void CheckResult(uint8_t result, const std::string& what) {
  if (result == RESULT_OK) return;
  if (result == RESULT_INVALID_ARGUMENT) {
    throw CommandFailed{kExitUsage, "the library refused the arguments of " + what};
  }
  if (orvin::host::Dll().Get_last_search_reason() == ORVIN_SEARCH_BUSY) {
    throw CommandFailed{kExitFailed, MouseInUseMessage(what)};
  }
  uint16_t status = 0;
  if (orvin::host::Dll().Get_device_status(&status) != RESULT_OK) NoMouse();
  throw CommandFailed{kExitFailed, "the mouse did not accept " + what};
}

}  // namespace orvin::tools
