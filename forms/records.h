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
#include "orvin_dll.h"

namespace orvin::forms {

// {"dllVersion":50}
Json DllVersionRecord(uint16_t version);
// {"firmwareVersion":105}
Json FirmwareVersionRecord(uint16_t version);
// {"present":true,"mode":"application","status":1}; mode is
// "application", "boot-loader" or "none".
Json StatusRecord(const std::string& mode, uint16_t status);
// A mouse left in its boot loader (an interrupted firmware update) and
// what brings it back.
constexpr const char* kRecoveryCommand = "orvinctl firmware update FILE";
std::string BootLoaderNotice();  // "the mouse waits in its boot loader ...; run 'orvinctl firmware
                                 // update FILE' ..."
// {"mode":"boot-loader","recovery":"orvinctl firmware update FILE"}
Json BootLoaderInfoRecord();
// {"mode":"application","firmwareVersion":105,"bootLoaderVersion":102,"activeProfile":1,"profileCount":3}
Json InfoRecord(uint16_t firmware, uint16_t bootLoader, uint8_t activeProfile,
                uint8_t profileCount);

// One value of one profile, named as in the profile file:
// {"profile":1,"reportRate":500}.
Json SettingRecord(int64_t profile, const std::string& field, int64_t value);
// The performance settings of a profile in the names of the profile file:
// {"profile":1,"reportRate":1000,"buttonResponseTime":10,"liftOffDistance":0,
//  "dpi":{"stageCount":6,"activeStage":2,"stages":[{"x":400,"y":400,"color":"ffff00"},...]}}
Json PerformanceRecord(int64_t profile, int64_t rate, int64_t responseTime, int64_t liftOff,
                       const DpiStages& stages);
// {"profile":1,"action":"save","lighting":{...}} with the lighting object of
// the profile file.
Json LightingRecord(int64_t profile, const std::string& action, const LightingSettings& lighting);
// One button of a profile: {"profile":1,"button":4,"action":"key","key":"F5","param":0}
// (button: the object of the profile file's buttons list).
Json ButtonRecord(int64_t profile, const Json& button);
// {"file":"mouse.json","profileCount":3,"firmwareVersion":105}
Json BackupRecord(const std::string& file, int profileCount, const Json& firmwareVersion);

// A field of a document as a person reads it, counting from 1:
// "profiles[1].buttons[4].key" is "profile 2, button 5: key",
// "dpi.stages[0].x" is "dpi stage 1: x".
std::string PersonFieldName(const std::string& field);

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

// {"type":"progress","percent":37,"stage":"writing"}
Json UpdateProgressRecord(const UpdateProgress& progress);
// {"type":"result","result":"updated","firmwareVersion":110}
Json UpdateDoneRecord(int32_t version);
// {"type":"result","result":"failed","code":84,"percent":37,"message":"..."}
Json UpdateFailedRecord(uint8_t code, int percent, const std::string& message);

// {"type":"start","simulated":false} and {"type":"stop","reason":"interrupted"}
Json WatchStartRecord(bool simulated);
Json WatchStopRecord(const std::string& reason);
// {"type":"device","change":"arrived","code":1}; change is "arrived",
// "arrived-boot-loader", "changed" (by another program), "removed" or
// "unknown".
Json DeviceChangeRecord(uint8_t code);
// The name of an event code of the mouse's own: 35 and 36 are the run
// requests of the launch buttons (the application functions of the same
// numbers, run-program and run-browser); the other codes carry no name,
// "" for them.
std::string EventName(uint8_t code);
// {"type":"event","event":"run-program","code":35,"value":1}; "event" is
// "event N" for a code without a name.
Json InputEventRecord(uint8_t code, uint8_t value);

// {"field":"reportRate","mouse":500,"file":1000}; a side without the
// field is left out, a field the mouse does not report has "mouse":null.
Json DifferenceRecord(const FieldDifference& difference);
// {"differences":[...]} with one record per difference.
Json DifferencesRecord(const std::vector<FieldDifference>& differences);

}  // namespace orvin::forms
