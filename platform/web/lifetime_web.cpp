// SPDX-License-Identifier: MIT
#include "core/lifetime.h"

namespace orvin::core {

// A WebAssembly module is never unloaded while its page lives.
bool KeepLibraryLoaded() { return true; }

}  // namespace orvin::core
