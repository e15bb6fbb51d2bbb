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
  uint32_t send_pause_ms = 0;   // retry pause of the paced send
  uint32_t pause_ms = 0;        // fixed pause after the send
  uint32_t extra_pause_ms = 0;  // a second fixed pause right after it
  // Pause even when the send failed, and only then look at the send's
  // result. Otherwise a failed send ends the exchange without a pause.
  bool pause_before_send_check = false;
  ReceiveVariant receive = ReceiveVariant::kNormal;
  uint32_t receive_step_ms = 0;  // busy step of the paced receive
  // Success also needs the receive operation to have returned true.
  bool require_receive_ok = false;
};

struct ExchangeResult {
  bool sent = false;      // the send operation returned true
  bool received = false;  // the receive operation returned true
  uint8_t status = 0;     // byte 1 of the acknowledgement (0 if never read)
  bool accepted = false;  // the command's success condition held
};

// The steps and pauses of every configuration command, one row each, so
// the timings can be read and reviewed side by side. Columns: send variant,
// retry pause of a paced send, fixed pause, second fixed pause, pause even
// after a failed send, receive variant, busy step of a paced receive,
// success needs the receive to have returned true.
// clang-format off
namespace command_steps {
constexpr SendVariant N = SendVariant::kNormal, Q = SendVariant::kQuick, P = SendVariant::kPaced;
constexpr ReceiveVariant R = ReceiveVariant::kNormal, RP = ReceiveVariant::kPaced;
//                                    send  retry pause extra always recv step recv_ok
// Version queries: the pause comes before the send's result is looked at.
constexpr ExchangeSteps kFirmwareVersion{N,   0,   50,   0,  true,  R,   0,  true};
constexpr ExchangeSteps kBootLoaderVersion{P, 10,  30,   0,  true,  R,   0,  true};
// One value of one profile (command 0x0D, subs 1 to 4).
constexpr ExchangeSteps kReportRate{N,        0,   50,   0,  false, R,   0,  true};
constexpr ExchangeSteps kResponseTime{N,      0,   50,   0,  false, R,   0,  true};
constexpr ExchangeSteps kAngleSnapping{N,     0,   30,   0,  false, R,   0,  true};
constexpr ExchangeSteps kLiftOffDistance{N,   0,   50,   0,  false, R,   0,  true};
constexpr ExchangeSteps kLed{N,               0,  100,   0,  false, R,   0,  true};
// Profile slots (command 0x0B) and the factory reset.
constexpr ExchangeSteps kProfileSlot{N,       0,   50,   0,  false, R,   0,  true};
constexpr ExchangeSteps kSetCurrentProfile{N, 0,  100,   0,  false, R,   0,  true};
constexpr ExchangeSteps kProfileCount{N,      0,   50,  10,  false, R,   0,  true};
constexpr ExchangeSteps kFactoryReset{N,      0,   50,   0,  false, R,   0,  true};
// Lighting, stored and previewed; the performance data report.
constexpr ExchangeSteps kLightingSaved{N,     0,  100,   0,  false, R,   0,  true};
constexpr ExchangeSteps kLightingPreview{N,   0,   10,   0,  false, R,   0,  true};
constexpr ExchangeSteps kPerformance{N,       0,   50,   0,  false, R,   0,  true};
// Whole profiles: image write and request, block request, block write.
constexpr ExchangeSteps kImage{Q,             0,   80,   0,  true,  R,   0,  true};
constexpr ExchangeSteps kBlockRequest{Q,      0,   10,   0,  true,  R,   0,  false};
constexpr ExchangeSteps kBlockWrite{Q,        0,  100,   0,  true,  R,   0,  false};
// Buttons: all 18 as an image, one button, the two launch commands.
constexpr ExchangeSteps kAllButtons{P,       10,   50,   0,  true,  RP, 10,  true};
constexpr ExchangeSteps kOneButton{N,         0,   50,   0,  false, R,   0,  false};
constexpr ExchangeSteps kRunProgram{N,        0,   50,   0,  false, R,   0,  false};
constexpr ExchangeSteps kRunBrowser{N,        0,   80,   0,  false, R,   0,  false};
}  // namespace command_steps
// clang-format on

// Pauses before the second, third and fourth attempt of a macro-block
// write, for the commands that retry it.
constexpr uint32_t kBlockRetryPausesMs[] = {0, 50, 100};

// request: a built frame (byte 0 report ID). ack/ack_len: the buffer the
// acknowledgement is read into; it is cleared here and its byte 0 set to
// the report ID of its length (64 -> 0xA1, 1041 -> 0xA0).
ExchangeResult Exchange(uint8_t* request, size_t request_len, const ExchangeSteps& steps,
                        uint8_t* ack, size_t ack_len);

}  // namespace orvin::device
