#include "forms/records.h"

#include <algorithm>

namespace orvin::forms {

Json DllVersionRecord(uint16_t version) { return Json{{"dllVersion", version}}; }

Json FirmwareVersionRecord(uint16_t version) { return Json{{"firmwareVersion", version}}; }

Json StatusRecord(const std::string& mode, uint16_t status) {
  return Json{{"present", mode != "none"}, {"mode", mode}, {"status", status}};
}

Json InfoRecord(uint16_t firmware, uint16_t bootLoader, uint8_t activeProfile,
                uint8_t profileCount) {
  return Json{{"firmwareVersion", firmware},
              {"bootLoaderVersion", bootLoader},
              {"activeProfile", activeProfile},
              {"profileCount", profileCount}};
}

const char* UpdateStageName(UpdateStage stage) {
  switch (stage) {
    case UpdateStage::kPreparing: return "preparing";
    case UpdateStage::kWriting: return "writing";
    case UpdateStage::kFinishing: return "finishing";
  }
  return "preparing";
}

void UpdateProgress::Report(int32_t value) {
  // Values 1 and 3 come while the mouse is found and restarted into its
  // boot loader; the first value of 4 or more is the accepted start of
  // the write.
  if (!write_started_) {
    if (value < 4) {
      percent_ = std::max(percent_, std::clamp(static_cast<int>(value), 0, 3));
      return;
    }
    write_started_ = true;
    stage_ = UpdateStage::kWriting;
    percent_ = 4;
    return;
  }
  if (pages_written_ < pages_) {
    ++pages_written_;
    // Pages fill 4 to 99; 100 is kept for the finished write.
    percent_ = std::max(percent_, static_cast<int>(4 + 95ULL * pages_written_ / pages_));
    return;
  }
  stage_ = UpdateStage::kFinishing;
  percent_ = 100;
}

Json UpdateProgressRecord(const UpdateProgress& progress, int32_t value) {
  return Json{{"type", "progress"},
              {"percent", progress.percent()},
              {"stage", UpdateStageName(progress.stage())},
              {"value", value}};
}

Json UpdateDoneRecord(int32_t version) {
  return Json{{"type", "result"}, {"result", "updated"}, {"firmwareVersion", version}};
}

Json UpdateFailedRecord(uint8_t code, int percent, const std::string& message) {
  return Json{{"type", "result"},
              {"result", "failed"},
              {"code", code},
              {"progress", percent},
              {"message", message}};
}

Json WatchStartRecord(bool simulated) { return Json{{"type", "start"}, {"simulated", simulated}}; }

Json WatchStopRecord(const std::string& reason) {
  return Json{{"type", "stop"}, {"reason", reason}};
}

Json DeviceChangeRecord(uint8_t code) {
  const char* change = code == DEVICE_ARRIVED               ? "arrived"
                       : code == DEVICE_ARRIVED_BOOT_LOADER ? "arrived-boot-loader"
                       : code == DEVICE_REMOVED             ? "removed"
                                                            : "unknown";
  return Json{{"type", "device"}, {"change", change}, {"code", code}};
}

Json InputEventRecord(uint8_t code, uint8_t value) {
  return Json{{"type", "event"}, {"code", code}, {"value", value}};
}

Json DifferenceRecord(const FieldDifference& d) {
  Json j;
  j["field"] = d.field;
  if (d.mouse) j["mouse"] = *d.mouse;
  if (d.file) j["file"] = *d.file;
  return j;
}

Json DifferencesRecord(const std::vector<FieldDifference>& differences) {
  Json list = Json::array();
  for (const FieldDifference& d : differences) list.push_back(DifferenceRecord(d));
  return Json{{"differences", std::move(list)}};
}

}  // namespace orvin::forms
