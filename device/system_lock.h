// SPDX-License-Identifier: MIT
// The system's half of the shared lock (device/process_lock.h): one
// attempt at the lock of a device's places, as each system's code in
// platform/ builds it (flock on Linux, a named mutex on Windows, none in
// the page). It knows nothing of threads: ProcessLock calls it from one
// thread at a time, takes it only when no thread of this process holds
// it, and releases it from the thread that took it.
#pragma once

#include <memory>

#include "device/process_lock.h"

namespace orvin::device {

class SystemLock {
 public:
  virtual ~SystemLock() = default;
  // One attempt without waiting: false when another program holds it. A
  // lock that fails for any other reason (a file system without locks)
  // answers true: it keeps nothing apart but must not stop the command.
  virtual bool TryTake() = 0;
  virtual void Release() = 0;
};

// Opens what the places need. Null when there is nothing to lock or it
// cannot be opened: the lock is then taken at once, every time.
std::unique_ptr<SystemLock> OpenSystemLock(const SharedPlaces& places) noexcept;

}  // namespace orvin::device
