// SPDX-License-Identifier: MIT
#include "core/process_turn.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/log.h"
#include "device/process_lock.h"

namespace orvin::core {
namespace {

std::atomic<uint32_t> g_wait_for_tests_ms{0};

// The other program's command runs in real time whatever the platform's
// clock: the wait is real, in steps that grow from 1 to 8 ms, so a short
// command's end is seen at once and a long one costs a few wake-ups.
constexpr uint32_t kFirstStepMs = 1;
constexpr uint32_t kLongestStepMs = 8;

}  // namespace

ProcessTurn::ProcessTurn() noexcept {
  lock_ = device::TryLockConfigLink();
  if (!lock_.busy) {
    if (lock_.shared) device::NoteMouseBusy(false);
    return;
  }
  const uint32_t test_bound = g_wait_for_tests_ms.load();
  const uint32_t bound = test_bound != 0 ? test_bound : kLongestCommandMs;
  ORVIN_LOG(ORVIN_LOG_INFO, "the mouse is in use by another program (pid %d): waiting up to %u ms",
            static_cast<int>(device::ConfigLinkLockHolder()), bound);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound);
  uint32_t step = kFirstStepMs;
  while (lock_.busy) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    std::this_thread::sleep_for(std::min(std::chrono::milliseconds(step), left));
    step = std::min(step * 2, kLongestStepMs);
    lock_ = device::TryLockConfigLink();
  }
  device::NoteMouseBusy(lock_.busy);
  if (lock_.busy) {
    ORVIN_LOG(ORVIN_LOG_INFO, "another program kept the mouse for %u ms: the command fails",
              bound);
  }
}

ProcessTurn::~ProcessTurn() {
  if (lock_.busy || !lock_.shared) return;
  try {
    const std::string stamp = device::UnlockConfigLink(lock_);
    if (!stamp.empty()) {
      device::SharedPlaces places;
      places.stamp_file = stamp;
      device::WriteChangeStamp(places);
    }
  } catch (...) {
    // Out of memory for the stamp's name: the others miss one notice.
  }
}

void SetTurnWaitForTests(uint32_t ms) { g_wait_for_tests_ms.store(ms); }

}  // namespace orvin::core
