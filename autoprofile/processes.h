// SPDX-License-Identifier: MIT
// The programs that run, for the process rules. On Linux they are read
// from /proc, on Windows from a process snapshot. The service scans only
// while a process rule exists: with none, nothing is read at all.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "autoprofile/rules.h"

namespace orvin::autoprofile {

// How often the running programs are read while a process rule exists.
constexpr int kDefaultScanMs = 1000;

class ProcessScanner {
 public:
  // The programs that run now. A process seen before is not read again
  // (its name is kept from the scan that first saw it), so a scan costs
  // one read of the process list plus a few reads per new process.
  std::vector<Process> Scan();
  // Forgets what was seen (when the process rules go away).
  void Clear() { known_.clear(); }

 private:
  // A process is read again on the scan after the one that first saw it:
  // one caught between its fork and its exec still had its parent's
  // program then.
  struct Known {
    Process process;
    int scans = 0;
  };
  std::map<int64_t, Known> known_;
};

}  // namespace orvin::autoprofile
