// SPDX-License-Identifier: MIT
// The API lock: one process-wide recursive lock that serialises the locked
// device commands. It is recursive because the macro-block writer takes it
// again while the button and profile commands that call it hold it.
#pragma once

#include <mutex>

class CMyCriticalSection {
 public:
  CMyCriticalSection() = default;
  CMyCriticalSection(const CMyCriticalSection&) = delete;
  CMyCriticalSection& operator=(const CMyCriticalSection&) = delete;
  virtual ~CMyCriticalSection();

  void Lock() { section_.lock(); }
  void Unlock() { section_.unlock(); }
  // Takes the lock only if no other thread holds it.
  bool TryLock() { return section_.try_lock(); }

 private:
  std::recursive_mutex section_;
};

// Scoped guard: takes the lock on construction, releases it on every way
// out of the scope, an exception included.
class CCriticalSectionAutoLock {
 public:
  explicit CCriticalSectionAutoLock(CMyCriticalSection* lock) : lock_(lock) { lock_->Lock(); }
  CCriticalSectionAutoLock(const CCriticalSectionAutoLock&) = delete;
  CCriticalSectionAutoLock& operator=(const CCriticalSectionAutoLock&) = delete;
  virtual ~CCriticalSectionAutoLock();

 private:
  CMyCriticalSection* lock_;
};

namespace orvin::core {
// The process-wide instance, constructed by static initialisation when the
// library is loaded and destroyed when it is unloaded.
CMyCriticalSection& ApiLock();
}  // namespace orvin::core
