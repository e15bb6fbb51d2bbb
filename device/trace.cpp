// SPDX-License-Identifier: MIT
#include "device/trace.h"

#include <atomic>

#include "device/link.h"
#include "device/log.h"
#include "device/platform.h"
#include "device/protocol.h"

namespace orvin::device {
namespace {

namespace cmd = protocol::cmd;
namespace sub = protocol::sub;

// The command last written, so that a read names the command it answers.
std::atomic<uint32_t> g_last_written{0};

// Returns null for a sub-code it does not know, which makes WithSub print the number instead.
const char* ParameterName(uint8_t s) {
  switch (s) {
    case sub::kReportRate: return "report rate";
    case sub::kResponseTime: return "button response time";
    case sub::kAngleSnapping: return "angle snapping";
    case sub::kLiftOffDistance: return "lift-off distance";
    case sub::kPerformance: return "performance settings";
    default: return nullptr;
  }
}

const char* ProfileSlotName(uint8_t s) {
  switch (s) {
    case sub::kResetProfile: return "reset profile";
    case sub::kSyncProfile: return "sync profile";
    case sub::kGetCurrentProfile: return "get current profile";
    case sub::kSetCurrentProfile: return "set current profile";
    case sub::kAddProfile: return "add profile";
    case sub::kDeleteProfile: return "delete profile";
    case sub::kRequestImage: return "request profile image";
    case sub::kProfileCount: return "profile count";
    case sub::kCopyProfile: return "copy profile";
    case sub::kWriteImage: return "write profile image";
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
      case cmd::kFirmwareBegin: return "firmware begin";
      case cmd::kFirmwarePage: return "firmware page";
      case cmd::kFirmwareFinish: return "firmware finish";
      case cmd::kWriteMacroBlock: return "write macro block";
      case cmd::kButton: return "all buttons";
      case cmd::kProfileSlot: return WithSub("profile slot", ProfileSlotName(s), s);
      case cmd::kParameter: return WithSub("parameter", ParameterName(s), s);
      default: break;
    }
  } else {
    switch (code) {
      case cmd::kVersionQuery: return "version query";
      case cmd::kButton: return "one button";
      case cmd::kProfileSlot: return WithSub("profile slot", ProfileSlotName(s), s);
      case cmd::kLightingSaved: return "lighting (saved)";
      case cmd::kParameter: return WithSub("parameter", ParameterName(s), s);
      case cmd::kFactoryReset: return "factory reset";
      case cmd::kReadMacroBlock: return "read macro block";
      case cmd::kLed: return s == sub::kLedOn ? "led on" : s == sub::kLedOff ? "led off" : "led";
      case cmd::kEnterBootLoader: return "enter boot loader";
      case cmd::kLightingPreview: return "lighting (preview)";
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
