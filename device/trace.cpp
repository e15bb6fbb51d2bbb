// SPDX-License-Identifier: MIT
#include "device/trace.h"

#include <atomic>

#include "device/link.h"
#include "device/log.h"
#include "device/platform.h"
#include "device/protocol.h"

namespace orvin::device {
namespace {

// The command last written, so that a read names the command it answers.
std::atomic<uint32_t> g_last_written{0};

const char* ParameterName(uint8_t s) {
  switch (s) {
    case protocol::sub::kReportRate: return "report rate";
    case protocol::sub::kResponseTime: return "button response time";
    case protocol::sub::kAngleSnapping: return "angle snapping";
    case protocol::sub::kLiftOffDistance: return "lift-off distance";
    case protocol::sub::kPerformance: return "performance settings";
    default: return nullptr;
  }
}

const char* ProfileSlotName(uint8_t s) {
  switch (s) {
    case protocol::sub::kResetProfile: return "reset profile";
    case protocol::sub::kSyncProfile: return "sync profile";
    case protocol::sub::kGetCurrentProfile: return "get current profile";
    case protocol::sub::kSetCurrentProfile: return "set current profile";
    case protocol::sub::kAddProfile: return "add profile";
    case protocol::sub::kDeleteProfile: return "delete profile";
    case protocol::sub::kRequestImage: return "request profile image";
    case protocol::sub::kProfileCount: return "profile count";
    case protocol::sub::kCopyProfile: return "copy profile";
    case protocol::sub::kWriteImage: return "write profile image";
    default: return nullptr;
  }
}

std::string WithSub(const char* family, const char* name, uint8_t s) {
  if (name != nullptr) return std::string(family) + ": " + name;
  return std::string(family) + " (sub 0x" + device::HexBytes(&s, 1) + ")";
}

void Trace(const char* verb, const uint8_t* buf, size_t len, const HidResult& result,
           const std::string& what) {
  std::string line = std::string(verb) + " " + (len > 0 ? device::HexBytes(buf, 1) : "--") + " " +
                     what + " (" + std::to_string(len) + " bytes";
  if (!result.ok) line += ", failed with error " + std::to_string(result.error);
  line += "): " + device::HexBytes(buf, len);
  device::LogLine(ORVIN_LOG_DEBUG, line);
}

}  // namespace

std::string CommandName(uint8_t report_id, uint8_t code, uint8_t s) {
  if (report_id == protocol::kDataReportId) {
    switch (code) {
      case protocol::cmd::kFirmwareBegin: return "firmware begin";
      case protocol::cmd::kFirmwarePage: return "firmware page";
      case protocol::cmd::kFirmwareFinish: return "firmware finish";
      case protocol::cmd::kWriteMacroBlock: return "write macro block";
      case protocol::cmd::kButton: return "all buttons";
      case protocol::cmd::kProfileSlot: return WithSub("profile slot", ProfileSlotName(s), s);
      case protocol::cmd::kParameter: return WithSub("parameter", ParameterName(s), s);
      default: break;
    }
  } else {
    switch (code) {
      case protocol::cmd::kVersionQuery: return "version query";
      case protocol::cmd::kButton: return "one button";
      case protocol::cmd::kProfileSlot: return WithSub("profile slot", ProfileSlotName(s), s);
      case protocol::cmd::kLightingSaved: return "lighting (saved)";
      case protocol::cmd::kParameter: return WithSub("parameter", ParameterName(s), s);
      case protocol::cmd::kFactoryReset: return "factory reset";
      case protocol::cmd::kReadMacroBlock: return "read macro block";
      case protocol::cmd::kLed:
        return s == protocol::sub::kLedOn    ? "led on"
               : s == protocol::sub::kLedOff ? "led off"
                                             : "led";
      case protocol::cmd::kEnterBootLoader: return "enter boot loader";
      case protocol::cmd::kLightingPreview: return "lighting (preview)";
      default: break;
    }
  }
  return "command 0x" + device::HexBytes(&code, 1);
}

void TraceWritten(const uint8_t* buf, size_t len, const HidResult& result) {
  if (!device::LogOn(ORVIN_LOG_DEBUG) || len < 3) return;
  g_last_written.store(uint32_t{buf[0]} << 16 | uint32_t{buf[1]} << 8 | buf[2],
                       std::memory_order_relaxed);
  try {
    Trace("sent", buf, len, result, CommandName(buf[0], buf[1], buf[2]));
  } catch (...) {
    // A trace line that cannot be built is left out.
  }
}

void TraceRead(const uint8_t* buf, size_t len, const HidResult& result) {
  if (!device::LogOn(ORVIN_LOG_DEBUG) || len < 2) return;
  const uint32_t last = g_last_written.load(std::memory_order_relaxed);
  try {
    const std::string answered =
        CommandName(static_cast<uint8_t>(last >> 16), static_cast<uint8_t>(last >> 8),
                    static_cast<uint8_t>(last));
    Trace("read", buf, len, result,
          "status " + std::to_string(buf[protocol::kStatusOffset]) + " (after " + answered + ")");
  } catch (...) {
  }
}

}  // namespace orvin::device
