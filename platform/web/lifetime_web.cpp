// SPDX-License-Identifier: MIT
#include "device/lifetime.h"

namespace orvin::device {

// A WebAssembly module is never unloaded while its page lives.
bool KeepLibraryLoaded() { return true; }

}  // namespace orvin::device
