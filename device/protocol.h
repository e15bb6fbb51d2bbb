// SPDX-License-Identifier: MIT
// Every identity value, report frame constant, command code and sub-code
// that the library and the mouse share. No other file spells these numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvin::protocol {

// Identity of the mouse.
constexpr uint16_t kVendorId = 0x3F1C;
constexpr uint16_t kProductApplication = 0x2A17;
constexpr uint16_t kProductBootLoader = 0x2A16;
constexpr uint16_t kConfigUsagePage = 0xFF01;
constexpr uint16_t kConfigUsage = 2;
constexpr uint16_t kEventUsagePage = 0xFF02;
constexpr uint16_t kEventUsage = 1;

// Report frames.
constexpr uint8_t kCommandReportId = 0xA1;
constexpr uint8_t kDataReportId = 0xA0;
constexpr size_t kCommandReportSize = 64;
constexpr size_t kDataReportSize = 1041;
constexpr size_t kBlockSize = 1024;    // payload of a data report
constexpr size_t kPayloadOffset = 16;  // payload starts at byte 16
constexpr size_t kAnswerOffset = 16;   // query answers start at byte 16
constexpr size_t kCodeOffset = 1;      // command code when written
constexpr size_t kStatusOffset = 1;    // status when read back
constexpr size_t kSubOffset = 2;
constexpr size_t kProfileOffset = 5;
constexpr size_t kValueOffset = 6;  // a value or a second profile number

// Button frames: the macro-block write and request carry the button index
// in byte 2 and the write its 16-bit block sum in bytes 7 and 8; the
// one-button command carries the button index in byte 6 and the seven code
// bytes from byte 16 (the launch form: the target length in bytes 18, 19).
constexpr size_t kBlockButtonOffset = 2;
constexpr size_t kBlockSumOffset = 7;
constexpr size_t kButtonIndexOffset = 6;
constexpr size_t kButtonCodeOffset = 16;
constexpr size_t kLaunchLengthOffset = 18;

// Status byte of an acknowledgement.
constexpr uint8_t kStatusAccepted = 1;
constexpr uint8_t kStatusBusy = 3;
constexpr uint8_t kStatusBusyAlt = 4;

// Command codes (byte 1 of a written frame).
namespace cmd {
constexpr uint8_t kVersionQuery = 0x02;     // 0xA1
constexpr uint8_t kButton = 0x0A;           // 0xA1 one button; 0xA0 sub 0x1F all buttons
constexpr uint8_t kProfileSlot = 0x0B;      // 0xA1 slots, image request; 0xA0 sub 0x17 image write
constexpr uint8_t kLightingSaved = 0x0C;    // 0xA1
constexpr uint8_t kParameter = 0x0D;        // 0xA1 subs 1..4; 0xA0 sub 0x1F performance
constexpr uint8_t kFactoryReset = 0x0E;     // 0xA1
constexpr uint8_t kWriteMacroBlock = 0x21;  // 0xA0
constexpr uint8_t kReadMacroBlock = 0x25;   // 0xA1
constexpr uint8_t kLed = 0x2C;              // 0xA1
constexpr uint8_t kEnterBootLoader = 0x3A;  // 0xA1
constexpr uint8_t kLightingPreview = 0x3C;  // 0xA1
constexpr uint8_t kFirmwareBegin = 0x03;    // 0xA0
constexpr uint8_t kFirmwarePage = 0x06;     // 0xA0
constexpr uint8_t kFirmwareFinish = 0x09;   // 0xA0
}  // namespace cmd

// Sub-codes (byte 2).
namespace sub {
// kParameter
constexpr uint8_t kReportRate = 0x01;
constexpr uint8_t kResponseTime = 0x02;
constexpr uint8_t kAngleSnapping = 0x03;
constexpr uint8_t kLiftOffDistance = 0x04;
constexpr uint8_t kPerformance = 0x1F;  // data report
// kProfileSlot
constexpr uint8_t kResetProfile = 0x01;
constexpr uint8_t kSyncProfile = 0x02;
constexpr uint8_t kGetCurrentProfile = 0x03;
constexpr uint8_t kSetCurrentProfile = 0x04;
constexpr uint8_t kAddProfile = 0x05;
constexpr uint8_t kDeleteProfile = 0x06;
constexpr uint8_t kRequestImage = 0x07;
constexpr uint8_t kProfileCount = 0x09;
constexpr uint8_t kCopyProfile = 0x0A;
constexpr uint8_t kWriteImage = 0x17;  // data report
// kButton
constexpr uint8_t kAllButtons = 0x1F;  // data report
// kLed
constexpr uint8_t kLedOn = 0x0A;
constexpr uint8_t kLedOff = 0x0B;
}  // namespace sub

// Whether a written report changes what the mouse keeps: every command but
// the queries (version, current profile, profile count, image and macro
// block requests) and the lighting preview, which saves nothing.
inline bool ChangesTheMouse(const uint8_t* report, size_t len) {
  if (len <= kSubOffset) return false;
  const uint8_t code = report[kCodeOffset];
  if (report[0] == kCommandReportId) {
    if (code == cmd::kVersionQuery || code == cmd::kReadMacroBlock ||
        code == cmd::kLightingPreview) {
      return false;
    }
    if (code == cmd::kProfileSlot) {
      const uint8_t s = report[kSubOffset];
      return s != sub::kGetCurrentProfile && s != sub::kRequestImage && s != sub::kProfileCount;
    }
  }
  return true;
}

// Firmware pages go to the device numbered from this value on.
constexpr uint8_t kFirmwareFirstPageNumber = 12;

// Boot-loader frames.
namespace boot_loader {
// The three bytes the mouse's firmware requires in bytes 5 to 7 of the
// restart command before it leaves application mode.
constexpr uint8_t kGuard[3] = {0x5A, 0xA5, 0x3C};
constexpr size_t kGuardOffset = 5;
// Begin frame: page count, then the 32-bit image checksum.
constexpr size_t kPageCountOffset = 16;
constexpr size_t kImageChecksumOffset = 17;
// Page frame: device page number, then the 16-bit page checksum; the page
// itself is the frame's payload.
constexpr size_t kPageNumberOffset = 2;
constexpr size_t kPageChecksumOffset = 3;
constexpr size_t kPageSize = kBlockSize;
constexpr size_t kMaxPages = 100;
}  // namespace boot_loader

// Device-interface path texts of the device-change notifications.
constexpr const char kPathVendor[] = "VID_3F1C";
constexpr const char kPathApplication[] = "PID_2A17";
constexpr const char kPathInterface0[] = "MI_00";
constexpr const char kPathBootLoader[] = "PID_2A16";

// Event input reports of the event collection (0xFF02/1), as hidapi
// delivers them: byte 0 the report ID, byte 1 the event code, byte 2 the
// event value, bytes 3 to 8 unused.
constexpr size_t kEventReportSize = 9;
constexpr uint8_t kEventReportIdInitial = 3;  // byte 0 of the reader's buffer before any read
constexpr size_t kEventCodeOffset = 1;
constexpr size_t kEventValueOffset = 2;
// The event codes passed on to the host; every other code is dropped.
constexpr uint8_t kPassedEventCodes[] = {1, 2, 3, 4, 5, 6, 35, 36};

}  // namespace orvin::protocol
