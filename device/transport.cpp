// SPDX-License-Identifier: MIT
#include "device/transport.h"

#include <array>
#include <cstring>

#include "device/link.h"
#include "device/log.h"
#include "device/platform.h"
#include "device/protocol.h"

namespace orvin::device {
namespace {

// Retry schedules. Each send makes one attempt and, after a retryable
// error, this many further tries with the pause after each failed one.
constexpr int kSendFurtherTries = 3;
constexpr int kPacedSendFurtherTries = 4;
constexpr uint32_t kSendPauseMs = 50;
constexpr uint32_t kQuickSendPauseMs = 30;
constexpr int kReceiveFurtherReads = 4;
constexpr uint32_t kReceiveRetryPauseMs = 50;
constexpr int kBusyRereads = 3;
constexpr uint32_t kBusyStepMs = 30;

// The caller's frame as handed over; every further try starts from it,
// not from what a failed call left in the buffer.
class SavedFrame {
 public:
  SavedFrame(const uint8_t* buf, size_t len) : len_(len) { std::memcpy(copy_.data(), buf, len); }
  void RestoreInto(uint8_t* buf) const { std::memcpy(buf, copy_.data(), len_); }

 private:
  std::array<uint8_t, protocol::kDataReportSize> copy_{};
  size_t len_;
};

bool IsBusy(uint8_t status) {
  return status == protocol::kStatusBusy || status == protocol::kStatusBusyAlt;
}

bool Send(uint8_t* buf, size_t len, int further_tries, uint32_t pause_ms) {
  if (len == 0 || len > protocol::kDataReportSize) return false;
  const SavedFrame saved(buf, len);
  HidResult r = ConfigSetFeature(buf, len);
  if (r.ok) return true;
  // A final error ends the send at once, on the first try or a later one:
  // no further try or pause can change it.
  if (!IsRetryableError(r.error)) return false;
  for (int i = 0; i < further_tries; ++i) {
    ORVIN_LOG(ORVIN_LOG_INFO, "write failed with error %u: try %d of %d", r.error, i + 1,
              further_tries);
    saved.RestoreInto(buf);
    r = ConfigSetFeature(buf, len);
    if (r.ok) return true;
    ORVIN_LOG(ORVIN_LOG_INFO, "pause %u ms after a failed write", pause_ms);
    if (!IsRetryableError(r.error)) return false;
    CurrentPlatform().SleepMs(pause_ms);
  }
  ORVIN_LOG(ORVIN_LOG_INFO, "write given up after %d further tries", further_tries);
  return false;
}

bool ReceiveWithRetries(uint8_t* buf, size_t len, uint32_t step_ms, const SavedFrame& saved) {
  HidResult r = ConfigGetFeature(buf, len);
  if (r.ok) {
    if (!IsBusy(buf[protocol::kStatusOffset])) return true;  // accepted or refused
    // Busy: read again, pausing longer after each busy answer.
    bool last_ok = true;
    for (int k = 0; k < kBusyRereads; ++k) {
      saved.RestoreInto(buf);
      r = ConfigGetFeature(buf, len);
      last_ok = r.ok;
      if (!r.ok) continue;
      const uint8_t status = buf[protocol::kStatusOffset];
      if (status == protocol::kStatusAccepted) return true;
      if (IsBusy(status)) {
        ORVIN_LOG(ORVIN_LOG_INFO, "mouse busy (status %u): pause %u ms, read %d of %d", status,
                  static_cast<uint32_t>(k) * step_ms, k + 1, kBusyRereads);
        CurrentPlatform().SleepMs(static_cast<uint32_t>(k) * step_ms);
      }
    }
    return last_ok;
  }
  if (!IsRetryableError(r.error)) return false;
  for (int i = 0; i < kReceiveFurtherReads; ++i) {
    ORVIN_LOG(ORVIN_LOG_INFO, "read failed with error %u: try %d of %d", r.error, i + 1,
              kReceiveFurtherReads);
    saved.RestoreInto(buf);
    r = ConfigGetFeature(buf, len);
    if (r.ok) return true;  // status not looked at here
    ORVIN_LOG(ORVIN_LOG_INFO, "pause %u ms after a failed read", kReceiveRetryPauseMs);
    if (!IsRetryableError(r.error)) return false;
    CurrentPlatform().SleepMs(kReceiveRetryPauseMs);
  }
  ORVIN_LOG(ORVIN_LOG_INFO, "read given up after %d further tries", kReceiveFurtherReads);
  return false;
}

bool Receive(uint8_t* buf, size_t len, uint32_t step_ms) {
  if (len < 2 || len > protocol::kDataReportSize) return false;
  const SavedFrame saved(buf, len);
  if (ReceiveWithRetries(buf, len, step_ms, saved)) return true;
  // A failed read hands back the caller's cleared buffer, never what the
  // HID layer left in it: a caller that judges only the status byte then
  // sees 0, a refusal, and never a stale acceptance.
  saved.RestoreInto(buf);
  return false;
}

}  // namespace

bool IsRetryableError(uint32_t error) {
  switch (error) {
    case hid_error::kNotReady:
    case hid_error::kCrc:
    case hid_error::kWriteFault:
    case hid_error::kInvalidParameter:
    case hid_error::kFunctionFailed: return true;
    default: return false;
  }
}

bool SendFeatureReport(uint8_t* buf, size_t len) {
  return Send(buf, len, kSendFurtherTries, kSendPauseMs);
}

bool SendFeatureReportQuick(uint8_t* buf, size_t len) {
  return Send(buf, len, kSendFurtherTries, kQuickSendPauseMs);
}

bool SendFeatureReportPaced(uint8_t* buf, size_t len, uint32_t pause_ms) {
  return Send(buf, len, kPacedSendFurtherTries, pause_ms);
}

bool ReceiveFeatureReport(uint8_t* buf, size_t len) { return Receive(buf, len, kBusyStepMs); }

bool ReceiveFeatureReportPaced(uint8_t* buf, size_t len, uint32_t step_ms) {
  return Receive(buf, len, step_ms);
}

}  // namespace orvin::device
