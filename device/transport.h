// SPDX-License-Identifier: MIT
// Feature-report transport: the three send and two receive operations with
// their retry and busy schedules. The transport knows no commands; it moves
// frames on the configuration handle and pauses through the platform.
// Each returns true when its last HID transfer succeeded. A receive returns
// true also when the status it read is not 1: the caller judges the status.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvin::device {

// The five error codes after which a transfer is tried again.
bool IsRetryableError(uint32_t error);

bool SendFeatureReport(uint8_t* buf, size_t len);
bool SendFeatureReportQuick(uint8_t* buf, size_t len);
bool SendFeatureReportPaced(uint8_t* buf, size_t len, uint32_t pause_ms);
bool ReceiveFeatureReport(uint8_t* buf, size_t len);
bool ReceiveFeatureReportPaced(uint8_t* buf, size_t len, uint32_t step_ms);

}  // namespace orvin::device
