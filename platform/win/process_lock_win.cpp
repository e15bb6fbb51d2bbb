// SPDX-License-Identifier: MIT
// The shared lock on Windows: a named mutex of the session, derived from
// the interface path. A mutex whose holder died is handed over as
// abandoned, which counts as taken. The change stamp has no Windows form
// here: the listener's notice of another program's change is Linux's.
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "device/process_lock.h"
#include "device/thread_annotations.h"

namespace orvin::device {
namespace {

// Names of the session's namespace: "Local\" and at most MAX_PATH
// characters, no backslash after the prefix. Paths differ only in case on
// Windows, so the name is lower-case; a long path keeps its tail (the
// instance and interface parts) and a sum of the whole.
std::string ObjectName(const char* kind, const std::string& identity) {
  std::string name;
  uint32_t sum = 2166136261u;
  for (char c : identity) {
    char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    sum = (sum ^ static_cast<uint8_t>(l)) * 16777619u;
    const bool plain = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '&' || l == '#' ||
                       l == '-' || l == '_' || l == '{' || l == '}';
    name += plain ? l : '_';
  }
  constexpr size_t kKeep = 160;
  if (name.size() > kKeep) name = name.substr(name.size() - kKeep);
  char hex[9];
  for (int i = 0; i < 8; ++i) hex[i] = "0123456789abcdef"[(sum >> (28 - 4 * i)) & 0xF];
  hex[8] = '\0';
  return std::string("Local\\orvin-") + kind + "-" + hex + "-" + name;
}

}  // namespace

std::string RuntimeFolder() { return std::string(); }

SharedPlaces PlacesFor(const std::string& identity) {
  SharedPlaces places;
  if (identity.empty()) return places;
  places.mutex_name = ObjectName("lock", identity);
  places.event_name = ObjectName("changed", identity);
  return places;
}

struct ProcessLock::System {
  Mutex mutex;
  bool opened ORVIN_GUARDED_BY(mutex) = false;
  HANDLE handle ORVIN_GUARDED_BY(mutex) = nullptr;
  int depth ORVIN_GUARDED_BY(mutex) = 0;
  std::thread::id holder ORVIN_GUARDED_BY(mutex);
  // A named mutex belongs to the thread that waited for it: only that
  // thread releases it.
};

ProcessLock::ProcessLock(SharedPlaces places)
    : places_(std::move(places)), system_(std::make_unique<System>()) {}

ProcessLock::~ProcessLock() {
  MutexLock lock(system_->mutex);
  // A mutex still owned is abandoned by this handle's close only when its
  // thread ends; the owner releases it first where it can.
  if (system_->handle != nullptr) {
    if (system_->depth > 0 && system_->holder == std::this_thread::get_id()) {
      ReleaseMutex(system_->handle);
    }
    CloseHandle(system_->handle);
  }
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
    if (!places_.mutex_name.empty()) {
      s.handle = CreateMutexA(nullptr, FALSE, places_.mutex_name.c_str());
    }
  }
  if (s.handle != nullptr) {
    const DWORD r = WaitForSingleObject(s.handle, 0);
    if (r == WAIT_TIMEOUT) return LockTry::kBusy;
    // WAIT_OBJECT_0, or WAIT_ABANDONED from a holder that died; a failed
    // wait keeps nothing apart but must not stop the command.
  }
  s.depth = 1;
  s.holder = me;
  return LockTry::kTaken;
}

void ProcessLock::Unlock() {
  System& s = *system_;
  MutexLock lock(s.mutex);
  if (s.depth == 0 || s.holder != std::this_thread::get_id()) return;
  if (--s.depth > 0) return;
  s.holder = std::thread::id();
  if (s.handle != nullptr) ReleaseMutex(s.handle);
}

int32_t ProcessLock::HolderPid() const { return 0; }

bool WriteChangeStamp(const SharedPlaces&) { return false; }

}  // namespace orvin::device
