// SPDX-License-Identifier: MIT
// The web page shares nothing with other programs: a browser tab has no
// lock another program honours, so the lock keeps only the page's own
// threads apart and there is no change stamp.
#include <mutex>
#include <thread>

#include "device/process_lock.h"
#include "device/thread_annotations.h"

namespace orvin::device {

std::string RuntimeFolder() { return std::string(); }

SharedPlaces PlacesFor(const std::string&) { return SharedPlaces(); }

struct ProcessLock::System {
  Mutex mutex;
  int depth ORVIN_GUARDED_BY(mutex) = 0;
  std::thread::id holder ORVIN_GUARDED_BY(mutex);
};

ProcessLock::ProcessLock(SharedPlaces places)
    : places_(std::move(places)), system_(std::make_unique<System>()) {}

ProcessLock::~ProcessLock() = default;

LockTry ProcessLock::TryLock() {
  MutexLock lock(system_->mutex);
  if (system_->depth > 0 && system_->holder != std::this_thread::get_id()) {
    return LockTry::kBusyHere;
  }
  ++system_->depth;
  system_->holder = std::this_thread::get_id();
  return LockTry::kTaken;
}

void ProcessLock::Unlock() {
  MutexLock lock(system_->mutex);
  if (system_->depth == 0 || system_->holder != std::this_thread::get_id()) return;
  --system_->depth;
}

int32_t ProcessLock::HolderPid() const { return 0; }

bool WriteChangeStamp(const SharedPlaces&) { return false; }

}  // namespace orvin::device
