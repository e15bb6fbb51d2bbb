// SPDX-License-Identifier: MIT
// The lock that keeps the commands of several processes apart on one
// mouse, and the places that name it.
//
// Every process that opens the mouse shares its node; a command (all its
// exchanges, pauses and retries) holds the node's lock so that no other
// program's report falls between its set-feature and its get-feature.
//
//   Linux: an advisory flock on a descriptor of the hidraw node itself
//     (opened once more, read-only, for as long as the link holds the
//     node): any user who may open the node may lock it, and the kernel
//     drops the lock the moment its holder dies. A device whose path is
//     not a node (a libusb path, the simulated mouse) locks a file instead:
//     beside the simulated mouse's state file, or in the user's runtime
//     folder.
//   Windows: a named mutex derived from the device's interface path (or
//     the state file's); an abandoned mutex (its holder died) is taken at
//     once. The stamps are files in the user's runtime folder, named from
//     the same path (platform/win/change_stamp_win.h).
//
// The lock is also held by the process in the sense of its threads: a
// thread of the same process that finds it held by another thread sees
// it busy, so the update thread's long hold keeps the host's own commands
// off the wire too. The holding thread may take it again (nested).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orvin::device {

// Where a device's shared lock and change stamp live, from its shared
// identity (Platform::SharedIdentity): a node path ("/dev/hidraw3"), a
// file the device's state is kept in ("file:" + its path), or any other
// path. An empty identity shares nothing: no lock, no stamp.
struct SharedPlaces {
  std::string lock_node;   // a node locked through a second descriptor
  std::string lock_file;   // otherwise a lock file, created if need be
  std::string stamp_file;  // the change stamp, a file
  std::string mutex_name;  // the named mutex (Windows)
};
SharedPlaces PlacesFor(const std::string& identity);

// The user's runtime folder for the library's shared files, created on
// first use: $XDG_RUNTIME_DIR/orvin, else /tmp/orvin-<uid> (Linux); orvin
// in the user's temporary folder (Windows). Empty when it cannot be had,
// and always in the page.
std::string RuntimeFolder();

enum class LockTry {
  kTaken,
  kBusy,      // another program holds it
  kBusyHere,  // another thread of this process holds it (the firmware update)
};

class ProcessLock {
 public:
  // A lock over places (nothing opened yet: the first TryLock opens what it
  // needs). A lock whose places cannot be opened is taken at once, every
  // time: it keeps nothing apart, and the command goes on as before.
  explicit ProcessLock(SharedPlaces places);
  ~ProcessLock();
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

  // One attempt without waiting. kTaken: held by this thread (once more if
  // it held it already); otherwise who holds it.
  LockTry TryLock();
  // Releases one take; the last one frees the lock for others.
  void Unlock();
  // The process id that holds the lock, as far as the system tells
  // (/proc/locks on Linux); 0 when unknown or free.
  int32_t HolderPid() const;
  const SharedPlaces& places() const { return places_; }

 private:
  struct System;
  SharedPlaces places_;
  std::unique_ptr<System> system_;
};

// The change stamp: a program that changed the mouse writes the stamp of
// the device's places; every other program's listener sees the write.
// Returns false when there is no stamp to write (nothing shared).
bool WriteChangeStamp(const SharedPlaces& places);

}  // namespace orvin::device
