// SPDX-License-Identifier: MIT
// The Linux device-change listener: libudev monitors on the daemon's and
// the kernel's event source, merged into one stream, translated into
// device-interface events for the platform-neutral decisions.
#include <libudev.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "device/log.h"
#include "notify/change_stamp.h"
#include "notify/system_listener.h"
#include "platform/linux/uevent_facts.h"
#include "platform/linux/uevent_merger.h"

// libudev's context is ::udev here: inside orvin::platform the name udev
// is the namespace of this system's listener and its event parsing.
namespace orvin::platform::udev {
namespace {

using device::DeviceChangeSink;

constexpr char kSubsystem[] = "hidraw";
// How long a kernel copy waits for the daemon's copy of the same event.
constexpr uint32_t kDaemonWaitMs = 2000;
constexpr uint32_t kRememberMs = 60000;

struct UdevDeleter {
  void operator()(::udev* u) const { udev_unref(u); }
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
  void operator()(udev_queue* q) const { udev_queue_unref(q); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

struct Listener {
  UdevPtr<::udev> context;
  UdevPtr<udev_monitor> from_daemon;  // silent when no daemon runs
  UdevPtr<udev_monitor> from_kernel;
  UdevPtr<udev_queue> queue;  // tells whether a daemon runs
  UeventTranslator translator;
  DeviceChangeSink sink;
  // Other programs' change stamps; null when the folder cannot be watched.
  std::unique_ptr<notify::ChangeWatch> changes;
};

// A monitor on one source for hidraw events, receiving; null if impossible.
UdevPtr<udev_monitor> OpenMonitor(::udev* context, const char* source) {
  UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context, source));
  if (!monitor) return nullptr;
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), kSubsystem, nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor.get()) < 0) {
    return nullptr;
  }
  return monitor;
}

std::string Text(const char* s) { return s != nullptr ? s : ""; }

// What the event says, read while the device's parents may still exist
// (an arrival's always do; a removal's may be gone already).
UeventInfo ReadInfo(udev_device* dev) {
  UeventInfo info;
  info.action = Text(udev_device_get_action(dev));
  info.subsystem = Text(udev_device_get_subsystem(dev));
  info.devpath = Text(udev_device_get_devpath(dev));
  if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr)) {
    info.hid_id = Text(udev_device_get_property_value(hid, "HID_ID"));
    info.hid_phys = Text(udev_device_get_property_value(hid, "HID_PHYS"));
  }
  if (udev_device* usb =
          udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_interface")) {
    const char* number = udev_device_get_sysattr_value(usb, "bInterfaceNumber");
    if (number != nullptr && *number != '\0') {
      char* end = nullptr;
      const long n = std::strtol(number, &end, 16);
      if (end != number && n >= 0 && n < 256) info.usb_interface = static_cast<int>(n);
    }
  }
  return info;
}

// The hidraw nodes present now. A removal of a virtual node carries no
// interface number and its parents are gone by then, so the listener has
// to know the nodes that were there before it started, as it knows those
// whose arrival it saw.
void RememberPresentNodes(::udev* context, UeventTranslator* translator) {
  UdevPtr<udev_enumerate> list(udev_enumerate_new(context));
  if (!list || udev_enumerate_add_match_subsystem(list.get(), kSubsystem) < 0 ||
      udev_enumerate_scan_devices(list.get()) < 0) {
    return;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list.get())) {
    udev_device* dev = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
    if (dev == nullptr) continue;
    UeventInfo info = ReadInfo(dev);
    udev_device_unref(dev);
    translator->Remember(info);
  }
}

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The listener thread: waits on both sources for the life of the process.
void ListenerThread(std::unique_ptr<Listener> l) {
  ORVIN_LOG(ORVIN_LOG_INFO, "device-change listener thread started");
  try {
    UeventMerger merger(kDaemonWaitMs, kRememberMs);
    UeventTranslator& translator = l->translator;
    std::vector<UeventInfo> due;
    pollfd fds[3] = {};
    udev_monitor* monitors[2] = {l->from_daemon.get(), l->from_kernel.get()};
    for (int i = 0; i < 2; ++i) {
      fds[i].fd = monitors[i] != nullptr ? udev_monitor_get_fd(monitors[i]) : -1;
      fds[i].events = POLLIN;
    }
    // The change watch sleeps in the same poll: no wake-up of its own.
    fds[2].fd = l->changes ? l->changes->waitable() : -1;
    fds[2].events = POLLIN;
    for (;;) {
      const int r = poll(fds, 3, merger.MsUntilNextExpiry(NowMs()));
      if (r < 0 && errno != EINTR) return;
      if (r > 0 && (fds[2].revents & POLLIN) != 0 && l->changes->Drain()) {
        device::DeviceChangeEvent changed;
        changed.kind = device::DeviceChangeEvent::Kind::kChangedElsewhere;
        l->sink(changed);
      }
      for (int i = 0; i < 2 && r > 0; ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        // The sockets do not block: take every event that is queued.
        while (udev_device* dev = udev_monitor_receive_device(monitors[i])) {
          const uint64_t seqnum = udev_device_get_seqnum(dev);
          UeventInfo info = ReadInfo(dev);
          udev_device_unref(dev);
          // The kernel's source is not filtered by the monitor.
          if (info.subsystem != kSubsystem) continue;
          if (monitors[i] == l->from_daemon.get()) {
            merger.FromDaemon(seqnum, std::move(info), NowMs(), &due);
          } else {
            const bool daemon = l->queue && udev_queue_get_udev_is_active(l->queue.get()) > 0;
            merger.FromKernel(seqnum, std::move(info), daemon, NowMs(), &due);
          }
        }
      }
      merger.Expire(NowMs(), &due);
      for (const UeventInfo& info : due) {
        if (auto event = translator.Translate(info)) l->sink(*event);
      }
      due.clear();
    }
  } catch (...) {
    // Out of memory: the listener ends; nothing may escape a thread.
  }
  ORVIN_LOG(ORVIN_LOG_INFO, "device-change listener thread ends");
}

bool StartUdevListener(DeviceChangeSink sink) {
  try {
    auto l = std::make_unique<Listener>();
    l->context.reset(udev_new());
    if (!l->context) return false;
    l->from_daemon = OpenMonitor(l->context.get(), "udev");
    l->from_kernel = OpenMonitor(l->context.get(), "kernel");
    if (!l->from_daemon && !l->from_kernel) return false;
    l->queue.reset(udev_queue_new(l->context.get()));
    // After the monitors are receiving: a node that comes meanwhile is
    // both listed and announced, which does no harm.
    RememberPresentNodes(l->context.get(), &l->translator);
    l->changes = notify::ChangeWatch::OfRuntimeFolder();
    l->sink = std::move(sink);
    std::thread(ListenerThread, std::move(l)).detach();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

}  // namespace orvin::platform::udev

namespace orvin::notify {

bool StartSystemListener(device::DeviceChangeSink sink) {
  return platform::udev::StartUdevListener(std::move(sink));
}

}  // namespace orvin::notify
