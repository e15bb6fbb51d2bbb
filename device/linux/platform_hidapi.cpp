// SPDX-License-Identifier: MIT
// The Linux production backend: hidapi's hidraw build, loaded at run time.
//
// Under hidraw one device node stands for a whole USB interface, and
// hid_enumerate lists each of its top-level collections as an entry of its
// own with the same path. The search treats every entry as an interface:
// the opened device remembers the entry it was opened from and reports that
// entry's identity and collection, so the entry 0xFF01/2 is the one the
// configuration link keeps. Feature reports then go to the node, the report
// ID in byte 0 selecting the report.
#include "device/linux/platform_hidapi.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "device/linux/hidapi_loader.h"
#include "device/never_destroyed.h"
#include "device/platform.h"

namespace orvin::device {
namespace {

// What a failed feature-report ioctl leaves in errno, in the error
// numbering the transport judges: stalls, I/O and protocol errors, timeouts
// and interruptions are worth another try; a device that is gone, a handle
// that is bad or a request the driver refuses as invalid (which the same
// bytes never cure) is not.
struct ErrnoMapping {
  int errno_value;
  uint32_t error;
};
constexpr ErrnoMapping kErrnoTable[] = {
    {EPIPE, hid_error::kCrc},  // the device stalled the request
    {EPROTO, hid_error::kCrc},
    {EILSEQ, hid_error::kCrc},
    {EIO, hid_error::kFunctionFailed},
    {ETIMEDOUT, hid_error::kNotReady},
    {EAGAIN, hid_error::kNotReady},
    {EINTR, hid_error::kNotReady},
    {EBUSY, hid_error::kNotReady},
    {EINVAL, hid_error::kGenFailure},
    {ENODEV, hid_error::kDeviceNotConnected},
    {ENOENT, hid_error::kDeviceNotConnected},
    {ENXIO, hid_error::kDeviceNotConnected},
    {ESHUTDOWN, hid_error::kDeviceNotConnected},
    {EBADF, hid_error::kInvalidHandle},
};

}  // namespace

uint32_t HidErrorFromErrno(int errno_value) {
  // A failure that left no errno behind says nothing about its cause: treat
  // it as a failed call, which is tried again.
  if (errno_value == 0) return hid_error::kFunctionFailed;
  for (const ErrnoMapping& m : kErrnoTable) {
    if (m.errno_value == errno_value) return m.error;
  }
  return hid_error::kGenFailure;
}

namespace {

class HidapiDevice : public HidDevice {
 public:
  HidapiDevice(const HidapiCalls& api, hid_device* dev, HidInterfaceInfo info)
      : api_(api), dev_(dev), info_(std::move(info)) {}
  ~HidapiDevice() override { api_.close(dev_); }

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
  // errno is taken the moment hidapi returns, before anything of ours
  // runs. (hidapi itself formats its error text after the failing ioctl;
  // glibc's formatting and allocation leave errno alone on success.)
  HidResult SetFeature(uint8_t* buf, size_t len) override {
    errno = 0;
    const int n = api_.send_feature_report(dev_, buf, len);
    const int error = errno;
    if (n >= 0) return HidResult{true, hid_error::kNone};
    return HidResult{false, HidErrorFromErrno(error)};
  }
  HidResult GetFeature(uint8_t* buf, size_t len) override {
    errno = 0;
    const int n = api_.get_feature_report(dev_, buf, len);
    const int error = errno;
    if (n >= 0) return HidResult{true, hid_error::kNone};
    return HidResult{false, HidErrorFromErrno(error)};
  }
  // hidapi's wait cannot be woken from another thread, so the wait is
  // made of short slices with a look at the cancel flag between them. A
  // report still ends the read the moment it arrives, and without one the
  // read gives up after timeout_ms, as a single read would.
  int ReadInput(uint8_t* buf, size_t len, int timeout_ms) override {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (cancelled_.load()) return 0;
      int slice = kReadSliceMs;
      if (timeout_ms >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        slice = static_cast<int>(std::clamp<decltype(left)>(left, 0, kReadSliceMs));
      }
      const int n = api_.read_timeout(dev_, buf, len, slice);
      if (n != 0 || (timeout_ms >= 0 && Clock::now() >= deadline)) return n;
    }
  }
  void CancelReads() override { cancelled_.store(true); }

 private:
  // Longest time a cancelled read goes on waiting.
  static constexpr int kReadSliceMs = 5;

  const HidapiCalls& api_;
  hid_device* dev_;
  HidInterfaceInfo info_;
  std::atomic<bool> cancelled_{false};
};

class HidapiPlatform : public Platform {
 public:
  bool ListInterfaces(std::vector<HidInterfaceInfo>* out) override {
    out->clear();
    const HidapiCalls* api = Hidapi();
    if (api == nullptr) return false;
    hid_device_info* list = api->enumerate(0, 0);
    try {
      for (const hid_device_info* d = list; d != nullptr; d = d->next) {
        HidInterfaceInfo info;
        if (d->path != nullptr) info.path = d->path;
        info.vendor_id = d->vendor_id;
        info.product_id = d->product_id;
        info.usage_page = d->usage_page;
        info.usage = d->usage;
        info.interface_number = d->interface_number;
        out->push_back(std::move(info));
      }
    } catch (...) {
      api->free_enumeration(list);
      throw;
    }
    api->free_enumeration(list);
    return true;
  }

  std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info, OpenMode mode) override {
    OpenFailure why = OpenFailure::kNone;
    return OpenExplained(info, mode, &why);
  }

  std::unique_ptr<HidDevice> OpenExplained(const HidInterfaceInfo& info, OpenMode,
                                           OpenFailure* why) override {
    // hidapi opens every node the same way (read and write, blocking
    // reads); the event collection's reader bounds its reads by timeout.
    *why = OpenFailure::kOther;
    const HidapiCalls* api = Hidapi();
    if (api == nullptr || info.path.empty()) return nullptr;
    hid_device* dev = api->open_path(info.path.c_str());
    if (dev == nullptr) {
      // hidapi keeps the cause only as text; the node's access mode says
      // whether this user was refused.
      if (access(info.path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        *why = OpenFailure::kNoPermission;
      }
      return nullptr;
    }
    *why = OpenFailure::kNone;
    try {
      return std::make_unique<HidapiDevice>(*api, dev, info);
    } catch (...) {
      api->close(dev);
      throw;
    }
  }

  bool StartDeviceNotifications(DeviceChangeSink sink) override {
    DeviceChangeSource source = SystemDeviceChangeSource();
    return source != nullptr && source(std::move(sink));
  }

  void SleepMs(uint32_t ms) override {
    if (ms == 0) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }
};

}  // namespace

Platform& ProductionPlatform() {
  // Never destroyed: the listener, update and reader threads may still
  // use it while the process's static destructors run.
  static NeverDestroyed<HidapiPlatform> platform;
  return platform.get();
}

}  // namespace orvin::device
