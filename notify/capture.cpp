#include "notify/capture.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/state.h"
#include "device/protocol.h"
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
  std::mutex reader_mutex;
  std::thread reader;
};

// The capture-device slot; its mutex is held only to swap the pointer. A
// capture still running when the library is unloaded stays alive: its
// reader holds the session too.
std::mutex g_slot_mutex;
std::shared_ptr<CaptureSession> g_capture;  // guarded by g_slot_mutex

// The threads that run a reader now. A reader's thread never waits for
// readers (two of them could wait for each other). A registry rather than
// a thread-local flag, whose storage in a library that is unloaded again
// trips the leak checker. Kept in static storage and never destroyed, as
// a reader may still end after the process's static destructors ran; its
// buffer is released whenever it empties, so an unloaded copy of the
// library leaves nothing behind.
std::mutex g_readers_mutex;
std::vector<std::thread::id>& ReaderThreads() {  // guarded by g_readers_mutex
  alignas(std::vector<std::thread::id>) static unsigned char
      storage[sizeof(std::vector<std::thread::id>)];
  static auto* threads = new (storage) std::vector<std::thread::id>();
  return *threads;
}

bool OnReaderThread() {
  std::lock_guard<std::mutex> lock(g_readers_mutex);
  const std::vector<std::thread::id>& threads = ReaderThreads();
  return std::find(threads.begin(), threads.end(), std::this_thread::get_id()) != threads.end();
}

// Registers the calling thread as a reader for its lifetime.
class ReaderRegistration {
 public:
  ReaderRegistration() {
    std::lock_guard<std::mutex> lock(g_readers_mutex);
    ReaderThreads().push_back(std::this_thread::get_id());
  }
  ~ReaderRegistration() {
    std::lock_guard<std::mutex> lock(g_readers_mutex);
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
struct RetiredReaders {
  std::vector<std::thread> threads;
  // Unloading with a reader not yet waited for: it is ending by itself.
  ~RetiredReaders() {
    for (std::thread& t : threads) {
      if (t.joinable()) t.detach();
    }
  }
};
std::mutex g_retired_mutex;
RetiredReaders g_retired;  // guarded by g_retired_mutex

void JoinRetiredReaders() {
  std::vector<std::thread> retired;
  {
    std::lock_guard<std::mutex> lock(g_retired_mutex);
    retired.swap(g_retired.threads);
  }
  for (std::thread& t : retired) t.join();
}

void ReadReports(CaptureSession& session) {
  uint8_t report[protocol::kEventReportSize] = {protocol::kEventReportIdInitial};
  while (!session.stop.load()) {
    const int n = session.device->ReadInput(report, sizeof report, kCaptureReadTimeoutMs);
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
  { std::lock_guard<std::mutex> gate(session->reader_mutex); }
  try {
    ReaderRegistration registration;
    ReadReports(*session);
  } catch (...) {
    // Out of memory: this reader ends; nothing may escape a thread.
  }
}

// Starts the session's reader; false when the thread cannot be created.
bool StartReader(const std::shared_ptr<CaptureSession>& session) {
  std::lock_guard<std::mutex> gate(session->reader_mutex);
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
    std::lock_guard<std::mutex> lock(session->reader_mutex);
    if (session->reader.get_id() == std::this_thread::get_id()) {
      // Called from the reader's own thread (its callback, or a device
      // change delivered during its pause): it is not in a read, and it
      // leaves the loop as soon as it is back. It cannot wait for itself.
      if (session->reader.joinable()) {
        std::lock_guard<std::mutex> retired(g_retired_mutex);
        try {
          g_retired.threads.push_back(std::move(session->reader));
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
  std::lock_guard<std::mutex> lock(g_slot_mutex);
  std::swap(g_capture, session);
  return session;
}

}  // namespace

bool IsPassedEventCode(uint8_t code) {
  return std::find(std::begin(protocol::kPassedEventCodes), std::end(protocol::kPassedEventCodes),
                   code) != std::end(protocol::kPassedEventCodes);
}

std::unique_ptr<device::HidDevice> OpenEventInterface() {
  device::Platform& platform = device::CurrentPlatform();
  std::vector<device::HidInterfaceInfo> interfaces;
  if (!platform.ListInterfaces(&interfaces)) return nullptr;
  for (const device::HidInterfaceInfo& info : interfaces) {
    if (info.vendor_id == 0) {
      // A listing without identity (the Windows HID class lists only
      // paths): the opened interface tells it.
      std::unique_ptr<device::HidDevice> dev = platform.Open(info, device::OpenMode::kOverlapped);
      uint16_t vid = 0, pid = 0, page = 0, usage = 0;
      if (dev && dev->GetAttributes(&vid, &pid) && vid == protocol::kVendorId &&
          pid == protocol::kProductApplication && dev->GetCaps(&page, &usage) &&
          page == protocol::kEventUsagePage && usage == protocol::kEventUsage) {
        return dev;
      }
      continue;
    }
    if (info.vendor_id == protocol::kVendorId && info.product_id == protocol::kProductApplication &&
        info.usage_page == protocol::kEventUsagePage && info.usage == protocol::kEventUsage) {
      return platform.Open(info, device::OpenMode::kOverlapped);
    }
  }
  return nullptr;
}

void StopCapture() {
  if (std::shared_ptr<CaptureSession> running = ExchangeSlot(nullptr)) EndSession(running);
  // A reader's thread cannot wait for readers: one of them may be itself.
  if (!OnReaderThread()) JoinRetiredReaders();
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
    std::unique_ptr<orvin::device::HidDevice> device = OpenEventInterface();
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
