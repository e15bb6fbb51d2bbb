// SPDX-License-Identifier: MIT
#include <dlfcn.h>

#include "core/lifetime.h"

namespace orvin::core {

bool KeepLibraryLoaded() {
  Dl_info info = {};
  if (dladdr(reinterpret_cast<void*>(&KeepLibraryLoaded), &info) == 0 ||
      info.dli_fname == nullptr) {
    return false;
  }
  // Opening an object that is loaded already with RTLD_NODELETE marks it
  // never to be unmapped; the handle taken for that is given back at once.
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (self == nullptr) return false;
  dlclose(self);
  return true;
}

}  // namespace orvin::core
