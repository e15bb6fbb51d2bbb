// SPDX-License-Identifier: MIT
#include "core/process_turn.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/log.h"
#include "device/process_lock.h"
#include "device/thread_annotations.h"

namespace orvin::core {
namespace {

std::atomic<uint32_t> g_wait_for_tests_ms{0};

// The other program's command runs in real time whatever the platform's
// clock: the wait is real, in steps that grow from 1 to 8 ms, so a short
// command's end is seen at once and a long one costs a few wake-ups.
constexpr uint32_t kFirstStepMs = 1;
constexpr uint32_t kLongestStepMs = 8;

// Waits up to the bound for the open link's lock.
device::LinkLock WaitForTurn() noexcept {
  device::LinkLock lock = device::TryLockConfigLink();
  if (!lock.busy) {
    if (lock.shared) device::NoteMouseBusy(false);
    return lock;
  }
  // This process's own firmware update holds the mouse: its steps need the
  // API lock that this command holds, so the command fails at once rather
  // than stall them (as commands during an update always could).
  if (lock.here) return lock;
  const uint32_t test_bound = g_wait_for_tests_ms.load();
  const uint32_t bound = test_bound != 0 ? test_bound : kLongestCommandMs;
  ORVIN_LOG(ORVIN_LOG_INFO, "the mouse is in use by another program (pid %d): waiting up to %u ms",
            static_cast<int>(device::ConfigLinkLockHolder()), bound);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound);
  uint32_t step = kFirstStepMs;
  while (lock.busy) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    std::this_thread::sleep_for(std::min(std::chrono::milliseconds(step), left));
    step = std::min(step * 2, kLongestStepMs);
    lock = device::TryLockConfigLink();
  }
  device::NoteMouseBusy(lock.busy);
  if (lock.busy) {
    ORVIN_LOG(ORVIN_LOG_INFO, "another program kept the mouse for %u ms: the command fails", bound);
  }
  return lock;
}

// Ends a turn: releases the lock and writes the change stamp it hands out.
void EndTurn(const device::LinkLock& lock) {
  if (lock.busy || !lock.shared) return;
  try {
    const std::string stamp = device::UnlockConfigLink(lock);
    if (!stamp.empty()) {
      device::SharedPlaces places;
      places.stamp_file = stamp;
      device::WriteChangeStamp(places);
    }
  } catch (...) {
    // Out of memory for the stamp's name: the others miss one notice.
  }
}

// The running update's hold: the locks it took, in order.
Mutex g_hold_mutex;
bool g_holding ORVIN_GUARDED_BY(g_hold_mutex) = false;
std::vector<device::LinkLock> g_held ORVIN_GUARDED_BY(g_hold_mutex);

}  // namespace

ProcessTurn::ProcessTurn() noexcept : lock_(WaitForTurn()) {}

ProcessTurn::~ProcessTurn() { EndTurn(lock_); }

UpdateHold::UpdateHold() {
  MutexLock lock(g_hold_mutex);
  g_holding = true;
  g_held.clear();
}

UpdateHold::~UpdateHold() {
  std::vector<device::LinkLock> held;
  {
    MutexLock lock(g_hold_mutex);
    g_holding = false;
    held.swap(g_held);
  }
  for (auto it = held.rbegin(); it != held.rend(); ++it) EndTurn(*it);
}

bool UpdateHold::HoldOpenLink() noexcept {
  {
    MutexLock lock(g_hold_mutex);
    if (!g_holding) return true;
  }
  const device::LinkLock taken = WaitForTurn();
  if (taken.busy) return false;
  if (!taken.shared) return true;
  try {
    MutexLock lock(g_hold_mutex);
    g_held.push_back(taken);
    return true;
  } catch (...) {
    EndTurn(taken);
    return false;
  }
}

void SetTurnWaitForTests(uint32_t ms) { g_wait_for_tests_ms.store(ms); }

}  // namespace orvin::core
