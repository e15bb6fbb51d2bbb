// SPDX-License-Identifier: MIT
#include "core/api_lock.h"

CMyCriticalSection::~CMyCriticalSection() = default;
CCriticalSectionAutoLock::~CCriticalSectionAutoLock() { lock_->Unlock(); }

namespace orvin::core {
namespace {
// Constructed by the library's static initialisation at load, destroyed
// at unload. Nothing else happens at load: no device search, no thread.
CMyCriticalSection g_api_lock;
}  // namespace

CMyCriticalSection& ApiLock() { return g_api_lock; }
}  // namespace orvin::core
