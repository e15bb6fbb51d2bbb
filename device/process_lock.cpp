// SPDX-License-Identifier: MIT
// The shared lock's part that every system has alike: a lock held by one
// thread of the process at a time, taken again by that thread (nested),
// over one attempt at the system's lock (device/system_lock.h).
#include "device/process_lock.h"

#include <mutex>
#include <thread>
#include <utility>

#include "device/system_lock.h"
#include "device/thread_annotations.h"

namespace orvin::device {

struct ProcessLock::System {
  Mutex mutex;
  bool opened ORVIN_GUARDED_BY(mutex) = false;
  std::unique_ptr<SystemLock> lock ORVIN_GUARDED_BY(mutex);
  int depth ORVIN_GUARDED_BY(mutex) = 0;
  std::thread::id holder ORVIN_GUARDED_BY(mutex);
};

ProcessLock::ProcessLock(SharedPlaces places)
    : places_(std::move(places)), system_(std::make_unique<System>()) {}

ProcessLock::~ProcessLock() {
  MutexLock lock(system_->mutex);
  // The holder releases before the lock closes: a named mutex belongs to
  // the thread that took it (closing a descriptor would drop a flock
  // anyway).
  if (system_->lock && system_->depth > 0 && system_->holder == std::this_thread::get_id()) {
    system_->lock->Release();
  }
  system_->lock.reset();
}

LockTry ProcessLock::TryLock() {
  System& s = *system_;
  MutexLock lock(s.mutex);
  const std::thread::id me = std::this_thread::get_id();
  if (s.depth > 0) {
    if (s.holder != me) return LockTry::kBusyHere;
    ++s.depth;
    return LockTry::kTaken;
  }
  if (!s.opened) {
    s.opened = true;
    s.lock = OpenSystemLock(places_);
  }
  if (s.lock && !s.lock->TryTake()) return LockTry::kBusy;
  s.depth = 1;
  s.holder = me;
  return LockTry::kTaken;
}

void ProcessLock::Unlock() {
  System& s = *system_;
  MutexLock lock(s.mutex);
  // Only the holder releases: a thread whose lock went with its handle
  // never frees the next holder's.
  if (s.depth == 0 || s.holder != std::this_thread::get_id()) return;
  if (--s.depth > 0) return;
  s.holder = std::thread::id();
  if (s.lock) s.lock->Release();
}

}  // namespace orvin::device
