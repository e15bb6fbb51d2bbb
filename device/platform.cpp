// SPDX-License-Identifier: MIT
#include "device/platform.h"

#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

namespace orvin::device {
namespace {
std::atomic<Platform*> g_platform{nullptr};
}  // namespace

Platform& CurrentPlatform() {
  Platform* p = g_platform.load(std::memory_order_acquire);
  return p != nullptr ? *p : ProductionPlatform();
}

void SetPlatform(Platform* platform) { g_platform.store(platform, std::memory_order_release); }

std::unique_ptr<uint8_t[]> Platform::AllocateBuffer(size_t size) {
  // The nothrow form gives a null pointer when memory runs out, so callers must test the result;
  // the trailing () zeroes the bytes.
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]());
}

bool Platform::StartThread(std::thread* thread, std::function<void()> body) {
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void StopSignal::Raise() {
  {
    MutexLock lock(mutex_);
    raised_ = true;
  }
  raised_cv_.notify_all();
}

bool StopSignal::Raised() const {
  MutexLock lock(mutex_);
  return raised_;
}

bool StopSignal::WaitFor(uint32_t ms) {
  MutexLock lock(mutex_);
  // The deadline is fixed once, before the loop, so a spurious wake-up does not restart the wait:
  // with ms = 50 and a wake-up after 20, about 30 remain.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!raised_) {
    if (lock.WaitUntil(raised_cv_, deadline) == std::cv_status::timeout) return raised_;
  }
  return true;
}

}  // namespace orvin::device
