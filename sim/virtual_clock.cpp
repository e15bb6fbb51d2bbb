// SPDX-License-Identifier: MIT
#include "sim/virtual_clock.h"

#include <utility>

namespace orvin::sim {
namespace {
// Time here moves only through Sleep, which runs the actions Schedule has filed under their due
// moments on the sleeping thread, and this per-thread flag marks that run.
thread_local bool t_in_action = false;
}  // namespace

bool VirtualClock::InScheduledAction() { return t_in_action; }

uint64_t VirtualClock::NowMs() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return now_ms_;
}

void VirtualClock::Sleep(uint32_t ms) {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sleeps_.push_back(ms);
    now_ms_ += ms;
    // The bound is inclusive: a sleep of 50 from 100 takes actions due at 150 and leaves those at
    // 151.
    auto end = scheduled_.upper_bound(now_ms_);
    for (auto it = scheduled_.begin(); it != end; ++it) due.push_back(std::move(it->second));
    scheduled_.erase(scheduled_.begin(), end);
  }
  // Actions run outside the clock's lock: they call into the mouse, whose
  // handlers schedule further actions.
  t_in_action = true;
  // Actions see the time after the whole sleep, not their own due moment; what they schedule waits
  // for a later Sleep, even with delay 0.
  for (auto& action : due) action();
  t_in_action = false;
}

void VirtualClock::Schedule(uint32_t delay_ms, std::function<void()> action) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Actions with the same due moment run in the order they were scheduled.
  scheduled_.emplace(now_ms_ + delay_ms, std::move(action));
}

std::vector<uint32_t> VirtualClock::Sleeps() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return sleeps_;
}

void VirtualClock::ClearSleeps() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sleeps_.clear();
}

}  // namespace orvin::sim
