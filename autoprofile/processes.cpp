// SPDX-License-Identifier: MIT
// A scan of the running programs against the ones before: which started,
// which ended, and which changed their program since they were first
// read. The system's list comes from ListProcesses.
#include <utility>

#include "autoprofile/processes.h"

namespace orvin::autoprofile {

bool ProcessScanner::Scan() {
  const uint64_t scan = scan_ + 1;
  bool changed = false;
  Known* current = nullptr;  // the process wanted() last said yes to
  const bool listed = ListProcesses(
      [&](int64_t pid) {
        Known& known = known_[pid];
        known.seen = scan;
        if (known.scans >= kProcessReads) return false;
        current = &known;
        return true;
      },
      [&](Process process) {
        ++current->scans;
        if (current->scans == 1 || process.executable != current->process.executable ||
            process.name != current->process.name) {
          changed = true;
        }
        current->process = std::move(process);
      });
  if (!listed) return false;
  scan_ = scan;
  for (auto it = known_.begin(); it != known_.end();) {
    if (it->second.seen != scan_) {
      it = known_.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) {
    list_.clear();
    list_.reserve(known_.size());
    for (const auto& entry : known_) list_.push_back(entry.second.process);
  }
  return changed;
}

}  // namespace orvin::autoprofile
