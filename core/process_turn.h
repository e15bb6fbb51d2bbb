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
  // turn is had at once; while this process's firmware update holds the
  // mouse it is refused at once.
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

// The firmware update's hold on the mouse: the update keeps the lock of
// every link it opens (the mouse in application mode, its boot loader,
// the mouse back) from that open to the end of the update, so that no
// other program's command reaches the mouse between the update's steps.
// The restart leaves a gap that no lock covers: between the application
// node's going and the boot loader's open (and back) the mouse has no node
// that another program could use, and the first program to open the new
// node takes its lock; the update's next step then waits as any command
// does. One hold at a time, on the update's thread.
class UpdateHold {
 public:
  UpdateHold();
  // Releases every lock still held (a link that went took its lock along)
  // and writes the change stamp when the update changed the mouse.
  ~UpdateHold();
  UpdateHold(const UpdateHold&) = delete;
  UpdateHold& operator=(const UpdateHold&) = delete;

  // Takes the open link's lock for the rest of the running hold, waiting
  // as a command does. false: another program kept it (the search reason
  // says so). true at once with no hold running, or a link that shares
  // nothing.
  static bool HoldOpenLink() noexcept;
};

// Internal, for tests: the bound of the wait (0: the default).
void SetTurnWaitForTests(uint32_t ms);

}  // namespace orvin::core
