// SPDX-License-Identifier: MIT
// Error texts handed to a host (hid_error): the HID layer keeps its texts
// in buffers that its next call, on any thread, frees or replaces, so a
// host is given a copy that belongs to its own thread instead.
#pragma once

namespace orvin::device {

// Copies text (null reads as empty) into the calling thread's own buffer
// and returns that copy, cut to its last whole character when longer than
// kErrorTextCapacity - 1. Valid until the same thread's next call; no other
// thread's call touches it.
constexpr unsigned kErrorTextCapacity = 512;
const wchar_t* CopyForThisThread(const wchar_t* text) noexcept;

}  // namespace orvin::device
