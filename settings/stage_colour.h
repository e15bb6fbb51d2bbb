// SPDX-License-Identifier: MIT
// The colour record of one resolution stage, as the performance report
// and the profile image both carry it: red, green, blue, the constant 1,
// then the stage number (1 to 6).
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvin_dll.h"

namespace orvin::settings {

constexpr size_t kColourRecordSize = 5;
// The device's constant in the fourth byte; its meaning is the mouse's.
constexpr uint8_t kColourRecordMark = 1;

// Writes the record of stage (numbered 1 to 6) at record.
inline void PutColourRecord(uint8_t* record, const DpiStage& stage, size_t number) {
  record[0] = stage.red;
  record[1] = stage.green;
  record[2] = stage.blue;
  record[3] = kColourRecordMark;
  record[4] = static_cast<uint8_t>(number);
}

}  // namespace orvin::settings
