// SPDX-License-Identifier: MIT
// The other end of the change stamp (device/process_lock.h): a watch on
// the folder the stamps are written in, which says when a program other
// than this one changed the mouse. The listener reports that as
// DEVICE_CHANGED. Each system's code in platform/ defines it: inotify on
// Linux, a directory change notification on Windows, nothing in the page.
//
// Every process has a watch of its own on the same folder, so every
// listening process learns of every stamp: nothing is consumed or reset
// on the others' behalf, and a writer that dies leaves nothing held.
#pragma once

#include <memory>
#include <string>

#include "device/platform.h"

namespace orvin::notify {

class ChangeWatch {
 public:
  // What the listener's wait sleeps on: a descriptor for poll (Linux), a
  // waitable handle for WaitForMultipleObjects (Windows).
#if defined(_WIN32)
  using Waitable = void*;
#else
  using Waitable = int;
#endif

  // Watches the stamps of every real device in the user's runtime folder,
  // or the one stamp file given. Null where the system has no such watch
  // or the folder cannot be watched.
  static std::unique_ptr<ChangeWatch> OfRuntimeFolder();
  static std::unique_ptr<ChangeWatch> OfStampFile(const std::string& stamp_file);
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  // Turns ready when a stamp may have been written.
  Waitable waitable() const;
  // Takes what the watch has seen since the last call (without blocking);
  // true when a stamp that another process wrote is among it. A stamp this
  // process wrote never counts: its host knows what it did.
  bool Drain();

  struct System;  // the system's own state of the watch

 private:
  explicit ChangeWatch(std::unique_ptr<System> system);
  std::unique_ptr<System> system_;
};

// Starts a thread of its own that waits on a watch of the one stamp file
// and hands each change to sink as a kChangedElsewhere event, for the life
// of the process: the listener of a platform that has no system listener
// (the simulated mouse over its state file). false when the watch cannot
// be had.
bool StartStampFileWatch(const std::string& stamp_file, device::DeviceChangeSink sink);

}  // namespace orvin::notify
