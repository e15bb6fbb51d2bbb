// SPDX-License-Identifier: MIT
// Merges the two sources of Linux hotplug events into one stream in which
// every event appears once.
//
// The kernel sends each event at once; the udev daemon, when one runs,
// sends the same event again (same sequence number) once it has set the
// device node up. The daemon's copy is preferred, because a host that
// reacts to an arrival must find the node ready. A kernel copy therefore
// waits, while a daemon runs, until its daemon copy arrives or wait_ms
// pass; without a daemon it goes out at once.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/linux/uevent_facts.h"

namespace orvin::platform::udev {

class UeventMerger {
 public:
  // remember_ms: how long a delivered sequence number is kept to drop a
  // late copy of it.
  UeventMerger(uint32_t wait_ms, uint32_t remember_ms);

  // Each call appends the events due now to out, in order.
  void FromDaemon(uint64_t seqnum, UeventInfo info, uint64_t now_ms, std::vector<UeventInfo>* out);
  void FromKernel(uint64_t seqnum, UeventInfo info, bool daemon_running, uint64_t now_ms,
                  std::vector<UeventInfo>* out);
  // Kernel copies whose wait has run out.
  void Expire(uint64_t now_ms, std::vector<UeventInfo>* out);
  // Milliseconds until the next kernel copy's wait runs out; -1 when none waits.
  int MsUntilNextExpiry(uint64_t now_ms) const;

 private:
  struct Waiting {
    uint64_t seqnum;
    uint64_t due_ms;
    UeventInfo info;
  };
  bool Delivered(uint64_t seqnum) const;
  void Deliver(uint64_t seqnum, UeventInfo info, uint64_t now_ms, std::vector<UeventInfo>* out);

  uint32_t wait_ms_;
  uint32_t remember_ms_;
  std::deque<Waiting> waiting_;                          // in arrival order
  std::deque<std::pair<uint64_t, uint64_t>> delivered_;  // seqnum, time delivered
};

}  // namespace orvin::platform::udev
