// SPDX-License-Identifier: MIT
#include "firmware/update.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "core/api_lock.h"
#include "core/arrival_notice.h"
#include "core/process_turn.h"
#include "core/state.h"
#include "device/link.h"
#include "device/log.h"
#include "device/platform.h"
#include "device/thread_annotations.h"
#include "firmware/boot_loader.h"
#include "firmware/update_policy.h"
#include "orvin_dll.h"

namespace orvin::firmware {
namespace {

constexpr int32_t kValueStarted = 1;
constexpr int32_t kValueBootLoaderOpen = 3;
constexpr int32_t kValueWriting = 4;
constexpr int32_t kValueFinished = 100;
constexpr int32_t kValueNoDevice = 2;

void Pause(uint32_t ms) { device::CurrentPlatform().SleepMs(ms); }

// One search or close of the link, as a whole step under the API lock.
// A link the update opens is the update's until it ends (core::UpdateHold);
// one that another program keeps is closed again and counts as not found.
bool OpenLinkStep(uint16_t product_id) {
  CCriticalSectionAutoLock guard(&core::ApiLock());
  if (!device::OpenConfigInterface(product_id)) return false;
  if (core::UpdateHold::HoldOpenLink()) return true;
  device::CloseConfigLink();
  return false;
}
void CloseLinkStep() {
  CCriticalSectionAutoLock guard(&core::ApiLock());
  device::CloseConfigLink();
}

// Set as the running update's final report (any code but FW_PROGRESS) is
// handed to the host's callback, before it runs: from then on the thread
// only returns, so a host that saw that report may close and have the
// thread joined (waited for, bounded, while it returns).
std::atomic<bool> g_final_started{false};

// The thread's code and value, handed to the callback by address. A report
// that sets no value repeats the previous one.
class Progress {
 public:
  explicit Progress(std::unique_ptr<core::UpdateHold>* hold) : hold_(hold) {}
  void Report(uint8_t code, int32_t value) {
    code_ = code;
    value_ = value;
    if (code != FW_PROGRESS) hold_->reset();
    // A host that sees the final report may close from another thread at
    // once: Close_device then waits, bounded, for this callback to return.
    if (code != FW_PROGRESS) g_final_started.store(true);
    FirmwareProgressCallback callback = core::g_firmware_progress_callback.load();
    if (callback != nullptr) callback(&code_, &value_);
  }

 private:
  std::unique_ptr<core::UpdateHold>* hold_;
  uint8_t code_ = 0;
  int32_t value_ = 0;
};

// The policy's world: the configuration link under the API lock (one
// search, the close, each whole boot-loader exchange), the platform's
// sleep and the host's progress callback.
class LinkUpdateIo final : public UpdateIo {
 public:
  explicit LinkUpdateIo(Progress* progress) : progress_(progress) {}
  bool Find(uint16_t product_id) override { return OpenLinkStep(product_id); }
  void CloseLink() override { CloseLinkStep(); }
  uint8_t EnterBootLoader() override { return firmware::EnterBootLoader(); }
  uint8_t BeginWrite(uint32_t image_checksum, uint8_t page_count) override {
    return BeginFirmwareWrite(image_checksum, page_count);
  }
  uint8_t WritePage(const uint8_t* page, uint8_t page_number) override {
    return WriteFirmwarePage(page, page_number);
  }
  uint8_t FinishWrite() override { return FinishFirmwareWrite(); }
  bool ReadVersion(uint16_t* version) override { return Get_fw_version(version) == RESULT_OK; }
  void Sleep(uint32_t ms) override { Pause(ms); }
  bool ListenerRuns() override { return core::Arrivals().ListenerRuns(&device::CurrentPlatform()); }
  uint64_t Arrivals(uint8_t code) override { return core::Arrivals().Count(code); }
  // Only the system's own pause ends early at the arrival, where the system
  // says its pauses may (the page's may not). A substituted platform's
  // passes on its own clock (the simulated mouse's virtual time, whose
  // arrivals come with the pause), so it takes the whole pause.
  void SleepUntilArrival(uint32_t ms, uint8_t code, uint64_t seen) override {
    device::Platform& platform = device::CurrentPlatform();
    if (&platform != &device::ProductionPlatform() || !platform.PausesEndAtNotices()) {
      return Pause(ms);
    }
    core::Arrivals().SleepUntilPast(ms, code, seen);
  }
  void Report(uint8_t code, int32_t value) override {
    if (progress_ != nullptr) progress_->Report(code, value);
  }

