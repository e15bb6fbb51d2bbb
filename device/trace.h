// SPDX-License-Identifier: MIT
// Trace lines of the configuration link: every report written and read,
// named after its command. Formatted only when the log hook hears
// ORVIN_LOG_DEBUG (device/log.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvin::device {

struct HidResult;

// "version query", "profile slot: add profile", "firmware page", ...; the
// report ID, command code and sub-code of a written frame.
std::string CommandName(uint8_t report_id, uint8_t code, uint8_t sub);

// One transfer on the configuration handle, after it ran.
void TraceWritten(const uint8_t* buf, size_t len, const HidResult& result);
void TraceRead(const uint8_t* buf, size_t len, const HidResult& result);

}  // namespace orvin::device
