// SPDX-License-Identifier: MIT
#include "notify/change_stamp.h"

#include <utility>

#if defined(__linux__)
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "device/log.h"
#include "device/process_lock.h"
#endif

namespace orvin::notify {

ChangeWatch::ChangeWatch(int fd, std::string folder, std::string only_name)
    : fd_(fd), folder_(std::move(folder)), only_name_(std::move(only_name)) {}

#if defined(__linux__)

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

std::unique_ptr<ChangeWatch> OpenWatch(const std::string& folder, std::string only_name,
                                       std::unique_ptr<ChangeWatch> (*make)(int, std::string,
                                                                            std::string)) {
  if (folder.empty()) return nullptr;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  // A stamp is written in place (closed after writing) or, by a program
  // that replaces files, moved into place.
  if (inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    close(fd);
    return nullptr;
  }
  return make(fd, folder, std::move(only_name));
}

}  // namespace

std::unique_ptr<ChangeWatch> ChangeWatch::OfRuntimeFolder() {
  return OpenWatch(
      device::RuntimeFolder(), std::string(), [](int fd, std::string f, std::string n) {
        return std::unique_ptr<ChangeWatch>(new ChangeWatch(fd, std::move(f), std::move(n)));
      });
}

std::unique_ptr<ChangeWatch> ChangeWatch::OfStampFile(const std::string& stamp_file) {
  const size_t slash = stamp_file.rfind('/');
  if (slash == std::string::npos) return nullptr;
  const std::string folder = slash == 0 ? std::string("/") : stamp_file.substr(0, slash);
  return OpenWatch(folder, stamp_file.substr(slash + 1), [](int fd, std::string f, std::string n) {
    return std::unique_ptr<ChangeWatch>(new ChangeWatch(fd, std::move(f), std::move(n)));
  });
}

ChangeWatch::~ChangeWatch() { close(fd_); }

bool ChangeWatch::Drain() {
  // Events are read whole: a buffer for many at once, aligned as the
  // kernel writes them.
  alignas(inotify_event) char buf[4096];
  const long self = static_cast<long>(getpid());
  bool changed = false;
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->len == 0) continue;
      const std::string name(ev->name);
      if (only_name_.empty() ? !IsStampName(name) : name != only_name_) continue;
      // The writer's own listener stays quiet: its host knows what it did.
      if (StampWriter(folder_ + "/" + name) != self) changed = true;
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
        pollfd fds[1] = {{w->fd(), POLLIN, 0}};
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

#else  // no watch of the stamps on this system

std::unique_ptr<ChangeWatch> ChangeWatch::OfRuntimeFolder() { return nullptr; }
std::unique_ptr<ChangeWatch> ChangeWatch::OfStampFile(const std::string&) { return nullptr; }
ChangeWatch::~ChangeWatch() = default;
bool ChangeWatch::Drain() { return false; }
bool StartStampFileWatch(const std::string&, device::DeviceChangeSink) { return false; }

#endif

}  // namespace orvin::notify
