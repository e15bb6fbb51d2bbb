// SPDX-License-Identifier: MIT
#include "core/api_lock.h"

#include "device/never_destroyed.h"

CMyCriticalSection::~CMyCriticalSection() = default;
CCriticalSectionAutoLock::~CCriticalSectionAutoLock() { lock_->Unlock(); }

namespace orvin::core {
namespace {
// Constructed by the library's static initialisation at load and never
// destroyed: an update or listener thread may still take it while the
// process's static destructors run. Nothing else happens at load: no
// device search, no thread.
orvin::NeverDestroyed<CMyCriticalSection> g_api_lock;
}  // namespace

CMyCriticalSection& ApiLock() { return g_api_lock.get(); }
}  // namespace orvin::core