 private:
  Progress* progress_;
};

// Tries once per try of the window, pausing as it says after a failed try.
template <typename Try>
bool Retry(UpdateIo& io, const RetryWindow& window, Try&& try_once) {
  for (int t = 0; t < window.tries; ++t) {
    if (try_once(t)) return true;
    if (t + 1 < window.tries || window.pause_after_last) io.Sleep(window.PauseAfter(t));
  }
  return false;
}

// Waits for the mouse to appear under product_id, over window's tries and
// pauses (see UpdatePolicy): every try searches without a listener; with
// one, a try searches once the listener has reported arrival (counted past
// seen) or when it is the last, and a pause ends at that report.
bool WaitForMouse(UpdateIo& io, const RetryWindow& window, uint16_t product_id, uint8_t arrival,
                  uint64_t seen) {
  const bool listening = io.ListenerRuns();
  for (int t = 0; t < window.tries; ++t) {
    const bool last = t + 1 == window.tries;
    const bool arrived = !listening || io.Arrivals(arrival) > seen;
    if ((arrived || last) && io.Find(product_id)) return true;
    if (last && !window.pause_after_last) break;
    if (arrived) {
      io.Sleep(window.PauseAfter(t));
    } else {
      io.SleepUntilArrival(window.PauseAfter(t), arrival, seen);
    }
  }
  return false;
}

// The thread's code and value as the policy reports them: a report that
// sets no value repeats the previous one.
class Reports {
 public:
  explicit Reports(UpdateIo& io) : io_(io) {}
  void operator()(uint8_t code) { io_.Report(code, value_); }
  void operator()(uint8_t code, int32_t value) {
    value_ = value;
    io_.Report(code, value_);
  }

