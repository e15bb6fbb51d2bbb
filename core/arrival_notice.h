// SPDX-License-Identifier: MIT
// The mouse's arrivals as the device-change listener reports them, for a
// wait that would otherwise search the device list again and again (the
// firmware update's wait for the boot loader and for the restarted mouse).
//
// The listener notes every DEVICE_ARRIVED and DEVICE_ARRIVED_BOOT_LOADER it
// reports; a waiter remembers the count before the step that makes the
// mouse restart and then pauses until the count has moved on. A listener
// counts as running for its platform while the sink it gave the platform
// lives (it holds a token), so a simulated mouse that goes away takes its
// listener with it.
//
// Never destroyed: the system's listener runs until the process ends.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "device/platform.h"
#include "device/thread_annotations.h"
#include "orvin_dll.h"

namespace orvin::core {

class ArrivalNotice {
 public:
  // Held by a listener's sink: the listener of platform runs while it lives.
  std::shared_ptr<void> ListenerToken(const device::Platform* platform) {
    {
      MutexLock lock(mutex_);
      listeners_.push_back(platform);
    }
    return std::make_shared<Token>(this, platform);
  }
  bool ListenerRuns(const device::Platform* platform) const {
    MutexLock lock(mutex_);
    for (const device::Platform* p : listeners_) {
      if (p == platform) return true;
    }
    return false;
  }

  // The listener reported code (arrivals only count).
  void Note(uint8_t code) {
    MutexLock lock(mutex_);
    if (code == DEVICE_ARRIVED) ++application_;
    if (code == DEVICE_ARRIVED_BOOT_LOADER) ++boot_loader_;
    for (Waiter* w : waiters_) {
      if (w->code == code) w->stop.Raise();
    }
  }
  uint64_t Count(uint8_t code) const {
    MutexLock lock(mutex_);
    return CountLocked(code);
  }
  // Pauses (the platform's pause, so virtual time passes in tests) up to
  // ms, ending early once Count(code) has passed seen.
  void SleepUntilPast(uint32_t ms, uint8_t code, uint64_t seen) {
    Waiter waiter{code, {}};
    {
      MutexLock lock(mutex_);
      if (CountLocked(code) > seen) return;
      waiters_.push_back(&waiter);
    }
    device::CurrentPlatform().SleepUnless(ms, waiter.stop);
    MutexLock lock(mutex_);
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
      if (*it == &waiter) {
        waiters_.erase(it);
        break;
      }
    }
  }

 private:
  struct Token {
    Token(ArrivalNotice* notice, const device::Platform* platform)
        : notice(notice), platform(platform) {}
    ~Token() {
      MutexLock lock(notice->mutex_);
      auto& all = notice->listeners_;
      for (auto it = all.begin(); it != all.end(); ++it) {
        if (*it == platform) {
          all.erase(it);
          break;
        }
      }
    }
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ArrivalNotice* notice;
    const device::Platform* platform;
  };
  struct Waiter {
    uint8_t code;
    device::StopSignal stop;
  };
  uint64_t CountLocked(uint8_t code) const ORVIN_REQUIRES(mutex_) {
    return code == DEVICE_ARRIVED ? application_ : boot_loader_;
  }

  mutable Mutex mutex_;
  std::vector<const device::Platform*> listeners_ ORVIN_GUARDED_BY(mutex_);
  uint64_t application_ ORVIN_GUARDED_BY(mutex_) = 0;
  uint64_t boot_loader_ ORVIN_GUARDED_BY(mutex_) = 0;
  std::vector<Waiter*> waiters_ ORVIN_GUARDED_BY(mutex_);
};

// The one notice of the process.
inline ArrivalNotice& Arrivals() {
  alignas(ArrivalNotice) static unsigned char storage[sizeof(ArrivalNotice)];
  static ArrivalNotice* const notice = new (storage) ArrivalNotice();
  return *notice;
}

}  // namespace orvin::core
