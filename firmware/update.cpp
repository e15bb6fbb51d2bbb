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
#include "core/lifetime.h"
#include "core/state.h"
#include "device/link.h"
#include "device/log.h"
#include "device/platform.h"
#include "device/thread_annotations.h"
#include "firmware/boot_loader.h"
#include "orvin_dll.h"

namespace orvin::firmware {
namespace {

// Retry windows: the pause after each failed try, the last one included.
constexpr std::array<uint32_t, 3> kEnterRetryPausesMs = {500, 1000, 1500};
// The boot loader needs a while to start: pause 500 ms x t after try t.
constexpr std::array<uint32_t, 10> kBootLoaderOpenPausesMs = {0,    500,  1000, 1500, 2000,
                                                              2500, 3000, 3500, 4000, 4500};
constexpr std::array<uint32_t, 10> kBeginRetryPausesMs = {300,  600,  900,  1200, 1500,
                                                          1800, 2100, 2400, 2700, 3000};
constexpr std::array<uint32_t, 3> kPageRetryPausesMs = {100, 100, 100};

// Mode search: the boot loader alone first, then both modes in turn.
constexpr int kBootLoaderProbes = 3;
constexpr uint32_t kBootLoaderProbePauseMs = 500;
constexpr int kAlternatingProbes = 31;
constexpr uint32_t kAlternatingProbePauseMs = 1500;

constexpr uint32_t kBootLoaderSettleMs = 1000;  // after the boot loader opened
constexpr uint32_t kAfterPageMs = 70;
constexpr uint32_t kBeforeFinishMs = 200;
// Wait for the mouse to come back in application mode after the finish.
constexpr uint32_t kReturnPollMs = 100;
constexpr uint32_t kReturnLimitMs = 60000;
// The new version's query, once the mouse is back.
constexpr int kVersionTries = 3;
constexpr uint32_t kVersionRetryPauseMs = 500;

constexpr int32_t kValueStarted = 1;
constexpr int32_t kValueBootLoaderOpen = 3;
constexpr int32_t kValueWriting = 4;
constexpr int32_t kValueFinished = 100;
constexpr int32_t kValueNoDevice = 2;

void Pause(uint32_t ms) { device::CurrentPlatform().SleepMs(ms); }

// One search or close of the link, as a whole step under the API lock.
bool OpenLinkStep(uint16_t product_id) {
  CCriticalSectionAutoLock guard(&core::ApiLock());
  return device::OpenConfigInterface(product_id);
}
void CloseLinkStep() {
  CCriticalSectionAutoLock guard(&core::ApiLock());
  device::CloseConfigLink();
}

// Tries once per entry of pauses, pausing that long after each failed try.
template <size_t N, typename Try>
bool TryWithPauses(const std::array<uint32_t, N>& pauses, Try&& try_once) {
  for (uint32_t pause : pauses) {
    if (try_once()) return true;
    Pause(pause);
  }
  return false;
}

// Set once the running update's final report (any code but FW_PROGRESS)
// has been handed over: from then on the thread only returns, so a host
// that saw that report may close and have the thread joined.
std::atomic<bool> g_final_reported{false};
// Set as the final report is handed to the host's callback, before it runs.
std::atomic<bool> g_final_started{false};

// The thread's code and value, handed to the callback by address. A report
// that sets no value repeats the previous one.
class Progress {
 public:
  void Report(uint8_t code) {
    code_ = code;
    // A host that sees the final report may close from another thread at
    // once: Close_device then waits, bounded, for this callback to return.
    if (code != FW_PROGRESS) g_final_started.store(true);
    FirmwareProgressCallback callback = core::g_firmware_progress_callback.load();
    if (callback != nullptr) callback(&code_, &value_);
    if (code != FW_PROGRESS) g_final_reported.store(true);
  }
  void Report(uint8_t code, int32_t value) {
    value_ = value;
    Report(code);
  }