 private:
  UpdateIo& io_;
  int32_t value_ = 0;
};

// Application mode: restart into the boot loader and open it.
bool SwitchToBootLoader(UpdateIo& io, const UpdatePolicy& policy, Reports& report) {
  // Counted before the restart: the boot loader may arrive at once.
  const uint64_t seen = io.Arrivals(DEVICE_ARRIVED_BOOT_LOADER);
  if (!Retry(io, policy.enter, [&](int) { return io.EnterBootLoader() == RESULT_OK; })) {
    report(FW_ERR_ENTER_BOOT_LOADER);
    return false;
  }
  report(FW_PROGRESS);
  // The application-mode handle dies with the restart.
  io.CloseLink();
  if (!WaitForMouse(io, policy.boot_loader_open, protocol::kProductBootLoader,
                    DEVICE_ARRIVED_BOOT_LOADER, seen)) {
    report(FW_ERR_BOOT_LOADER_MISSING);
    return false;
  }
  report(FW_PROGRESS, kValueBootLoaderOpen);
  io.Sleep(policy.boot_loader_settle_ms);
  return true;
}

// Boot-loader mode: announce, write every page, finish, wait for the
// restart and report the new version.
void WriteImage(const FirmwareImage& image, UpdateIo& io, const UpdatePolicy& policy,
                Reports& report) {
  const uint8_t n = image.page_count();
  const uint32_t checksum = ImageChecksum(image.page(0), n);
  if (!Retry(io, policy.begin, [&](int) { return io.BeginWrite(checksum, n) == RESULT_OK; })) {
    report(FW_ERR_BEGIN, kValueWriting);
    return;
  }
  report(FW_PROGRESS, kValueWriting);
  for (size_t k = 0; k < n; ++k) {
    const auto number = static_cast<uint8_t>(protocol::kFirmwareFirstPageNumber + k);
    if (!Retry(io, policy.page,
               [&](int) { return io.WritePage(image.page(k), number) == RESULT_OK; })) {
      report(FW_ERR_PAGE);
      return;
    }
    report(FW_PROGRESS, kValueWriting + static_cast<int32_t>(100 * k / n));
    io.Sleep(policy.after_page_ms);
  }
  io.Sleep(policy.before_finish_ms);
  const uint64_t seen = io.Arrivals(DEVICE_ARRIVED);
  if (io.FinishWrite() != RESULT_OK) {
    report(FW_ERR_FINISH);
    return;
  }
  report(FW_PROGRESS, kValueFinished);
  if (!WaitForMouse(io, policy.back_in_application, protocol::kProductApplication, DEVICE_ARRIVED,
                    seen)) {
    report(FW_ERR_NO_RETURN);
    return;
  }
  // The listener may close the link under the version query: the boot
  // loader's removal can be reported after the mouse is already back. The
  // query then searches again; a mouse that never answers it still ends
  // the update with a report, so the host is not left waiting.
  uint16_t version = 0;
  if (Retry(io, policy.version, [&](int) { return io.ReadVersion(&version); })) {
    report(FW_DONE_VERSION, version);
    return;
  }
  report(FW_ERR_NO_RETURN);
}

// The update slot and the update thread, kept together under one mutex.
//
// Life of an update thread: StartUpdate takes the slot and starts the
// thread; the thread ends after its last report (every path of
// FirmwareUpdateThread returns) and gives the slot back as its last act;
// whoever starts the next update, or waits for this one to end, joins it.
// The thread is never detached while it runs: a host sees an update that
// runs on its own, but the library knows its thread until it has exited.
// Starting a thread right after a detached one has ended is not safe on
// every threads runtime (under wine the new thread was seen never to run),
// and a joined thread has fully exited before the next one is created.
//
// Close_device joins only a thread that has already ended, so a host that
// closes everything before it leaves leaves no thread behind. It never
// waits for a running update: it may run on the update thread itself (the
// listener's removal handling inside a pause), and an update may search
// for 48 s. It closes the link; the update's next step then fails or
// waits, and the thread ends on its own.
class UpdateSlot {
 public:
  // How long a caller waits for a final report's callback to return.
  static constexpr std::chrono::seconds kFinalReportBound{2};

  // RESULT_OK with the thread started; RESULT_FAILED when an update runs
  // or the thread cannot be started (the slot is then free again).
  //
  // An update that has made its final report has ended for the host, which
  // may start the next one at once (from its callback's other thread): the
  // previous thread is waited for while it returns, bounded as in
  // JoinIfEnded, since the callback is the host's and may wait for this
  // caller. From the callback itself (the update's own thread) the start
  // is refused without waiting.
  uint8_t Start(std::unique_ptr<FirmwareImage> image) {
    MutexLock lock(mutex_);
    if (running_ && thread_.joinable() && thread_.get_id() != std::this_thread::get_id() &&
        g_final_started.load()) {
      const auto deadline = std::chrono::steady_clock::now() + kFinalReportBound;
      while (running_) {
        if (lock.WaitUntil(ended_, deadline) == std::cv_status::timeout) break;
      }
    }
    if (running_) return RESULT_FAILED;
    // The previous thread gave the slot back as its last act: this join
    // only waits for it to exit.
    if (thread_.joinable()) thread_.join();
    g_final_started.store(false);
    running_ = true;
    auto owned = std::make_shared<std::unique_ptr<FirmwareImage>>(std::move(image));
    if (!device::CurrentPlatform().StartThread(&thread_,
                                               [this, owned] { ThreadMain(std::move(*owned)); })) {
      // The image goes with the thread's body that never ran.
      running_ = false;
      return RESULT_FAILED;
    }
    return RESULT_OK;
  }

  bool Running() const {
    MutexLock lock(mutex_);
    return running_;
  }

  bool IsOwnThread() const {
    MutexLock lock(mutex_);
    return thread_.joinable() && thread_.get_id() == std::this_thread::get_id();
  }

