// SPDX-License-Identifier: MIT
#include "core/command_frame.h"
#include "orvin_dll.h"

// Needs no mouse and no lock: it answers at once, whatever command runs.
ORVIN_API(int32_t) Get_dll_version(uint16_t* version) {
  return orvin::core::NoThrow(int32_t{RESULT_FAILED}, [version] {
    *version = ORVIN_DLL_VERSION;
    return int32_t{RESULT_OK};
  });
}
