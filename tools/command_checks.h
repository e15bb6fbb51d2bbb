// Checks shared by orvinctl's profile and button commands: argument ranges
// before any device traffic, the mouse's presence, and the library's
// result turned into a message and exit code.
#pragma once

#include <cstdint>
#include <string>

#include "orvin_dll.h"
#include "tools/cli.h"

namespace orvin::tools {

inline void CheckRange(const char* what, long long value, long long min, long long max) {
  if (value < min || value > max) {
    throw CommandFailed{kExitUsage, std::string(what) + " must be " + std::to_string(min) +
                                        " to " + std::to_string(max) + ", not " +
                                        std::to_string(value)};
  }
}

inline void RequireMouse() {
  uint16_t status = 0;
  if (Get_device_status(&status) != RESULT_OK) {
    throw CommandFailed{kExitNoDevice,
                        NoMouseMessage("no mouse found (vendor 0x3F1C, product 0x2A17)")};
  }
}

inline void CheckResult(uint8_t result, const std::string& what) {
  if (result == RESULT_OK) return;
  if (result == RESULT_INVALID_ARGUMENT) {
    throw CommandFailed{kExitUsage, what + ": the library refused the arguments"};
  }
  throw CommandFailed{kExitFailed, what + ": the mouse did not accept it (result " +
                                       std::to_string(result) + ")"};
}

}  // namespace orvin::tools