  UpdateSlotState State() const {
    MutexLock lock(mutex_);
    return UpdateSlotState{running_, entered_, thread_.joinable()};
  }

  bool WaitForEnd(std::chrono::milliseconds bound) {
    MutexLock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (running_) {
      if (lock.WaitUntil(ended_, deadline) == std::cv_status::timeout && running_) return false;
    }
    if (thread_.joinable()) thread_.join();
    return true;
  }

  // Joins a thread that has ended, or that has made its final report and
  // is only returning (waited for: the host saw that report as the end).
  // Every wait here is bounded: after its final report the thread still
  // calls the host's log hook (its closing line), and that hook, like the
  // report's callback, is the host's and may wait for this caller. A
  // thread still running at the bound is left joinable, for the next
  // update or Close_device.
  void JoinIfEnded() {
    MutexLock lock(mutex_);
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    if (running_ && g_final_started.load()) {
      const auto deadline = std::chrono::steady_clock::now() + kFinalReportBound;
      while (running_) {
        if (lock.WaitUntil(ended_, deadline) == std::cv_status::timeout) break;
      }
    }
    // The thread gave the slot back as its last act: this join only waits
    // for it to exit.
    if (!running_) thread_.join();
  }

 private:
  void ThreadMain(std::unique_ptr<FirmwareImage> image) noexcept {
    {
      MutexLock lock(mutex_);
      entered_ = true;
    }
    ORVIN_LOG(ORVIN_LOG_INFO, "firmware update thread started");
    try {
      FirmwareUpdateThread(std::move(image));
    } catch (...) {
      // Nothing to report with: the thread ends, the slot is given back.
    }
    ORVIN_LOG(ORVIN_LOG_INFO, "firmware update thread ends");
    {
      MutexLock lock(mutex_);
      running_ = false;
      entered_ = false;
    }
    ended_.notify_all();
  }

