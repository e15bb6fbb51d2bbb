// SPDX-License-Identifier: MIT
#include "sim/boot_loader_model.h"

#include <algorithm>

#include "device/frames.h"
#include "device/protocol.h"
#include "sim/settings_model.h"
#include "sim/sim_mouse.h"

namespace orvin::sim {
namespace {

namespace protocol = orvin::protocol;
namespace bl = protocol::boot_loader;

// Plays the mouse's side of a firmware update through handlers that SimMouse calls. OnEnter checks
// the restart and schedules the mode switch; OnBootLoaderFrame then passes begin, page and finish
// frames to handlers that share begun_, the announced values and pages_. Each handler validates
// the frame, then applies a scripted refusal, and touches the update state only when both let it
// through. The handlers rely on the mouse's lock being held already, while the setters and getters
// take it themselves.
constexpr uint32_t kDefaultAppearDelayMs = 1000;
constexpr uint32_t kDefaultReturnDelayMs = 2000;
constexpr uint16_t kDefaultNextVersion = 0x0110;
// The mouse answers a restart or the finish before it leaves the bus.
constexpr uint32_t kLeaveAfterMs = 20;

constexpr uint8_t kAccepted = protocol::kStatusAccepted;

Reply Status(uint8_t status) {
  Reply r;
  r.status = status;
  return r;
}

bool AllZero(const uint8_t* begin, const uint8_t* end) {
  return std::all_of(begin, end, [](uint8_t b) { return b == 0; });
}

// The sum keeps 32 bits: OnFinish compares all of them, OnPage only the low 16.
uint32_t Sum(const uint8_t* begin, const uint8_t* end) {
  uint32_t sum = 0;
  for (const uint8_t* p = begin; p != end; ++p) sum += *p;
  return sum;
}

}  // namespace

BootLoaderModel::BootLoaderModel(SimMouse& mouse) : mouse_(mouse) {
  Reset();
  // Both handlers capture this, so the model must stay at its address for as long as the mouse can
  // deliver frames.
  mouse_.SetHandler(protocol::kCommandReportId, protocol::cmd::kEnterBootLoader,
                    [this](const uint8_t* frame, size_t len) { return OnEnter(frame, len); });
  mouse_.SetModeHandler(SimMouse::Mode::kBootLoader, [this](const uint8_t* frame, size_t len) {
    return OnBootLoaderFrame(frame, len);
  });
}

void BootLoaderModel::Reset() {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  ++epoch_;
  appear_delay_ms_ = kDefaultAppearDelayMs;
  return_delay_ms_ = kDefaultReturnDelayMs;
  next_version_ = kDefaultNextVersion;
  refuse_enter_ = 0;
  never_appear_ = false;
  refuse_begin_ = 0;
  refuse_page_.clear();
  refuse_finish_ = false;
  finish_status_ = 0;
  never_return_ = false;
  ClearState();
  installed_.clear();
  finished_updates_ = 0;
}

// Forgets the write in progress but keeps the installed image, the update count and the scripted
// faults. After an accepted restart or finish the announced values therefore read 0 and
// stored_pages() is empty.
void BootLoaderModel::ClearState() {
  begun_ = false;
  announced_pages_ = 0;
  announced_checksum_ = 0;
  pages_.clear();
}

// ---- configuration ----------------------------------------------------------

void BootLoaderModel::set_appear_delay_ms(uint32_t ms) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  appear_delay_ms_ = ms;
}
void BootLoaderModel::set_return_delay_ms(uint32_t ms) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return_delay_ms_ = ms;
}
void BootLoaderModel::set_next_firmware_version(uint16_t word) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  next_version_ = word;
}
void BootLoaderModel::RefuseEnter(int times) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  refuse_enter_ = times;
}
void BootLoaderModel::NeverAppear() {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  never_appear_ = true;
}
void BootLoaderModel::RefuseBegin(int times) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  refuse_begin_ = times;
}
void BootLoaderModel::RefusePage(size_t index, int times) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  // Replaces any count still left for this page; it does not add to it.
  refuse_page_[index] = times;
}
void BootLoaderModel::RefuseFinish(uint8_t status) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  // Stays in force until Reset, unlike the counted refusals, which run out.
  refuse_finish_ = true;
  finish_status_ = status;
}
void BootLoaderModel::NeverReturn() {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  never_return_ = true;
}

// ---- observation ------------------------------------------------------------

uint8_t BootLoaderModel::announced_pages() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return announced_pages_;
}
uint32_t BootLoaderModel::announced_checksum() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return announced_checksum_;
}
std::vector<std::vector<uint8_t>> BootLoaderModel::stored_pages() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return pages_;
}
std::vector<uint8_t> BootLoaderModel::installed_image() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return installed_;
}
int BootLoaderModel::finished_updates() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return finished_updates_;
}

// ---- the firmware's side (called under the mouse's lock) --------------------

void BootLoaderModel::LeaveLater(SimMouse::Mode next, uint32_t delay_ms) {
  // The copy ties the switch to the present epoch. If epoch_ is 1 now and a Reset makes it 2
  // before the timer fires, the copy still holds 1 and the switch is dropped.
  const uint64_t epoch = epoch_;
  mouse_.clock().Schedule(kLeaveAfterMs, [this, next, delay_ms, epoch] {
    {
      std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
      if (epoch != epoch_) return;  // reset meanwhile
    }
    // Outside the mouse's lock: the switch hands device changes to the
    // listener.
    mouse_.SwitchMode(next, delay_ms);
  });
}

