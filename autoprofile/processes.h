// SPDX-License-Identifier: MIT
// The programs that run, for the process rules. On Linux they are read
// from /proc, on Windows from a process snapshot. The service scans only
// while a process rule exists: with none, nothing is read at all.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "autoprofile/rules.h"

namespace orvin::autoprofile {

// How often the running programs are read while a process rule exists.
constexpr int kDefaultScanMs = 2000;

// Each system's side of a scan (processes_linux.cpp, processes_win.cpp):
// calls wanted(pid) for every process in the system's list and, when it
// says yes, reads the process's name and program and hands them to
// found. False when the list cannot be read (then nothing was called).
bool ListProcesses(const std::function<bool(int64_t pid)>& wanted,
                   const std::function<void(Process process)>& found);
// How many scans in a row read a process: on Linux two (one that caught
// it between its fork and its exec saw its parent's program), on Windows
// one (a process has its program from the start).
extern const int kProcessReads;

// The matching of one scan against the ones before (processes.cpp).
class ProcessScanner {
 public:
  // Reads the process list; true when a process started or ended since
  // the last scan (then processes() has the new list). A process seen
  // before is not read again (its program is kept from the scans that
  // first saw it), so a scan in which nothing started costs one read of
  // the list.
  bool Scan();
  const std::vector<Process>& processes() const { return list_; }
  // Forgets what was seen (when the process rules go away).
  void Clear() {
    known_.clear();
    list_.clear();
  }

 private:
  // A process is read on kProcessReads scans from the one that first saw
  // it, then kept as it was read.
  struct Known {
    Process process;
    int scans = 0;
    uint64_t seen = 0;  // the scan that last saw it
  };
  std::unordered_map<int64_t, Known> known_;
  std::vector<Process> list_;
  uint64_t scan_ = 0;
};

}  // namespace orvin::autoprofile
