// SPDX-License-Identifier: MIT
// Virtual time for the simulated mouse. A sleep advances virtual time at
// once and is recorded, so a test of a 48-second search runs in
// milliseconds and can assert every pause exactly. Actions scheduled for a
// virtual moment (a boot loader that appears after a delay) run when time
// passes it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace orvin::sim {

class VirtualClock {
 public:
  uint64_t NowMs() const;
  // Records a sleep of ms (0 included) and advances time by it, running
  // every action that falls due.
  void Sleep(uint32_t ms);
  // Runs action once time has reached NowMs() + delay_ms (0: at the next
  // advance).
  void Schedule(uint32_t delay_ms, std::function<void()> action);
  // Every recorded sleep, in order.
  std::vector<uint32_t> Sleeps() const;
  // true on a thread while it runs the actions its sleep made due.
  static bool InScheduledAction();
  void ClearSleeps();

 private:
  mutable std::recursive_mutex mutex_;
  uint64_t now_ms_ = 0;
  std::vector<uint32_t> sleeps_;
  std::multimap<uint64_t, std::function<void()>> scheduled_;
};

}  // namespace orvin::sim
