// SPDX-License-Identifier: MIT
// The records that a host prints or passes on as JSON for what the library
// reports: versions, the mouse's presence, a firmware update's progress
// and end, the listener's and capture's notices, and the differences
// between a document and the mouse. Keys are camelCase; records that a
// command prints as it goes carry a "type".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/backup_json.h"
#include "forms/file_io.h"

namespace orvin::forms {

// {"dllVersion":50}
Json DllVersionRecord(uint16_t version);
// {"firmwareVersion":105}
Json FirmwareVersionRecord(uint16_t version);
// {"present":true,"mode":"application","status":1}; mode is
// "application", "boot-loader" or "none".
Json StatusRecord(const std::string& mode, uint16_t status);
// {"firmwareVersion":105,"bootLoaderVersion":102,"activeProfile":1,"profileCount":3}
Json InfoRecord(uint16_t firmware, uint16_t bootLoader, uint8_t activeProfile,
                uint8_t profileCount);

// A firmware update's stages, in order.
enum class UpdateStage { kPreparing, kWriting, kFinishing };
const char* UpdateStageName(UpdateStage stage);  // "preparing", "writing", "finishing"

// Turns the update thread's progress reports into a percentage that only
// rises, from 0 to 100, with its stage. The thread's own values run past
// 100 on the last pages of a large image and say nothing about which
// report is the last page; counting the reports does: one or more reports
// while the mouse is prepared, one when the boot loader accepts the
// write, one per page, one when the write is finished.
class UpdateProgress {
 public:
  explicit UpdateProgress(uint32_t pages) : pages_(pages) {}
  // One FW_PROGRESS report with its value.
  void Report(int32_t value);
  int percent() const { return percent_; }
  UpdateStage stage() const { return stage_; }

 private:
  uint32_t pages_;
  uint32_t pages_written_ = 0;
  bool write_started_ = false;
  int percent_ = 0;
  UpdateStage stage_ = UpdateStage::kPreparing;
};

// {"type":"progress","percent":37,"stage":"writing","value":37}; value is
// what the thread reported.
Json UpdateProgressRecord(const UpdateProgress& progress, int32_t value);
// {"type":"result","result":"updated","firmwareVersion":110}
Json UpdateDoneRecord(int32_t version);
// {"type":"result","result":"failed","code":84,"progress":37,"message":"..."}
Json UpdateFailedRecord(uint8_t code, int percent, const std::string& message);

// {"type":"start","simulated":false} and {"type":"stop","reason":"interrupted"}
Json WatchStartRecord(bool simulated);
Json WatchStopRecord(const std::string& reason);
// {"type":"device","change":"arrived","code":1}; change is "arrived",
// "arrived-boot-loader", "removed" or "unknown".
Json DeviceChangeRecord(uint8_t code);
// {"type":"event","code":1,"value":2}
Json InputEventRecord(uint8_t code, uint8_t value);

// {"field":"reportRate","mouse":500,"file":1000}; a side without the
// field is left out, a field the mouse does not report has "mouse":null.
Json DifferenceRecord(const FieldDifference& difference);
// {"differences":[...]} with one record per difference.
Json DifferencesRecord(const std::vector<FieldDifference>& differences);

}  // namespace orvin::forms
