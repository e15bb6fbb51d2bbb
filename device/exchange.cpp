/*
 * Runs one command as a single blocking pass on the caller's thread, driven by an ExchangeSteps
 * row. A failed send returns before the acknowledgement buffer is touched, so its old contents
 * stay and the result's status remains 0.
 */
#include "device/exchange.h"

#include <cstring>

#include "device/platform.h"
#include "device/protocol.h"
#include "device/transport.h"

namespace orvin::device {

ExchangeResult Exchange(uint8_t* request, size_t request_len, const ExchangeSteps& steps,
                        uint8_t* ack, size_t ack_len) {
  ExchangeResult result;
  switch (steps.send) {
    case SendVariant::kNormal: result.sent = SendFeatureReport(request, request_len); break;
    case SendVariant::kQuick: result.sent = SendFeatureReportQuick(request, request_len); break;
    case SendVariant::kPaced:
      result.sent = SendFeatureReportPaced(request, request_len, steps.send_pause_ms);
      break;
  }
  if (!result.sent && !steps.pause_before_send_check) return result;
  if (steps.pause_ms > 0) CurrentPlatform().SleepMs(steps.pause_ms);
  if (steps.extra_pause_ms > 0) CurrentPlatform().SleepMs(steps.extra_pause_ms);
  if (!result.sent) return result;

  // Clearing keeps an earlier acknowledgement's status from being judged when the read brings
  // nothing.
  std::memset(ack, 0, ack_len);
  ack[0] =
      ack_len == protocol::kDataReportSize ? protocol::kDataReportId : protocol::kCommandReportId;
  result.received = steps.receive == ReceiveVariant::kPaced
                        ? ReceiveFeatureReportPaced(ack, ack_len, steps.receive_step_ms)
                        : ReceiveFeatureReport(ack, ack_len);
  result.status = ack[protocol::kStatusOffset];
  // A row without require_receive_ok, such as kOneButton, is accepted on the status byte alone,
  // even when the receive returned false.
  result.accepted =
      result.status == protocol::kStatusAccepted && (result.received || !steps.require_receive_ok);
  return result;
}

}  // namespace orvin::device
