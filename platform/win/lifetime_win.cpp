// SPDX-License-Identifier: MIT
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "core/lifetime.h"

namespace orvin::core {

bool KeepLibraryLoaded() {
  // The module that holds this function, pinned: FreeLibrary no longer
  // unloads it, whatever its reference count.
  HMODULE self = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&KeepLibraryLoaded), &self) != 0;
}

}  // namespace orvin::core
