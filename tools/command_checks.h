// SPDX-License-Identifier: MIT
// Checks shared by orvinctl's commands: argument ranges before any device
// traffic, the mouse's presence, and the library's result turned into a
// message and exit code. One wording for each kind of failure:
//   "PROFILE must be 1 to 3 (got 4)"
//   "no mouse found (vendor 0x3F1C, product 0x2A17)"
//   "the mouse did not accept the report rate"
//   "the library refused the arguments of the report rate"
#pragma once

#include <cstdint>
#include <string>

#include "hosts/library.h"
#include "orvin_dll.h"
#include "tools/cli.h"

namespace orvin::tools {

[[noreturn]] inline void OutOfRange(const std::string& name, const std::string& allowed,
                                    const std::string& got) {
  throw CommandFailed{kExitUsage, name + " must be " + allowed + " (got " + got + ")"};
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
  uint16_t status = 0;
  if (orvin::host::Dll().Get_device_status(&status) != RESULT_OK) NoMouse();
  throw CommandFailed{kExitFailed, "the mouse did not accept " + what};
}

}  // namespace orvin::tools
