// SPDX-License-Identifier: MIT
// The change stamps' watch on Linux: inotify on the folder the stamps are
// written in, whose descriptor sleeps in the listener's poll.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <utility>

#include "device/log.h"
#include "device/process_lock.h"
#include "notify/change_stamp.h"

namespace orvin::notify {

struct ChangeWatch::System {
  int fd = -1;
  std::string folder;
  std::string only_name;  // empty: every "*.changed"
};

namespace {

constexpr char kStampSuffix[] = ".changed";

bool IsStampName(const std::string& name) {
  const size_t n = sizeof kStampSuffix - 1;
  return name.size() > n && name.compare(name.size() - n, n, kStampSuffix) == 0;
}

// The pid a stamp names, 0 when it cannot be read.
long StampWriter(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  char text[64] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  return std::strtol(text, nullptr, 10);
}

std::unique_ptr<ChangeWatch::System> OpenWatch(const std::string& folder, std::string only_name) {
  if (folder.empty()) return nullptr;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  // A stamp is written in place (closed after writing) or, by a program
  // that replaces files, moved into place.
  if (inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    close(fd);
    return nullptr;
  }
  auto system = std::make_unique<ChangeWatch::System>();
  system->fd = fd;
  system->folder = folder;
  system->only_name = std::move(only_name);
  return system;
}

}  // namespace

ChangeWatch::ChangeWatch(std::unique_ptr<System> system) : system_(std::move(system)) {}

std::unique_ptr<ChangeWatch> ChangeWatch::OfRuntimeFolder() {
  std::unique_ptr<System> system = OpenWatch(device::RuntimeFolder(), std::string());
  if (!system) return nullptr;
  return std::unique_ptr<ChangeWatch>(new ChangeWatch(std::move(system)));
}

std::unique_ptr<ChangeWatch> ChangeWatch::OfStampFile(const std::string& stamp_file) {
  const size_t slash = stamp_file.rfind('/');
  if (slash == std::string::npos) return nullptr;
  const std::string folder = slash == 0 ? std::string("/") : stamp_file.substr(0, slash);
  std::unique_ptr<System> system = OpenWatch(folder, stamp_file.substr(slash + 1));
  if (!system) return nullptr;
  return std::unique_ptr<ChangeWatch>(new ChangeWatch(std::move(system)));
}

ChangeWatch::~ChangeWatch() { close(system_->fd); }

ChangeWatch::Waitable ChangeWatch::waitable() const { return system_->fd; }

bool ChangeWatch::Drain() {
  System& s = *system_;
  // Events are read whole: a buffer for many at once, aligned as the
  // kernel writes them.
  alignas(inotify_event) char buf[4096];
  const long self = static_cast<long>(getpid());
  bool changed = false;
  for (;;) {
    const ssize_t n = read(s.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->len == 0) continue;
      const std::string name(ev->name);
      if (s.only_name.empty() ? !IsStampName(name) : name != s.only_name) continue;
      // The writer's own listener stays quiet: its host knows what it did.
      if (StampWriter(s.folder + "/" + name) != self) changed = true;
    }
  }
  return changed;
}

bool StartStampFileWatch(const std::string& stamp_file, device::DeviceChangeSink sink) {
  try {
    std::unique_ptr<ChangeWatch> watch = ChangeWatch::OfStampFile(stamp_file);
    if (!watch) return false;
    std::thread([w = std::move(watch), s = std::move(sink)] {
      ORVIN_LOG(ORVIN_LOG_INFO, "change watch thread started");
      try {
        pollfd fds[1] = {{w->waitable(), POLLIN, 0}};
        for (;;) {
          const int r = poll(fds, 1, -1);
          if (r < 0 && errno != EINTR) break;
          if (r <= 0) continue;
          if (!w->Drain()) continue;
          device::DeviceChangeEvent event;
          event.kind = device::DeviceChangeEvent::Kind::kChangedElsewhere;
          s(event);
        }
      } catch (...) {
        // Out of memory: the watch ends; nothing may escape a thread.
      }
      ORVIN_LOG(ORVIN_LOG_INFO, "change watch thread ends");
    }).detach();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace orvin::notify
