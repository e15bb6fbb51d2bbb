// SPDX-License-Identifier: MIT
#include "platform/linux/uevent_merger.h"

#include <algorithm>

namespace orvin::platform::udev {

UeventMerger::UeventMerger(uint32_t wait_ms, uint32_t remember_ms)
    : wait_ms_(wait_ms), remember_ms_(remember_ms) {}

bool UeventMerger::Delivered(uint64_t seqnum) const {
  // Sequence number 0 means none was given: such events are never merged.
  if (seqnum == 0) return false;
  return std::any_of(delivered_.begin(), delivered_.end(),
                     [seqnum](const auto& d) { return d.first == seqnum; });
}

void UeventMerger::Deliver(uint64_t seqnum, UeventInfo info, uint64_t now_ms,
                           std::vector<UeventInfo>* out) {
  while (!delivered_.empty() && now_ms - delivered_.front().second > remember_ms_) {
    delivered_.pop_front();
  }
  if (seqnum != 0) delivered_.emplace_back(seqnum, now_ms);
  out->push_back(std::move(info));
}

void UeventMerger::FromDaemon(uint64_t seqnum, UeventInfo info, uint64_t now_ms,
                              std::vector<UeventInfo>* out) {
  Expire(now_ms, out);
  if (Delivered(seqnum)) return;
  if (seqnum != 0) {
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [seqnum](const Waiting& w) { return w.seqnum == seqnum; }),
                   waiting_.end());
  }
  Deliver(seqnum, std::move(info), now_ms, out);
}

void UeventMerger::FromKernel(uint64_t seqnum, UeventInfo info, bool daemon_running,
                              uint64_t now_ms, std::vector<UeventInfo>* out) {
  Expire(now_ms, out);
  if (Delivered(seqnum)) return;
  if (daemon_running && seqnum != 0) {
    waiting_.push_back(Waiting{seqnum, now_ms + wait_ms_, std::move(info)});
    return;
  }
  Deliver(seqnum, std::move(info), now_ms, out);
}

void UeventMerger::Expire(uint64_t now_ms, std::vector<UeventInfo>* out) {
  while (!waiting_.empty() && waiting_.front().due_ms <= now_ms) {
    Waiting w = std::move(waiting_.front());
    waiting_.pop_front();
    Deliver(w.seqnum, std::move(w.info), now_ms, out);
  }
}

int UeventMerger::MsUntilNextExpiry(uint64_t now_ms) const {
  if (waiting_.empty()) return -1;
  const uint64_t due = waiting_.front().due_ms;
  return due <= now_ms ? 0 : static_cast<int>(due - now_ms);
}

}  // namespace orvin::platform::udev
