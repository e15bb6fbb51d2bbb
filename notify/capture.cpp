// SPDX-License-Identifier: MIT
#include "notify/capture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/state.h"
#include "device/link.h"
#include "device/log.h"
#include "device/never_destroyed.h"
#include "device/protocol.h"
#include "device/thread_annotations.h"
#include "orvin_dll.h"

namespace orvin::notify {
namespace {

struct CaptureSession {
  explicit CaptureSession(std::unique_ptr<device::HidDevice> d) : device(std::move(d)) {}
  // Used by the reader while stop is false; closed by whoever ends the
  // session, once the reader cannot be in a read.
  std::unique_ptr<device::HidDevice> device;
  std::atomic<bool> stop{false};
  // Cuts the reader's pause short when the session ends; the read itself
  // is cut short by the device's CancelReads.
  device::StopSignal pause_end;
  // Guards reader. The starter holds it while it stores the thread, and
  // the reader passes through it before its first read, so the stored
  // handle is complete before anyone (the reader included) may use it.
  Mutex reader_mutex;
  std::thread reader ORVIN_GUARDED_BY(reader_mutex);
};

// The capture-device slot; its mutex is held only to swap the pointer. A
// capture still running when the library is unloaded stays alive: its
// reader holds the session too. Never destroyed, as a reader or the
// listener (through Close_device) may still use it while the process's
// static destructors run.
Mutex g_slot_mutex;
NeverDestroyed<std::shared_ptr<CaptureSession>> g_capture ORVIN_GUARDED_BY(g_slot_mutex);

// The threads that run a reader now. A reader's thread never waits for
// readers (two of them could wait for each other). A registry rather than
// a thread-local flag, whose storage in a library that is unloaded again
// trips the leak checker. Kept in static storage and never destroyed, as
// a reader may still end after the process's static destructors ran; its
// buffer is released whenever it empties, so an unloaded copy of the
// library leaves nothing behind.
Mutex g_readers_mutex;
std::vector<std::thread::id>& ReaderThreads() ORVIN_REQUIRES(g_readers_mutex) {
  alignas(std::vector<std::thread::id>) static unsigned char
      storage[sizeof(std::vector<std::thread::id>)];
  static auto* threads = new (storage) std::vector<std::thread::id>();
  return *threads;
}

}  // namespace

bool OnCaptureReaderThread() {
  MutexLock lock(g_readers_mutex);
  const std::vector<std::thread::id>& threads = ReaderThreads();
  return std::find(threads.begin(), threads.end(), std::this_thread::get_id()) != threads.end();
}

namespace {

// Registers the calling thread as a reader for its lifetime.
class ReaderRegistration {
 public:
  ReaderRegistration() {
    MutexLock lock(g_readers_mutex);
    ReaderThreads().push_back(std::this_thread::get_id());
  }
  ~ReaderRegistration() {
    MutexLock lock(g_readers_mutex);
    std::vector<std::thread::id>& threads = ReaderThreads();
    auto self = std::find(threads.begin(), threads.end(), std::this_thread::get_id());
    if (self != threads.end()) threads.erase(self);
    if (threads.empty()) std::vector<std::thread::id>().swap(threads);
  }
  ReaderRegistration(const ReaderRegistration&) = delete;
  ReaderRegistration& operator=(const ReaderRegistration&) = delete;
};

// Readers ended from their own thread (a callback that closed the
// device): they finish on their own, and the next StopCapture from any
// other thread waits for them, so that after a Close_device from outside
// the capture no reader of the library is left.
// Never destroyed: unloading or exiting with a reader not yet waited for
// leaves it to end by itself, and destroying a joinable thread would end
// the process.
Mutex g_retired_mutex;
NeverDestroyed<std::vector<std::thread>> g_retired ORVIN_GUARDED_BY(g_retired_mutex);

void JoinRetiredReaders() {
  std::vector<std::thread> retired;
  {
    MutexLock lock(g_retired_mutex);
    retired.swap(g_retired.get());
  }
  for (std::thread& t : retired) t.join();
}

// After a read that timed out, the reader would go on pausing and reading
// in turns until a report comes, and nothing of that shows outside. A
// device that can wait for a report without taking it lets the reader
// sleep through those turns instead: it wakes for the report (or the end)
// and takes it when the turns would have, at once if that falls in a read
// and at the end of the pause if it falls in a pause. false when the
// device cannot wait so: the reader then pauses and reads as usual.
bool SleepUntilReport(CaptureSession& session) {
  using Clock = std::chrono::steady_clock;
  // The pause after the read that timed out begins now.
  const Clock::time_point pause_start = Clock::now();
  if (!session.device->WaitForInput()) return false;
  if (session.stop.load()) return true;
  constexpr auto kPause = std::chrono::milliseconds(kCapturePauseMs);
  constexpr auto kTurn = kPause + std::chrono::milliseconds(kCaptureReadTimeoutMs);
  const auto into_turn = (Clock::now() - pause_start) % kTurn;
  if (into_turn < kPause) {
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(kPause - into_turn);
    device::CurrentPlatform().SleepUnless(static_cast<uint32_t>(rest.count()), session.pause_end);
  }
  return true;
}

void ReadReports(CaptureSession& session) {
  uint8_t report[protocol::kEventReportSize] = {protocol::kEventReportIdInitial};
  while (!session.stop.load()) {
    const int n = session.device->ReadInput(report, sizeof report, kCaptureReadTimeoutMs);
    if (n == 0 && SleepUntilReport(session)) continue;
    // Only a report long enough to hold a code and a value counts: with
    // anything shorter (nothing, an error) the buffer still holds the
    // previous event, which must not be passed on again.
    if (n > static_cast<int>(protocol::kEventValueOffset)) {
      uint8_t code = report[protocol::kEventCodeOffset];
      uint8_t value = report[protocol::kEventValueOffset];
      if (IsPassedEventCode(code)) {
        if (CaptureCallback callback = core::g_capture_callback.load()) callback(&code, &value);
      }
    }
    device::CurrentPlatform().SleepUnless(kCapturePauseMs, session.pause_end);
  }
}

// The reader thread. It never closes the device: whoever ends the session
// does, once the reader has left its read.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the thread holds its own reference
void CaptureThread(std::shared_ptr<CaptureSession> session) noexcept {
  { MutexLock gate(session->reader_mutex); }
  ORVIN_LOG(ORVIN_LOG_INFO, "capture thread started");
  try {
    ReaderRegistration registration;
    ReadReports(*session);
  } catch (...) {
    // Out of memory: this reader ends; nothing may escape a thread.
  }
  ORVIN_LOG(ORVIN_LOG_INFO, "capture thread ends");
}

// Starts the session's reader; false when the thread cannot be created.
bool StartReader(const std::shared_ptr<CaptureSession>& session) {
  MutexLock gate(session->reader_mutex);
  try {
    session->reader = std::thread(CaptureThread, session);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// Ends a session taken out of the slot.
void EndSession(const std::shared_ptr<CaptureSession>& session) {
  // The reader leaves its read or its pause at once, whichever it is in.
  session->stop.store(true);
  session->pause_end.Raise();
  if (session->device) session->device->CancelReads();
  std::thread reader;
  {
    MutexLock lock(session->reader_mutex);
    if (session->reader.get_id() == std::this_thread::get_id()) {
      // Called from the reader's own thread (its callback, or a device
      // change delivered during its pause): it is not in a read, and it
      // leaves the loop as soon as it is back. It cannot wait for itself.
      if (session->reader.joinable()) {
        MutexLock retired(g_retired_mutex);
        try {
          g_retired->push_back(std::move(session->reader));
        } catch (const std::bad_alloc&) {
          session->reader.detach();  // it still ends on its own
        }
      }
    } else {
      reader = std::move(session->reader);
    }
  }
  if (reader.joinable()) reader.join();
  session->device.reset();
}

std::shared_ptr<CaptureSession> ExchangeSlot(std::shared_ptr<CaptureSession> session) {
  MutexLock lock(g_slot_mutex);
  std::swap(g_capture.get(), session);
  return session;
}

}  // namespace

bool IsPassedEventCode(uint8_t code) {
  return std::find(std::begin(protocol::kPassedEventCodes), std::end(protocol::kPassedEventCodes),
                   code) != std::end(protocol::kPassedEventCodes);
}

void StopCapture() {
  if (std::shared_ptr<CaptureSession> running = ExchangeSlot(nullptr)) EndSession(running);
  // A reader's thread cannot wait for readers: one of them may be itself.
  if (!OnCaptureReaderThread()) JoinRetiredReaders();
}

}  // namespace orvin::notify

ORVIN_API(int32_t) Capture_cb_data(CaptureCallback callback) {
  using namespace orvin::notify;
  if (callback == nullptr) return RESULT_FAILED;
  try {
    // At most one reader per device: a running capture ends before the
    // event collection is opened again.
    StopCapture();
    // Stored before the open, so a failing open still replaces it.
    orvin::core::g_capture_callback.store(callback);
    std::unique_ptr<orvin::device::HidDevice> device = orvin::device::OpenEventCollection();
    if (!device) return RESULT_NO_DEVICE;
    auto session = std::make_shared<CaptureSession>(std::move(device));
    const bool started = StartReader(session);
    // Without a reader the device stays open in the slot until
    // Close_device. A capture that a concurrent call installed meanwhile
    // ends here.
    if (std::shared_ptr<CaptureSession> other = ExchangeSlot(session)) EndSession(other);
    return started ? int32_t{RESULT_CAPTURE_STARTED} : int32_t{RESULT_FAILED};
  } catch (...) {
    return RESULT_FAILED;
  }
}
