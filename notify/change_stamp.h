// SPDX-License-Identifier: MIT
// The other end of the change stamp (device/process_lock.h): a watch on
// the folder the stamps are written in, which says when a program other
// than this one changed the mouse. The listener reports that as
// DEVICE_CHANGED.
#pragma once

#include <memory>
#include <string>

#include "device/platform.h"

namespace orvin::notify {

class ChangeWatch {
 public:
  // Watches the stamps in the user's runtime folder (every device's), or
  // the one stamp file given. Null where the system has no such watch or
  // the folder cannot be watched.
  static std::unique_ptr<ChangeWatch> OfRuntimeFolder();
  static std::unique_ptr<ChangeWatch> OfStampFile(const std::string& stamp_file);
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  // The descriptor that turns readable when a stamp was written, for the
  // listener's poll.
  int fd() const { return fd_; }
  // Takes what the watch queued (without blocking); true when a stamp that
  // another process wrote is among it.
  bool Drain();

 private:
  ChangeWatch(int fd, std::string folder, std::string only_name);
  int fd_;
  std::string folder_;
  std::string only_name_;  // empty: every "*.changed"
};

// Starts a thread of its own that waits on a watch of the one stamp file
// and hands each change to sink as a kChangedElsewhere event, for the life
// of the process: the listener of a platform that has no system listener
// (the simulated mouse over its state file). false when the watch cannot
// be had.
bool StartStampFileWatch(const std::string& stamp_file, device::DeviceChangeSink sink);

}  // namespace orvin::notify
