// SPDX-License-Identifier: MIT
#include "forms/records.h"

#include <algorithm>

#include "forms/values.h"

namespace orvin::forms {

// Builds the JSON objects that report versions, presence, settings, update progress, events and
// differences. The record functions keep no state: each turns its arguments into a new object, and
// a braced list becomes an object only because its elements are pairs that start with a string
// key. UpdateProgress is the one part with memory: Report is called once per progress report, and
// UpdateProgressRecord then reads the percentage and stage it has reached. DifferencesRecord and
// InputEventRecord rest on smaller helpers here, DifferenceRecord and EventName.
Json DllVersionRecord(uint16_t version) { return Json{{"dllVersion", version}}; }

Json FirmwareVersionRecord(uint16_t version) { return Json{{"firmwareVersion", version}}; }

Json StatusRecord(const std::string& mode, uint16_t status) {
  // A mouse in its boot loader counts as present, since only the mode "none" gives false; a
  // misspelt mode would give true as well.
  Json record{{"present", mode != "none"}, {"mode", mode}, {"status", status}};
  if (mode == "boot-loader") record["recovery"] = kRecoveryCommand;
  return record;
}

std::string BootLoaderNotice() {
  // The std::string around the first literal is needed: kRecoveryCommand is a plain pointer, and
  // two pointers cannot be joined with +.
  return std::string(
             "the mouse waits in its boot loader (a firmware update did not finish); "
             "bring it back with '") +
         kRecoveryCommand + "' and the firmware image";
}

Json BootLoaderInfoRecord() {
  return Json{{"mode", "boot-loader"}, {"recovery", kRecoveryCommand}};
}

Json InfoRecord(uint16_t firmware, uint16_t bootLoader, uint8_t activeProfile,
                uint8_t profileCount) {
  return Json{{"mode", "application"},
              {"firmwareVersion", firmware},
              {"bootLoaderVersion", bootLoader},
              {"activeProfile", activeProfile},
              {"profileCount", profileCount}};
}

Json SettingRecord(int64_t profile, const std::string& field, int64_t value) {
  return Json{{"profile", profile}, {field, value}};
}

Json PerformanceRecord(int64_t profile, int64_t rate, int64_t responseTime, int64_t liftOff,
                       const DpiStages& stages) {
  Json stage_list = Json::array();
  // Lists the whole stage array, whatever stageCount says, so a reader must use stageCount to tell
  // how many are in use.
  for (const DpiStage& s : stages.stage) {
    stage_list.push_back(
        {{"x", s.dpiX}, {"y", s.dpiY}, {"color", ColourText(Rgb{s.red, s.green, s.blue})}});
  }
  return Json{{"profile", profile},
              {"reportRate", rate},
              {"buttonResponseTime", responseTime},
              {"liftOffDistance", liftOff},
              {"dpi",
               {{"stageCount", stages.stageCount},
                {"activeStage", stages.activeStage},
                {"stages", std::move(stage_list)}}}};
}

Json LightingRecord(int64_t profile, const std::string& action, const LightingSettings& l) {
  Json colors = Json::array();
  // Each colour takes three bytes in a row: k = 12 reads bytes 36 to 38, so colors must hold at
  // least 39 bytes.
  for (size_t k = 0; k < 13; ++k) {
    colors.push_back(ColourText(Rgb{l.colors[3 * k], l.colors[3 * k + 1], l.colors[3 * k + 2]}));
  }
  return Json{{"profile", profile},
              {"action", action},
              {"lighting",
               {{"effect", l.effect},
                {"colors", std::move(colors)},
                {"option", l.effectOption},
                {"valueA", l.effectValueA},
                {"valueB", l.effectValueB},
                {"valueC", l.effectValueC}}}};
}

Json ButtonRecord(int64_t profile, const Json& button) {
  Json out{{"profile", profile}};
  // The profile comes first because the keys keep their order of insertion. A "profile" key inside
  // button would replace the value set above.
  for (auto it = button.begin(); it != button.end(); ++it) out[it.key()] = *it;
  return out;
}

// The version is taken as JSON rather than as a number, so a null goes into the record as it is.
Json BackupRecord(const std::string& file, int profileCount, const Json& firmwareVersion) {
  return Json{{"file", file}, {"profileCount", profileCount}, {"firmwareVersion", firmwareVersion}};
}

std::string PersonFieldName(const std::string& field) {
  // Each "name[N]" part becomes "singular N+1"; the last plain part is the
  // field itself, after a colon.
  std::string out, rest = field;
  // Chooses the separator for the next part: a comma after an indexed part, a space after a plain
  // one.
  bool last_indexed = false;
  while (true) {
    const size_t open = rest.find('[');
    const size_t dot = rest.find('.');
    // A dot before the next bracket means that the leading part is plain. "dpi.stages[0].x" first
    // gives "dpi", then "dpi stage 1", and the remaining "x" ends the loop.
    if (open == std::string::npos || (dot != std::string::npos && dot < open)) {
      if (dot == std::string::npos) break;
      out += (out.empty() ? "" : last_indexed ? ", " : " ") + rest.substr(0, dot);
      rest.erase(0, dot + 1);
      last_indexed = false;
      continue;
    }
    const size_t close = rest.find(']', open);
    if (close == std::string::npos) break;
    std::string name = rest.substr(0, open);
    if (name.size() > 1 && name.back() == 's') name.pop_back();
    const std::string digits = rest.substr(open + 1, close - open - 1);
    const auto index = TryParseNumber(digits);
    // An index that is not decimal stops the conversion, and the rest is kept as written:
    // "profiles[1].a[x]" gives "profile 2: a[x]".
    if (!index) break;
    out += (out.empty() ? "" : last_indexed ? ", " : " ") + name + " " + std::to_string(*index + 1);
    last_indexed = true;
    rest.erase(0, close + 1);
    if (!rest.empty() && rest[0] == '.') rest.erase(0, 1);
    // A path that ends in an index has no field left to name, so "buttons[3]" gives "button 4"
    // without a colon.
    if (rest.empty()) return out;
  }
  // Nothing was converted, as with a plain "reportRate", so the text is returned without a colon
  // in front.
  if (out.empty()) return rest;
  return out + ": " + rest;
}

const char* UpdateStageName(UpdateStage stage) {
  switch (stage) {
    case UpdateStage::kPreparing: return "preparing";
    case UpdateStage::kWriting: return "writing";
    case UpdateStage::kFinishing: return "finishing";
  }
  // Reached only by a value outside the enumerators; the switch has no default label.
  return "preparing";
}

// The value matters only until the first one of 4 or more; after that each call counts as one
// step, whatever it carries. The order of calls therefore decides the stage, and one object serves
// one update.
void UpdateProgress::Report(int32_t value) {
  // Values 1 and 3 come while the mouse is found and restarted into its
  // boot loader; the first value of 4 or more is the accepted start of
  // the write.
  if (!write_started_) {
    if (value < 4) {
      // The clamp keeps early values within 0 to 3, below the 4 that marks the start of writing,
      // and the max stops a lower value from moving the percentage back.
      percent_ = std::max(percent_, std::clamp(static_cast<int>(value), 0, 3));
      return;
    }
    write_started_ = true;
    stage_ = UpdateStage::kWriting;
    percent_ = 4;
    // The report that starts the write is not counted as a page.
    return;
  }
  // With pages_ at 0 this branch is never entered, which also keeps the division below from
  // dividing by zero.
  if (pages_written_ < pages_) {
    ++pages_written_;
    // Pages fill 4 to 99; 100 is kept for the finished write.
    percent_ = std::max(percent_, static_cast<int>(4 + 95ULL * pages_written_ / pages_));
    return;
  }
  stage_ = UpdateStage::kFinishing;
  percent_ = 100;
}

Json UpdateProgressRecord(const UpdateProgress& progress) {
  return Json{{"type", "progress"},
              {"percent", progress.percent()},
              {"stage", UpdateStageName(progress.stage())}};
}

Json UpdateDoneRecord(int32_t version) {
  return Json{{"type", "result"}, {"result", "updated"}, {"firmwareVersion", version}};
}

// Shares the type "result" with UpdateDoneRecord; a reader tells the two apart by the "result"
// field.
Json UpdateFailedRecord(uint8_t code, int percent, const std::string& message) {
  return Json{{"type", "result"},
              {"result", "failed"},
              {"code", code},
              {"percent", percent},
              {"message", message}};
}

Json WatchStartRecord(bool simulated) { return Json{{"type", "start"}, {"simulated", simulated}}; }

Json WatchStopRecord(const std::string& reason) {
  return Json{{"type", "stop"}, {"reason", reason}};
}

Json DeviceChangeRecord(uint8_t code) {
  const char* change = code == DEVICE_ARRIVED               ? "arrived"
                       : code == DEVICE_ARRIVED_BOOT_LOADER ? "arrived-boot-loader"
                       : code == DEVICE_CHANGED             ? "changed"
                       : code == DEVICE_REMOVED             ? "removed"
                                                            : "unknown";
  return Json{{"type", "device"}, {"change", change}, {"code", code}};
}

std::string EventName(uint8_t code) {
  if (code == APP_RUN_PROGRAM) return "run-program";
  if (code == APP_RUN_BROWSER) return "run-browser";
  return "";
}

Json InputEventRecord(uint8_t code, uint8_t value) {
  const std::string name = EventName(code);
  // An empty name falls back to the number, so code 40 becomes "event 40".
  return Json{{"type", "event"},
              {"event", name.empty() ? "event " + std::to_string(code) : name},
              {"code", code},
              {"value", value}};
}

Json DifferenceRecord(const FieldDifference& d) {
  Json j;
  j["field"] = d.field;
  // Tests whether the side holds a value, not what that value is, so a held JSON null is still
  // written.
  if (d.mouse) j["mouse"] = *d.mouse;
  if (d.file) j["file"] = *d.file;
  return j;
}

Json DifferencesRecord(const std::vector<FieldDifference>& differences) {
  // Starting from an array makes an empty list come out as [] rather than null.
  Json list = Json::array();
  for (const FieldDifference& d : differences) list.push_back(DifferenceRecord(d));
  return Json{{"differences", std::move(list)}};
}

}  // namespace orvin::forms
