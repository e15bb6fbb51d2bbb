// SPDX-License-Identifier: MIT
#include "device/platform.h"

#include <atomic>
#include <chrono>

namespace orvin::device {
namespace {
std::atomic<Platform*> g_platform{nullptr};
}  // namespace

Platform& CurrentPlatform() {
  Platform* p = g_platform.load(std::memory_order_acquire);
  return p != nullptr ? *p : ProductionPlatform();
}

void SetPlatform(Platform* platform) { g_platform.store(platform, std::memory_order_release); }

void StopSignal::Raise() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_ = true;
  }
  raised_cv_.notify_all();
}

bool StopSignal::Raised() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return raised_;
}

bool StopSignal::WaitFor(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return raised_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return raised_; });
}

}  // namespace orvin::device
