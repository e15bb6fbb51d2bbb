// SPDX-License-Identifier: MIT
// The hidapi backend's mapping of a failed feature-report call's errno onto
// the transport's error codes (retryable or final).
#pragma once

#include <cstdint>

namespace orvin::device {

uint32_t HidErrorFromErrno(int errno_value);

}  // namespace orvin::device
