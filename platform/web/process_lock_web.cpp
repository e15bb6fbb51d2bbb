// SPDX-License-Identifier: MIT
// The web page shares nothing with other programs: a browser tab has no
// lock another program honours, so the lock keeps only the page's own
// threads apart and there is no change stamp.
#include <memory>
#include <string>

#include "device/process_lock.h"
#include "device/system_lock.h"

namespace orvin::device {

std::string RuntimeFolder() { return std::string(); }

SharedPlaces PlacesFor(const std::string&) { return SharedPlaces(); }

// Nothing to lock: ProcessLock keeps the page's own threads apart.
std::unique_ptr<SystemLock> OpenSystemLock(const SharedPlaces&) noexcept { return nullptr; }

int32_t ProcessLock::HolderPid() const { return 0; }

bool WriteChangeStamp(const SharedPlaces&) { return false; }

}  // namespace orvin::device
