// SPDX-License-Identifier: MIT
// The simulated mouse's state kept in a file, so that one process finds
// the mouse as the last one left it.
//
// The file is text, one item per line, headed by a magic line and a format
// version and closed by "end" (a file cut short is told apart from a
// complete one):
//
//   orvin simulated mouse
//   version 1
//   firmware 0105            versions, hexadecimal
//   boot-loader 0102
//   active-profile 1
//   profile-count 3
//   leds on
//   mode application         application, boot-loader or absent
//   angle-snapping 1 0       per profile 1..3
//   image 1 <2048 hex digits>          per profile slot held
//   block 1 3 <2048 hex digits>        per (profile, button index) stored
//   input <hex digits>                 per input report not yet read
//   refuse 0                 faults still to come
//   unresponsive 0
//   fail-transfers 0 0       count, HID error
//   end
//
// StateFile follows a mouse and keeps the file as a small database shared
// by every process that simulates the mouse: a read never writes; every
// change is lock, read again, change, write, unlock (an advisory lock on
// the file path + ".lock": flock, LockFileEx on Windows), so processes
// working at once lose none of each other's changes. The file is written
// as forms/safe_file.h writes files (a temporary file flushed and renamed
// over the old one), so a reader never sees half a file; a write that
// fails leaves the file and the mouse as they were and fails its change.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace orvin::sim {

class SimMouse;

constexpr int kStateFormatVersion = 1;

// The mouse's whole state as the file's text.
std::string SerializeState(const SimMouse& mouse);

enum class LoadResult { kLoaded, kDamaged, kNewer };
// Replaces the mouse's state with the text's. On kDamaged or kNewer the
// mouse is left untouched and *why says what was wrong.
LoadResult DeserializeState(SimMouse& mouse, const std::string& text, std::string* why);

// Every setting, profile, block and fault back to a mouse fresh from the
// factory, in application mode (plugged in again only if it was not).
void ResetToFactoryFresh(SimMouse& mouse);

class StateFile {
 public:
  explicit StateFile(SimMouse& mouse) : mouse_(mouse) {}
  ~StateFile();
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;

  // Follows this file from now on (an empty path: none). A file present is
  // loaded into the mouse; a missing one starts from the mouse as it is
  // and is written, with its folders, by the first change. A damaged file
  // is moved aside (to path + ".damaged") and the mouse starts fresh; a
  // file written by a newer version is left alone, the mouse starts fresh
  // and is not written to it. Returns false, with message() saying why,
  // when the file could not be used as asked.
  bool Use(const std::string& path);
  std::string path() const;
  // What the last Use or write had to say ("" when all went well).
  std::string message() const;
  // Writes the mouse's state if it differs from what the file holds.
  // false when it could not be written: message() says why, and the mouse
  // is put back as the file holds it.
  bool Save();

 private:
  void BeginChange();
  void EndChange();
  bool TakeLock();
  void ReleaseLock();
  void CloseLock();
  bool WriteState(const std::string& text, std::string* why);
  void RollBack();
  void Say(std::string text);

  SimMouse& mouse_;
  mutable std::mutex message_mutex_;
  std::string message_;
  // The rest under the mouse's lock.
  std::string path_;
  bool writing_ = false;    // false: follow nothing, or a newer file left alone
  std::string disk_text_;   // the file's text as this process last read or wrote it
  std::string disk_state_;  // the mouse's state as that text gave it
#ifdef _WIN32
  void* lock_handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
#else
  int lock_fd_ = -1;
#endif
  bool locked_ = false;
  bool change_locked_ = false;  // the open change took the lock
};

}  // namespace orvin::sim
