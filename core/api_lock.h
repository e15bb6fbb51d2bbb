// SPDX-License-Identifier: MIT
// The API lock: one process-wide recursive lock that serialises the locked
// device commands. It is recursive because the macro-block writer takes it
// again while the button and profile commands that call it hold it.
#pragma once

#include <mutex>

#include "device/thread_annotations.h"

class ORVIN_CAPABILITY("mutex") CMyCriticalSection {
 public:
  CMyCriticalSection() = default;
  CMyCriticalSection(const CMyCriticalSection&) = delete;
  CMyCriticalSection& operator=(const CMyCriticalSection&) = delete;
  virtual ~CMyCriticalSection();

  void Lock() ORVIN_ACQUIRE() { section_.lock(); }
  void Unlock() ORVIN_RELEASE() { section_.unlock(); }
  // Takes the lock only if no other thread holds it.
  bool TryLock() ORVIN_TRY_ACQUIRE(true) { return section_.try_lock(); }

 private:
  std::recursive_mutex section_;
};

// Scoped guard: takes the lock on construction, releases it on every way
// out of the scope, an exception included.
class ORVIN_SCOPED_CAPABILITY CCriticalSectionAutoLock {
 public:
  explicit CCriticalSectionAutoLock(CMyCriticalSection* lock) ORVIN_ACQUIRE(lock) : lock_(lock) {
    lock_->Lock();
  }
  CCriticalSectionAutoLock(const CCriticalSectionAutoLock&) = delete;
  CCriticalSectionAutoLock& operator=(const CCriticalSectionAutoLock&) = delete;
  virtual ~CCriticalSectionAutoLock() ORVIN_RELEASE();

 private:
  CMyCriticalSection* lock_;
};

namespace orvin::core {
// The process-wide instance, constructed by static initialisation when the
// library is loaded and never destroyed.
CMyCriticalSection& ApiLock();
}  // namespace orvin::core
