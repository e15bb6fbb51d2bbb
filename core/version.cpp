// SPDX-License-Identifier: MIT
#include "core/api_lock.h"
#include "orvin_dll.h"

ORVIN_API(int32_t) Get_dll_version(uint16_t* version) {
  CCriticalSectionAutoLock guard(&orvin::core::ApiLock());
  *version = ORVIN_DLL_VERSION;
  return RESULT_OK;
}
