// SPDX-License-Identifier: MIT
// Writing a whole file so that no reader ever sees half of it and a
// failure never costs the old one: the one implementation behind the
// hosts' exports and backups (forms/file_io.h) and the simulated mouse's
// state file. It needs nothing but the system and the UTF-8 paths of
// forms/utf8_paths.h, so the simulated library compiles it too; it uses
// the system's calls and the C library only (no iostreams or
// std::filesystem, whose code would be most of the simulated library's
// size on Windows). Paths are UTF-8; Windows gets them as UTF-16.
//
// What is written where:
//   - a regular file (or a missing one) is replaced atomically: the bytes
//     go to a new temporary file in the same folder, made exclusively
//     (O_CREAT|O_EXCL|O_NOFOLLOW, a random name), given the old file's
//     permissions, flushed to the disk, renamed over the target, and the
//     folder is flushed too;
//   - a symbolic link is followed: the file it names is replaced, the link
//     stays;
//   - anything else (a pipe, a character device such as /dev/full or a
//     terminal, a socket) is opened and written as it is, never replaced;
//   - /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are written
//     through the process's own descriptor, as the shell opened it (>>
//     appends), whatever file it is.
// A temporary file is named ".NAME.orvin-tmp.PID.RANDOM". One left behind
// by a process that was killed (its PID no longer runs) is removed by the
// next write into that folder, and so is "NAME.tmpPID", the name earlier
// versions gave the temporary of NAME, at the next write of NAME: only a
// regular file of this user's, whose PID no longer runs.
#pragma once

#include <string>

namespace orvin::forms {

struct WriteFailure {
  enum class Kind {
    kNone,
    kDirectory,   // the target is a directory
    kMissing,     // its folder does not exist
    kPermission,  // not writable (permissions, a read-only file system)
    kIo,          // any other failure: a full disk, an I/O error, ...
  };
  Kind kind = Kind::kNone;
  // Says what went wrong, to follow "PATH: ": "is a directory", "is not
  // writable: permission denied", "cannot be written: no space left on
  // device", ...
  std::string reason;
};

// Writes bytes to target as described above. Returns true, or false with
// *failure set, the old file (if any) left as it was and no temporary file
// of this write left behind.
bool WriteFileSafely(const std::string& target, const std::string& bytes, WriteFailure* failure);

// True when name (a file name, without folder) is one of the temporary
// files WriteFileSafely makes; *pid receives the PID of its writer.
bool IsSafeWriteTemporary(const std::string& name, long* pid);

// True when name is "TARGET_NAME.tmpPID", the temporary of the file named
// target_name as earlier versions named it; *pid receives the PID.
bool IsOldTemporaryOf(const std::string& name, const std::string& target_name, long* pid);

// Removes from folder the temporary files of writers that no longer run
// (regular files of this user's only), and the old-style ones of
// target_name (a file name without folder; "" for none); returns how many
// it removed.
int RemoveStaleTemporaries(const std::string& folder, const std::string& target_name = "");

}  // namespace orvin::forms