Reply BootLoaderModel::OnEnter(const uint8_t* frame, size_t len) {
  if (len != protocol::kCommandReportSize) return Status(kStatusRefused);
  const uint8_t* guard = frame + bl::kGuardOffset;
  if (!std::equal(std::begin(bl::kGuard), std::end(bl::kGuard), guard))
    return Status(kStatusRefused);
  // Only a restart with the right length and guard uses up a refusal: after RefuseEnter(2), two
  // valid restarts fail and the third is accepted.
  if (refuse_enter_ > 0) {
    --refuse_enter_;
    return Status(kStatusRefused);
  }
  const SimMouse::Mode next = never_appear_ ? SimMouse::Mode::kAbsent : SimMouse::Mode::kBootLoader;
  const uint32_t delay = appear_delay_ms_;
  // Pages left from an abandoned write are dropped, so the boot loader starts by needing a new
  // begin frame.
  ClearState();
  LeaveLater(next, delay);
  return Status(kAccepted);
}

Reply BootLoaderModel::OnBootLoaderFrame(const uint8_t* frame, size_t len) {
  if (len != protocol::kDataReportSize || frame[0] != protocol::kDataReportId) {
    return Status(kStatusRefused);
  }
  switch (frame[protocol::kCodeOffset]) {
    case protocol::cmd::kFirmwareBegin: return OnBegin(frame);
    case protocol::cmd::kFirmwarePage: return OnPage(frame);
    case protocol::cmd::kFirmwareFinish: return OnFinish(frame);
    default: return Status(kStatusRefused);
  }
}

Reply BootLoaderModel::OnBegin(const uint8_t* frame) {
  const uint8_t count = frame[bl::kPageCountOffset];
  // The bytes before the page count and after the four checksum bytes must be 0, so a stray value
  // there refuses the frame.
  const bool well_formed =
      AllZero(frame + 2, frame + bl::kPageCountOffset) && count <= bl::kMaxPages &&
      AllZero(frame + bl::kImageChecksumOffset + 4, frame + protocol::kDataReportSize);
  if (!well_formed) return Status(kStatusRefused);
  if (refuse_begin_ > 0) {
    --refuse_begin_;
    return Status(kStatusRefused);
  }
  begun_ = true;
  announced_pages_ = count;
  announced_checksum_ = device::GetLe32(frame + bl::kImageChecksumOffset);
  // Every slot starts empty, which OnFinish takes as a page not received. A repeated begin thus
  // discards the pages stored so far.
  pages_.assign(count, {});
  return Status(kAccepted);
}

Reply BootLoaderModel::OnPage(const uint8_t* frame) {
  const uint8_t number = frame[bl::kPageNumberOffset];
  // The lower bound is tested before the subtraction, which would otherwise turn a smaller number
  // into a huge unsigned index.
  if (!begun_ || number < protocol::kFirmwareFirstPageNumber) return Status(kStatusRefused);
  const size_t index = number - protocol::kFirmwareFirstPageNumber;
  const uint8_t* payload = frame + protocol::kPayloadOffset;
  const uint8_t* payload_end = payload + bl::kPageSize;
  // The page checksum is the byte sum cut to 16 bits: a sum of 0x10203 would be compared as
  // 0x0203.
  const bool well_formed = index < announced_pages_ &&
                           device::GetLe16(frame + bl::kPageChecksumOffset) ==
                               static_cast<uint16_t>(Sum(payload, payload_end)) &&
                           AllZero(frame + bl::kPageChecksumOffset + 2, payload) &&
                           AllZero(payload_end, frame + protocol::kDataReportSize);
  if (!well_formed) return Status(kStatusRefused);
  auto refusal = refuse_page_.find(index);
  if (refusal != refuse_page_.end() && refusal->second > 0) {
    --refusal->second;
    return Status(kStatusRefused);
  }
  // Storing by index lets pages arrive in any order, and a page sent again replaces its earlier
  // copy.
  pages_[index].assign(payload, payload_end);
  return Status(kAccepted);
}

Reply BootLoaderModel::OnFinish(const uint8_t* frame) {
  if (!AllZero(frame + 2, frame + protocol::kDataReportSize) || !begun_)
    return Status(kStatusRefused);
  std::vector<uint8_t> image;
  for (const std::vector<uint8_t>& page : pages_) {
    if (page.empty()) return Status(kStatusRefused);  // a page never arrived
    image.insert(image.end(), page.begin(), page.end());
  }
  // A mismatch leaves begun_ and the pages as they are, so the host can resend a page and finish
  // again.
  if (Sum(image.data(), image.data() + image.size()) != announced_checksum_) {
    return Status(kStatusRefused);
  }
  // Returns before anything is installed, and the write stays open.
  if (refuse_finish_) return Status(finish_status_);
  installed_ = std::move(image);
  ++finished_updates_;
  mouse_.settings().set_firmware_version(next_version_);
  // Until the mouse leaves, further pages or a second finish are refused because begun_ is false
  // again.
  ClearState();
  const SimMouse::Mode next =
      never_return_ ? SimMouse::Mode::kAbsent : SimMouse::Mode::kApplication;
  // The delay counts from the moment of leaving: by default the application mode is back 20 + 2000
  // = 2020 virtual ms after this finish.
  const uint32_t delay = return_delay_ms_;
  LeaveLater(next, delay);
  return Status(kAccepted);
}

}  // namespace orvin::sim