 private:
  uint8_t code_ = 0;
  int32_t value_ = 0;
};

// Application mode: restart into the boot loader and open it.
bool SwitchToBootLoader(Progress& progress) {
  if (!TryWithPauses(kEnterRetryPausesMs, [] { return EnterBootLoader() == RESULT_OK; })) {
    progress.Report(FW_ERR_ENTER_BOOT_LOADER);
    return false;
  }
  progress.Report(FW_PROGRESS);
  // The application-mode handle dies with the restart.
  CloseLinkStep();
  if (!TryWithPauses(kBootLoaderOpenPausesMs,
                     [] { return OpenLinkStep(protocol::kProductBootLoader); })) {
    progress.Report(FW_ERR_BOOT_LOADER_MISSING);
    return false;
  }
  progress.Report(FW_PROGRESS, kValueBootLoaderOpen);
  Pause(kBootLoaderSettleMs);
  return true;
}

// Bounded: a mouse that never comes back ends the update with its own code
// instead of keeping the thread (and the update slot) forever.
bool WaitForApplicationMode() {
  for (uint32_t waited = 0;; waited += kReturnPollMs) {
    if (OpenLinkStep(protocol::kProductApplication)) return true;
    if (waited >= kReturnLimitMs) return false;
    Pause(kReturnPollMs);
  }
}

// Boot-loader mode: announce, write every page, finish, wait for the
// restart and report the new version.
void WriteImage(const FirmwareImage& image, Progress& progress) {
  const uint8_t n = image.page_count();
  const uint32_t checksum = ImageChecksum(image.page(0), n);
  if (!TryWithPauses(kBeginRetryPausesMs,
                     [&] { return BeginFirmwareWrite(checksum, n) == RESULT_OK; })) {
    progress.Report(FW_ERR_BEGIN, kValueWriting);
    return;
  }
  progress.Report(FW_PROGRESS, kValueWriting);
  for (size_t k = 0; k < n; ++k) {
    const auto number = static_cast<uint8_t>(protocol::kFirmwareFirstPageNumber + k);
    if (!TryWithPauses(kPageRetryPausesMs,
                       [&] { return WriteFirmwarePage(image.page(k), number) == RESULT_OK; })) {
      progress.Report(FW_ERR_PAGE);
      return;
    }
    progress.Report(FW_PROGRESS, kValueWriting + static_cast<int32_t>(100 * k / n));
    Pause(kAfterPageMs);
  }
  Pause(kBeforeFinishMs);
  if (FinishFirmwareWrite() != RESULT_OK) {
    progress.Report(FW_ERR_FINISH);
    return;
  }
  progress.Report(FW_PROGRESS, kValueFinished);
  if (!WaitForApplicationMode()) {
    progress.Report(FW_ERR_NO_RETURN);
    return;
  }
  // The listener may close the link under the version query: the boot
  // loader's removal can be reported after the mouse is already back. The
  // query then searches again; a mouse that never answers it still ends
  // the update with a report, so the host is not left waiting.
  uint16_t version = 0;
  for (int attempt = 0; attempt < kVersionTries; ++attempt) {
    if (attempt > 0) Pause(kVersionRetryPauseMs);
    if (Get_fw_version(&version) == RESULT_OK) {
      progress.Report(FW_DONE_VERSION, version);
      return;
    }
  }
  progress.Report(FW_ERR_NO_RETURN);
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
    g_final_reported.store(false);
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
  void JoinIfEnded() {
    MutexLock lock(mutex_);
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    // While the final report's callback still runs the wait is bounded: the
    // callback is the host's and may wait for this caller.
    const auto deadline = std::chrono::steady_clock::now() + kFinalReportBound;
    while (running_ && g_final_started.load() && !g_final_reported.load()) {
      if (lock.WaitUntil(ended_, deadline) == std::cv_status::timeout) break;
    }
    if (running_ && g_final_reported.load()) {
      while (running_) lock.Wait(ended_);
    }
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
  std::unique_ptr<FirmwareImage> image = MakeFirmwareImage(size, data);
  if (!image) return RESULT_FAILED;
  // The update thread runs on after Close_device and reports through the
  // host's callback until it ends: its code must outlast a host's unload
  // of the library, as the listener's does.
  core::KeepLibraryLoaded();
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

uint8_t DetectDeviceMode() {
  if (OpenLinkStep(protocol::kProductApplication)) return MODE_APPLICATION;
  for (int i = 0; i < kBootLoaderProbes; ++i) {
    if (OpenLinkStep(protocol::kProductBootLoader)) return MODE_BOOT_LOADER;
    Pause(kBootLoaderProbePauseMs);
  }
  for (int n = kAlternatingProbes - 1; n >= 0; --n) {
    if (n % 2 == 1) {
      if (OpenLinkStep(protocol::kProductApplication)) return MODE_APPLICATION;
    } else {
      if (OpenLinkStep(protocol::kProductBootLoader)) return MODE_BOOT_LOADER;
    }
    Pause(kAlternatingProbePauseMs);
  }
  return MODE_NONE;
}

int FirmwareUpdateThread(std::unique_ptr<FirmwareImage> image) {
  Progress progress;
  if (!image) {
    progress.Report(FW_ERR_NO_IMAGE, 0);
    return 0;
  }
  progress.Report(FW_PROGRESS, kValueStarted);
  const uint8_t mode = DetectDeviceMode();
  if (mode == MODE_NONE) {
    progress.Report(FW_ERR_NO_DEVICE, kValueNoDevice);
    return 0;
  }
  if (mode == MODE_APPLICATION && !SwitchToBootLoader(progress)) return 0;
  WriteImage(*image, progress);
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