  mutable Mutex mutex_;
  std::condition_variable ended_;
  // From Start until the thread's body has returned.
  bool running_ ORVIN_GUARDED_BY(mutex_) = false;
  // The running thread has reached its body.
  bool entered_ ORVIN_GUARDED_BY(mutex_) = false;
  // The last update thread, until joined.
  std::thread thread_ ORVIN_GUARDED_BY(mutex_);
};

// Never destroyed: at process exit or unload an update thread may still
// run, or have ended without being joined. Destroying a joinable thread
// ends the process, and joining there could wait for a 48-second search
// (or, while the loader holds its lock, for ever). Built in static storage
// rather than on the heap, so that unloading the library leaves no
// allocation behind.
UpdateSlot& Slot() {
  alignas(UpdateSlot) static unsigned char storage[sizeof(UpdateSlot)];
  static UpdateSlot* const slot = new (storage) UpdateSlot();
  return *slot;
}

uint8_t StartUpdate(uint32_t size, const uint8_t* data) {
  // Refused before anything is copied: the image must fit the 100 pages.
  if (size > kMaxImageBytes || (data == nullptr && size != 0)) return RESULT_INVALID_ARGUMENT;
  // An update that runs refuses at once, before anything is copied, unless
  // it has made its final report (Start then waits for it to return).
  if (Slot().Running() && !g_final_started.load()) return RESULT_FAILED;
  // The update thread runs on after Close_device and reports through the
  // host's callback until it ends: its code must outlast a host's unload
  // of the library, as the listener's does. Where the system refuses to
  // keep the library loaded, no update starts: a host's unload during it
  // would unmap the code its thread runs.
  if (!device::CurrentPlatform().KeepLibraryLoaded()) {
    ORVIN_LOG(ORVIN_LOG_INFO, "firmware update refused: the library cannot be kept loaded");
    return RESULT_FAILED;
  }
  std::unique_ptr<FirmwareImage> image = MakeFirmwareImage(size, data);
  if (!image) return RESULT_FAILED;
  return Slot().Start(std::move(image));
}

}  // namespace

size_t PageCountFor(uint32_t size) {
  return (static_cast<size_t>(size) + kPageSize - 1) / kPageSize;
}

std::unique_ptr<FirmwareImage> MakeFirmwareImage(uint32_t size, const uint8_t* data) {
  std::unique_ptr<uint8_t[]> bytes = device::CurrentPlatform().AllocateBuffer(FirmwareImage::kSize);
  if (!bytes) return nullptr;
  std::unique_ptr<FirmwareImage> image(new (std::nothrow) FirmwareImage());
  if (!image) return nullptr;
  image->bytes = std::move(bytes);  // zero-filled
  const size_t n = PageCountFor(size);
  for (size_t k = 0; k < n; ++k) {
    const size_t offset = k * kPageSize;
    std::memcpy(&image->bytes[1 + offset], data + offset, std::min(kPageSize, size - offset));
  }
  image->bytes[0] = static_cast<uint8_t>(n);
  return image;
}

uint8_t DetectDeviceMode(UpdateIo& io, const UpdatePolicy& policy) {
  if (io.Find(protocol::kProductApplication)) return MODE_APPLICATION;
  uint8_t found = MODE_NONE;
  const auto probe = [&](uint16_t product_id, uint8_t mode) {
    if (!io.Find(product_id)) return false;
    found = mode;
    return true;
  };
  if (Retry(io, policy.probe_boot_loader,
            [&](int) { return probe(protocol::kProductBootLoader, MODE_BOOT_LOADER); })) {
    return found;
  }
  // Counting the tries down to 0: application mode on the odd ones.
  const int last = policy.probe_alternating.tries - 1;
  Retry(io, policy.probe_alternating, [&](int t) {
    return (last - t) % 2 == 1 ? probe(protocol::kProductApplication, MODE_APPLICATION)
                               : probe(protocol::kProductBootLoader, MODE_BOOT_LOADER);
  });
  return found;
}

void RunFirmwareUpdate(const FirmwareImage* image, UpdateIo& io, const UpdatePolicy& policy) {
  Reports report(io);
  if (image == nullptr) {
    report(FW_ERR_NO_IMAGE, 0);
    return;
  }
  report(FW_PROGRESS, kValueStarted);
  const uint8_t mode = DetectDeviceMode(io, policy);
  if (mode == MODE_NONE) {
    report(FW_ERR_NO_DEVICE, kValueNoDevice);
    return;
  }
  if (mode == MODE_APPLICATION && !SwitchToBootLoader(io, policy, report)) return;
  WriteImage(*image, io, policy, report);
}

uint8_t DetectDeviceMode() {
  LinkUpdateIo io(nullptr);
  return DetectDeviceMode(io);
}

int FirmwareUpdateThread(std::unique_ptr<FirmwareImage> image) {
  // Released before the final report: the host may start the next
  // command, or update, from the callback.
  auto hold = std::make_unique<core::UpdateHold>();
  Progress progress(&hold);
  LinkUpdateIo io(&progress);
  RunFirmwareUpdate(image.get(), io);
  return 0;
}

bool FirmwareUpdateRunning() { return Slot().Running(); }

UpdateSlotState FirmwareUpdateSlotState() { return Slot().State(); }

bool WaitForFirmwareUpdateEnd(std::chrono::milliseconds bound) { return Slot().WaitForEnd(bound); }

void JoinEndedFirmwareUpdate() { Slot().JoinIfEnded(); }

bool OnFirmwareUpdateThread() { return Slot().IsOwnThread(); }

}  // namespace orvin::firmware

ORVIN_API(int32_t) Firmware_update_progress(FirmwareProgressCallback callback) {
  if (callback == nullptr) return RESULT_FAILED;
  orvin::core::g_firmware_progress_callback.store(callback);
  return RESULT_OK;
}

ORVIN_API(uint8_t) Update_firmware(uint32_t size, const uint8_t* data) {
  try {
    return orvin::firmware::StartUpdate(size, data);
  } catch (...) {
    return RESULT_FAILED;
  }
}
