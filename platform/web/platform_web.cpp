// SPDX-License-Identifier: MIT
// The web production backend: WebHID, reached through the page's thread.
//
// The library runs on threads of its own (web workers) that may block;
// navigator.hid lives on the page's thread and answers with promises.
// Each call is a HidCall record on the calling thread's stack: the thread
// hands its address to the page (an asynchronous call on the main runtime
// thread), and waits on the record's done field until the page has run
// the WebHID call and stored the answer. The page never blocks; a library
// thread blocks exactly as long as the browser takes.
//
// As under hidraw, a granted device stands for a whole USB interface, and
// each of its top-level collections is an entry of the list with the
// device's path; the opened device remembers the entry it was opened from.
#include "platform/web/platform_web.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "device/platform.h"

namespace orvin::device {
namespace web {
namespace {

std::atomic<Sleeper> g_sleeper{nullptr};

uint32_t HidErrorFromPage(int32_t error) {
  switch (error) {
    case kErrGone: return hid_error::kDeviceNotConnected;
    case kErrArgument: return hid_error::kInvalidParameter;
    default:
      // A failure the browser does not explain: tried again, as an I/O
      // error is.
      return hid_error::kFunctionFailed;
  }
}

// Runs one call on the page's thread and waits for its answer. From the
// main runtime thread itself nothing can be waited for: the call fails.
bool Perform(HidCall* call) {
  if (emscripten_is_main_runtime_thread()) {
    call->result = 0;
    call->error = kErrFailed;
    return false;
  }
  __atomic_store_n(&call->done, 0, __ATOMIC_SEQ_CST);
  MAIN_THREAD_ASYNC_EM_ASM({ Module["orvinHidCall"]($0); }, call);
  while (__atomic_load_n(&call->done, __ATOMIC_SEQ_CST) == 0) {
    emscripten_futex_wait(&call->done, 0, 1e9);
  }
  return true;
}

HidCall NewCall(HidOp op, int32_t device) {
  HidCall call{};
  call.op = op;
  call.device = device;
  return call;
}

int32_t Address(const void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

class WebHidDevice : public HidDevice {
 public:
  WebHidDevice(int32_t device, HidInterfaceInfo info) : device_(device), info_(std::move(info)) {}
  ~WebHidDevice() override {
    HidCall call = NewCall(kOpClose, device_);
    Perform(&call);
  }

  bool GetAttributes(uint16_t* vendor_id, uint16_t* product_id) override {
    *vendor_id = info_.vendor_id;
    *product_id = info_.product_id;
    return true;
  }
  bool GetCaps(uint16_t* usage_page, uint16_t* usage) override {
    *usage_page = info_.usage_page;
    *usage = info_.usage;
    return true;
  }
  HidResult SetFeature(uint8_t* buf, size_t len) override {
    return Transfer(kOpSetFeature, buf, len);
  }
  HidResult GetFeature(uint8_t* buf, size_t len) override {
    return Transfer(kOpGetFeature, buf, len);
  }
  int ReadInput(uint8_t* buf, size_t len, int timeout_ms) override {
    if (cancelled_.load()) return 0;
    HidCall call = NewCall(kOpReadInput, device_);
    call.buf = Address(buf);
    call.len = static_cast<int32_t>(len);
    call.timeout = timeout_ms;
    if (!Perform(&call)) return -1;
    return call.error != kErrNone ? -1 : call.result;
  }
  // The page ends every read it holds for this device with 0; a read that
  // starts after the flag is set returns at once. A read posted just
  // before the flag and reaching the page after the cancel ends by its
  // timeout, as the other backends' reads do.
  void CancelReads() override {
    cancelled_.store(true);
    MAIN_THREAD_ASYNC_EM_ASM({ Module["orvinHidCancel"]($0); }, device_);
  }

 private:
  HidResult Transfer(HidOp op, uint8_t* buf, size_t len) {
    HidCall call = NewCall(op, device_);
    call.buf = Address(buf);
    call.len = static_cast<int32_t>(len);
    if (!Perform(&call) || call.result != 1) return HidResult{false, HidErrorFromPage(call.error)};
    return HidResult{true, hid_error::kNone};
  }

  const int32_t device_;
  const HidInterfaceInfo info_;
  std::atomic<bool> cancelled_{false};
};

// Connects and disconnects reported by the page, handed to the sink on
// the listener's own thread.
struct Notifications {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<DeviceChangeEvent> queue;  // guarded by mutex
  bool started = false;                 // guarded by mutex
  std::atomic<uint64_t> queued{0};
  std::atomic<uint64_t> handled{0};
};

thread_local bool t_listener_thread = false;

Notifications& TheNotifications() {
  // Never destroyed: the listener thread runs until the page goes.
  static Notifications* n = new Notifications();
  return *n;
}

class WebHidPlatform : public Platform {
 public:
  bool ListInterfaces(std::vector<HidInterfaceInfo>* out) override {
    out->clear();
    std::vector<uint8_t> entries(kListEntrySize * kMaxListEntries);
    HidCall call = NewCall(kOpList, 0);
    call.buf = Address(entries.data());
    call.len = static_cast<int32_t>(entries.size());
    if (!Perform(&call) || call.error != kErrNone) return false;
    const size_t count = std::min<size_t>(static_cast<size_t>(call.result), kMaxListEntries);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = entries.data() + i * kListEntrySize;
      HidInterfaceInfo info;
      info.vendor_id = ReadU16(e);
      info.product_id = ReadU16(e + 2);
      info.usage_page = ReadU16(e + 4);
      info.usage = ReadU16(e + 6);
      const int32_t device = ReadI32(e + 8);
      const bool vendor_interface = ReadI32(e + 12) != 0;
      info.interface_number = vendor_interface ? 0 : 1;
      info.path = DevicePath(info.vendor_id, info.product_id, vendor_interface, device);
      out->push_back(std::move(info));
    }
    return true;
  }

  std::unique_ptr<HidDevice> OpenExplained(const HidInterfaceInfo& info, OpenMode,
                                           OpenFailure* why) override {
    *why = OpenFailure::kOther;
    const int32_t device = DeviceOfPath(info.path);
    if (device < 0) return nullptr;
    HidCall call = NewCall(kOpOpen, device);
    if (!Perform(&call) || call.result != 1) {
      if (call.result == 2) *why = OpenFailure::kNoPermission;
      return nullptr;
    }
    *why = OpenFailure::kNone;
    return std::make_unique<WebHidDevice>(device, info);
  }

  bool StartDeviceNotifications(DeviceChangeSink sink) override {
    Notifications& n = TheNotifications();
    {
      std::lock_guard<std::mutex> lock(n.mutex);
      if (n.started) return false;
      n.started = true;
    }
    std::thread([&n, sink = std::move(sink)] {
      t_listener_thread = true;
      for (;;) {
        DeviceChangeEvent ev;
        {
          std::unique_lock<std::mutex> lock(n.mutex);
          n.cv.wait(lock, [&n] { return !n.queue.empty(); });
          ev = std::move(n.queue.front());
          n.queue.pop_front();
        }
        sink(ev);
        n.handled.fetch_add(1);
      }
    }).detach();
    MAIN_THREAD_ASYNC_EM_ASM({ Module["orvinHidWatch"](); });
    return true;
  }

  void SleepMs(uint32_t ms) override {
    if (Sleeper sleeper = g_sleeper.load()) {
      sleeper(ms, true);
    } else if (ms == 0) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }

  // The page's connect events come on the browser's main thread, and the
  // simulated page counts its pauses on the simulated mouse's clock: a
  // pause is taken whole, as the page always has.
  bool PausesEndAtNotices() const override { return false; }

  void SleepUnless(uint32_t ms, StopSignal& stop) override {
    if (Sleeper sleeper = g_sleeper.load()) {
      if (!stop.Raised()) sleeper(ms, false);
    } else {
      stop.WaitFor(ms);
    }
  }

 private:
  // The device id at the end of a path made by DevicePath; -1 for another.
  static int32_t DeviceOfPath(const std::string& path) {
    const size_t hash = path.rfind('#');
    if (path.rfind("WEBHID#", 0) != 0 || hash == std::string::npos || hash + 1 >= path.size()) {
      return -1;
    }
    int32_t device = 0;
    for (size_t i = hash + 1; i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9' || device > 100000000) return -1;
      device = device * 10 + (path[i] - '0');
    }
    return device;
  }
};

}  // namespace

void SetSleeper(Sleeper sleeper) { g_sleeper.store(sleeper); }

bool DeviceChangesSettled() {
  if (t_listener_thread) return true;
  const Notifications& n = TheNotifications();
  return n.handled.load() == n.queued.load();
}

std::string DevicePath(uint16_t vendor_id, uint16_t product_id, bool vendor_interface,
                       int32_t device) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "WEBHID#VID_%04X&PID_%04X&MI_%02d#%d", vendor_id, product_id,
                vendor_interface ? 0 : 1, static_cast<int>(device));
  return buf;
}

}  // namespace web

Platform& ProductionPlatform() {
  static web::WebHidPlatform platform;
  return platform;
}

}  // namespace orvin::device

extern "C" EMSCRIPTEN_KEEPALIVE void orvin_web_device_change(int32_t kind, int32_t vendor_id,
                                                             int32_t product_id,
                                                             int32_t vendor_interface,
                                                             int32_t device) {
  using orvin::device::DeviceChangeEvent;
  try {
    DeviceChangeEvent ev;
    ev.kind = kind == 1   ? DeviceChangeEvent::Kind::kArrival
              : kind == 2 ? DeviceChangeEvent::Kind::kRemoveComplete
                          : DeviceChangeEvent::Kind::kOther;
    ev.path = orvin::device::web::DevicePath(static_cast<uint16_t>(vendor_id),
                                             static_cast<uint16_t>(product_id),
                                             vendor_interface != 0, device);
    auto& n = orvin::device::web::TheNotifications();
    {
      std::lock_guard<std::mutex> lock(n.mutex);
      if (!n.started) return;
      n.queue.push_back(std::move(ev));
      n.queued.fetch_add(1);
    }
    n.cv.notify_one();
  } catch (...) {
    // An event that cannot be queued is lost, as one the system drops.
  }
}
