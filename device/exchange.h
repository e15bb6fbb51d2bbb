// SPDX-License-Identifier: MIT
// The command exchange every device command is built from: send the
// request with the command's send variant, pause the command's fixed time,
// read the acknowledgement with its receive variant, judge the status.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvin::device {

enum class SendVariant { kNormal, kQuick, kPaced };
enum class ReceiveVariant { kNormal, kPaced };

struct ExchangeSteps {
  SendVariant send = SendVariant::kNormal;
  uint32_t send_pause_ms = 0;        // retry pause of the paced send
  uint32_t pause_ms = 0;             // fixed pause after the send
  uint32_t extra_pause_ms = 0;       // a second fixed pause right after it
  // Pause even when the send failed, and only then look at the send's
  // result. Otherwise a failed send ends the exchange without a pause.
  bool pause_before_send_check = false;
  ReceiveVariant receive = ReceiveVariant::kNormal;
  uint32_t receive_step_ms = 0;      // busy step of the paced receive
  // Success also needs the receive operation to have returned true.
  bool require_receive_ok = false;
};

struct ExchangeResult {
  bool sent = false;       // the send operation returned true
  bool received = false;   // the receive operation returned true
  uint8_t status = 0;      // byte 1 of the acknowledgement (0 if never read)
  bool accepted = false;   // the command's success condition held
};

// request: a built frame (byte 0 report ID). ack/ack_len: the buffer the
// acknowledgement is read into; it is cleared here and its byte 0 set to
// the report ID of its length (64 -> 0xA1, 1041 -> 0xA0).
ExchangeResult Exchange(uint8_t* request, size_t request_len, const ExchangeSteps& steps,
                        uint8_t* ack, size_t ack_len);

}  // namespace orvin::device
