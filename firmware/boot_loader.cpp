// SPDX-License-Identifier: MIT
#include "firmware/boot_loader.h"

#include <array>
#include <cstring>

#include "core/api_lock.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/protocol.h"
#include "orvin_dll.h"

namespace orvin::firmware {
namespace {

using device::ExchangeResult;
using device::ExchangeSteps;
using device::ReceiveVariant;
using device::SendVariant;

// Every boot-loader command pauses after its send whether or not the send
// succeeded, and only then looks at the send's result.
ExchangeSteps BootLoaderSteps(SendVariant send, uint32_t send_retry_pause_ms, uint32_t pause_ms,
                              ReceiveVariant receive, uint32_t busy_step_ms,
                              bool require_receive_ok) {
  ExchangeSteps steps;
  steps.send = send;
  steps.send_pause_ms = send_retry_pause_ms;
  steps.pause_ms = pause_ms;
  steps.pause_before_send_check = true;
  steps.receive = receive;
  steps.receive_step_ms = busy_step_ms;
  steps.require_receive_ok = require_receive_ok;
  return steps;
}

// The restart answers at once, before the mouse drops off the bus; only
// the status byte decides.
const ExchangeSteps kEnterSteps =
    BootLoaderSteps(SendVariant::kPaced, 10, 2, ReceiveVariant::kPaced, 5, false);
// The boot loader prepares its flash after the begin frame: a long pause.
const ExchangeSteps kBeginSteps =
    BootLoaderSteps(SendVariant::kPaced, 30, 500, ReceiveVariant::kPaced, 30, true);
// Only the 20 ms pause is paid here, since WriteImage does the retrying: up to three tries per
// page, 100 ms after each failed one, plus 70 ms after each accepted page. A 100-page image
// therefore spends at least 100 x (20 + 70) ms = 9 s in pauses.
const ExchangeSteps kPageSteps =
    BootLoaderSteps(SendVariant::kNormal, 0, 20, ReceiveVariant::kNormal, 0, true);
// The caller judges the status that FinishFirmwareWrite returns.
const ExchangeSteps kFinishSteps =
    BootLoaderSteps(SendVariant::kPaced, 10, 10, ReceiveVariant::kPaced, 10, false);

// One whole exchange under the API lock.
template <size_t N, size_t M>
ExchangeResult LockedExchange(std::array<uint8_t, N>& request, const ExchangeSteps& steps,
                              std::array<uint8_t, M>& ack) {
  // Held until the result is built, so the acknowledgement is read before the lock is released.
  // The callers' retry pauses fall outside it.
  CCriticalSectionAutoLock guard(&core::ApiLock());
  return device::Exchange(request.data(), request.size(), steps, ack.data(), ack.size());
}

// Folds each kind of failure into one code, because the retry loops compare with RESULT_OK and
// nothing else.
uint8_t Verdict(const ExchangeResult& r) { return r.accepted ? RESULT_OK : RESULT_FAILED; }

}  // namespace

uint32_t ImageChecksum(const uint8_t* pages, size_t page_count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < page_count * protocol::boot_loader::kPageSize; ++i) sum += pages[i];
  return sum;
}

uint16_t PageChecksum(const uint8_t* page) {
  uint16_t sum = 0;
  for (size_t i = 0; i < protocol::boot_loader::kPageSize; ++i)
    sum = static_cast<uint16_t>(sum + page[i]);
  return sum;
}

uint8_t EnterBootLoader() {
  device::CommandReport request = device::MakeCommandReport(protocol::cmd::kEnterBootLoader);
  std::memcpy(&request[protocol::boot_loader::kGuardOffset], protocol::boot_loader::kGuard,
              sizeof protocol::boot_loader::kGuard);
  device::CommandReport ack{};
  return Verdict(LockedExchange(request, kEnterSteps, ack));
}

uint8_t BeginFirmwareWrite(uint32_t image_checksum, uint8_t page_count) {
  device::DataReport request = device::MakeDataReport(protocol::cmd::kFirmwareBegin);
  request[protocol::boot_loader::kPageCountOffset] = page_count;
  device::PutLe32(&request[protocol::boot_loader::kImageChecksumOffset], image_checksum);
  device::DataReport ack{};
  return Verdict(LockedExchange(request, kBeginSteps, ack));
}

uint8_t WriteFirmwarePage(const uint8_t* page, uint8_t page_number) {
  device::DataReport request = device::MakeDataReport(protocol::cmd::kFirmwarePage);
  request[protocol::boot_loader::kPageNumberOffset] = page_number;
  std::memcpy(&request[protocol::kPayloadOffset], page, protocol::boot_loader::kPageSize);
  device::PutLe16(&request[protocol::boot_loader::kPageChecksumOffset],
                  PageChecksum(&request[protocol::kPayloadOffset]));
  device::DataReport ack{};
  return Verdict(LockedExchange(request, kPageSteps, ack));
}

uint8_t FinishFirmwareWrite() {
  device::DataReport request = device::MakeDataReport(protocol::cmd::kFirmwareFinish);
  device::DataReport ack{};
  const ExchangeResult r = LockedExchange(request, kFinishSteps, ack);
  // The status is used only once a reply was received. WriteImage calls this once, without
  // retrying, and ends the update on any value but RESULT_OK.
  if (!r.sent) return RESULT_FAILED;
  return r.received ? r.status : 0;
}

}  // namespace orvin::firmware
