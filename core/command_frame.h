// SPDX-License-Identifier: MIT
// The frame every locked device command shares: take the API lock, check
// the arguments (2 without any traffic), make sure the device is open (20
// when it cannot be), take the turn among the programs at the mouse (20
// when another keeps it too long), run the command's own exchange. An exception (a
// failed allocation) becomes 20; the lock is released on every way out.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/api_lock.h"
#include "core/process_turn.h"
#include "device/link.h"
#include "orvin_dll.h"

namespace orvin::core {

// The profile numbers nearly every command accepts, compared unsigned.
constexpr uint32_t kFirstProfile = 1;
constexpr uint32_t kLastProfile = 3;
inline bool IsProfile(uint32_t profile) {
  return profile >= kFirstProfile && profile <= kLastProfile;
}
// Profile numbers, button indexes and values travel as their low byte.
inline uint8_t LowByte(uint32_t value) { return static_cast<uint8_t>(value & 0xFF); }

// Runs f with no exception escaping; any exception gives on_error.
// on_error converts to f's result type.
template <typename F>
std::invoke_result_t<F&> NoThrow(std::invoke_result_t<F&> on_error, F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return on_error;
  }
}

// The argument check of a command that takes no arguments.
inline bool NoArguments() noexcept { return true; }

// args_ok() -> bool, body() -> uint8_t result. Once the link is open the
// command waits for its turn among the programs that share the mouse
// (core/process_turn.h) and holds it until body has returned.
template <typename Check, typename Body>
uint8_t LockedCommand(Check&& args_ok, Body&& body) noexcept {
  try {
    CCriticalSectionAutoLock guard(&ApiLock());
    if (!args_ok()) return RESULT_INVALID_ARGUMENT;
    if (!device::EnsureDeviceOpen()) return RESULT_FAILED;
    ProcessTurn turn;
    if (!turn.taken()) return RESULT_FAILED;
    return body();
  } catch (...) {
    return RESULT_FAILED;
  }
}

}  // namespace orvin::core
