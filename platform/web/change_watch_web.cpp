// SPDX-License-Identifier: MIT
// The page has no change stamps (platform/web/process_lock_web.cpp), so
// nothing to watch.
#include <utility>

#include "notify/change_stamp.h"

namespace orvin::notify {

struct ChangeWatch::System {};

ChangeWatch::ChangeWatch(std::unique_ptr<System> system) : system_(std::move(system)) {}
std::unique_ptr<ChangeWatch> ChangeWatch::OfRuntimeFolder() { return nullptr; }
std::unique_ptr<ChangeWatch> ChangeWatch::OfStampFile(const std::string&) { return nullptr; }
ChangeWatch::~ChangeWatch() = default;
ChangeWatch::Waitable ChangeWatch::waitable() const { return -1; }
bool ChangeWatch::Drain() { return false; }
bool StartStampFileWatch(const std::string&, device::DeviceChangeSink) { return false; }

}  // namespace orvin::notify
