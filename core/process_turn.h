// SPDX-License-Identifier: MIT
// A command's turn at the mouse among all the programs that have it open:
// the link's shared lock (device/process_lock.h), taken inside the API
// lock and held for the whole command, with a bounded wait.
#pragma once

#include <cstdint>

#include "device/link.h"

namespace orvin::core {

// How long a command waits for another program's command to end before
// it gives up with 20: the longest command, a profile write with macro
// blocks on all 18 buttons, takes about 2.5 s when the mouse answers at
// once and several times that when it is slow or busy.
constexpr uint32_t kLongestCommandMs = 10000;

class ProcessTurn {
 public:
  // Waits up to the bound for the turn. On a link that shares nothing the
  // turn is had at once.
  ProcessTurn() noexcept;
  // Ends the turn and, when the command changed the mouse, writes the
  // change stamp that tells the other programs.
  ~ProcessTurn();
  ProcessTurn(const ProcessTurn&) = delete;
  ProcessTurn& operator=(const ProcessTurn&) = delete;

  // false: another program kept the mouse for the whole bound (the search
  // reason then says so).
  bool taken() const { return !lock_.busy; }

 private:
  device::LinkLock lock_;
};

// Internal, for tests: the bound of the wait (0: the default).
void SetTurnWaitForTests(uint32_t ms);

}  // namespace orvin::core
