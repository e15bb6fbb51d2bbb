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
#include "platform/linux/platform_hidapi.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "device/never_destroyed.h"
#include "device/platform.h"
#include "notify/system_listener.h"
#include "platform/linux/hidapi_loader.h"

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
  ~HidapiDevice() override {
    if (node_fd_ >= 0) close(node_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
    api_.close(dev_);
  }
  HidapiDevice(const HidapiDevice&) = delete;
  HidapiDevice& operator=(const HidapiDevice&) = delete;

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
  // The hidraw node every program of the mouse opens.
  std::string SharedIdentity() const override { return info_.path; }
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
  // The event collection's reader sleeps in one poll on the input node
  // and on a wake-up descriptor that CancelReads signals, so it wakes only
  // for a report, for its end or for the read's timeout (and, through
  // WaitForInput, not even for that). hidapi's device is opaque and its
  // wait cannot be woken from another thread, so the reader opens the node
  // a second time, read-only and non-blocking (from the listed path), and
  // both waits on that descriptor and reads the report from it: one read
  // hands over one report, cut to the length asked for, as hidapi's read
  // does. hidapi's own descriptor is not read (the kernel keeps only the
  // last reports for it). Without such a descriptor (a node that cannot be
  // opened again, no eventfd) the read waits in short hidapi reads with a
  // look at the cancel flag between them.
  int ReadInput(uint8_t* buf, size_t len, int timeout_ms) override {
    if (node_fd_ < 0 || wake_fd_ < 0) return SlicedRead(buf, len, timeout_ms);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (cancelled_.load()) return 0;
      const int n = ReadNode(buf, len);
      if (n != 0) return n;
      int wait_ms = -1;
      if (timeout_ms >= 0) {
        wait_ms = MillisecondsUntil(deadline);
        if (wait_ms == 0) return 0;
      }
      const Readiness ready = AwaitNode(wait_ms);
      if (ready == Readiness::kCancelled) return 0;
      if (ready == Readiness::kFailed) {
        // A node that is gone or broken: a report still queued is handed
        // over, else the read fails rather than poll again at once.
        const int last = ReadNode(buf, len);
        return last != 0 ? last : -1;
      }
    }
  }
  // Without a bound, until the node has a report (or fails) or the reads
  // are cancelled; the next ReadInput then returns at once.
  bool WaitForInput() override {
    if (node_fd_ < 0 || wake_fd_ < 0) return false;
    AwaitNode(-1);
    return true;
  }
  void CancelReads() override {
    cancelled_.store(true);
    if (wake_fd_ >= 0) {
      // Stays readable: every later poll returns at once.
      const uint64_t one = 1;
      ssize_t written = 0;
      do {
        written = write(wake_fd_, &one, sizeof one);
      } while (written < 0 && errno == EINTR);
    }
  }

  // Watches node_fd (owned from now on) with a wake-up descriptor of its
  // own; false when none can be had, and the reads wait in slices.
  bool WatchNode(int node_fd) {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) {
      close(node_fd);
      return false;
    }
    node_fd_ = node_fd;
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // Longest time a cancelled sliced read goes on waiting. Each slice is a
  // wake-up of an idle reader: at 100 ms a capture's read is one slice,
  // and with its pause an idle reader wakes some 11 times a second, which
  // keeps what this fallback costs while nothing happens under 0.05 % of a
  // core (5 ms slices cost 0.3 %). The price: a Close_device waits up to
  // one slice for the reader here, where the watched node ends it at once.
  static constexpr int kReadSliceMs = 100;

  // Whole milliseconds until deadline, rounded up, so that a wait never
  // ends before it and never turns into a run of zero-length waits.
  static int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<decltype(ms)>(ms, std::numeric_limits<int>::max()));
  }

  // One report from the watched descriptor: its length (cut to len), 0
  // when none is queued, -1 on an error.
  int ReadNode(uint8_t* buf, size_t len) {
    for (;;) {
      const ssize_t got = read(node_fd_, buf, len);
      if (got > 0) return static_cast<int>(got);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
      return -1;  // an error, or the end of a node that is gone
    }
  }

  enum class Readiness { kReadable, kTimedOut, kCancelled, kFailed };
  // Waits up to wait_ms (< 0: without bound) for the node to turn readable.
  Readiness AwaitNode(int wait_ms) {
    for (;;) {
      pollfd fds[2] = {{node_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      const int ready = poll(fds, 2, wait_ms);
      if (ready < 0 && errno == EINTR) continue;  // a signal: the caller's deadline still holds
      if (ready < 0) return Readiness::kFailed;
      if (ready == 0) return Readiness::kTimedOut;
      if (fds[1].revents != 0) return Readiness::kCancelled;
      if ((fds[0].revents & POLLIN) != 0) return Readiness::kReadable;
      return Readiness::kFailed;  // POLLERR, POLLHUP or POLLNVAL without data
    }
  }

  int SlicedRead(uint8_t* buf, size_t len, int timeout_ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (cancelled_.load()) return 0;
      int slice = kReadSliceMs;
      if (timeout_ms >= 0) slice = std::min(kReadSliceMs, MillisecondsUntil(deadline));
      const int n = api_.read_timeout(dev_, buf, len, slice);
      if (n != 0 || (timeout_ms >= 0 && Clock::now() >= deadline)) return n;
    }
  }

  const HidapiCalls& api_;
  hid_device* dev_;
  HidInterfaceInfo info_;
  std::atomic<bool> cancelled_{false};
  // The second descriptor of the node, waited on and read, and the
  // wake-up descriptor; -1 when the reads wait in slices.
  int node_fd_ = -1;
  int wake_fd_ = -1;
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

  std::unique_ptr<HidDevice> OpenExplained(const HidInterfaceInfo& info, OpenMode mode,
                                           OpenFailure* why) override {
    // hidapi opens every node the same way (read and write, blocking
    // reads); the event collection's reader bounds its reads by timeout,
    // and its node is also opened a second time, read-only, which the
    // reader waits on and reads (see ReadInput).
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
    std::unique_ptr<HidapiDevice> device;
    try {
      device = std::make_unique<HidapiDevice>(*api, dev, info);
    } catch (...) {
      api->close(dev);
      throw;
    }
    if (mode == OpenMode::kOverlapped) {
      const int node_fd = open(info.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (node_fd >= 0) device->WatchNode(node_fd);
    }
    return device;
  }

  // The system's listener of this build (a udev monitor, or the hidden
  // window) delivers the arrivals and removals.
  bool StartDeviceNotifications(DeviceChangeSink sink) override {
    return notify::StartSystemListener(std::move(sink));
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
