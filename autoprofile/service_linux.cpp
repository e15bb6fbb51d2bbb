// SPDX-License-Identifier: MIT
// The loop's wait on Linux: poll on the wake pipe, an inotify watch of the
// rules' folder and the focus source's descriptor.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>

#include "autoprofile/service_loop.h"

namespace orvin::autoprofile {
namespace {

// One byte down the pipe wakes the loop. The pipe is made once and never
// closed: the library's callbacks stay registered after a run ends, so a
// wake may come at any moment, and a closed end could by then be another
// file's descriptor.
std::atomic<int> g_wake_fd{-1};
int g_wake_read = -1;

// strerror's buffer is shared between threads.
std::string Reason(int error) { return std::generic_category().message(error); }

}  // namespace

void WakeLoop() {
  const int fd = g_wake_fd.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
}

int64_t ThisProcessId() { return static_cast<int64_t>(::getpid()); }

int Service::Run() {
  ServiceLoop loop(options_);
  int pipe_fds[2] = {g_wake_read, g_wake_fd.load()};
  if (pipe_fds[0] < 0 && ::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    loop.Log(true, std::string("cannot make the wake pipe: ") + Reason(errno));
    return 1;
  }
  g_wake_read = pipe_fds[0];
  g_wake_fd.store(pipe_fds[1]);

  // A watch on the rules' folder: an editor or the safe write replaces
  // the file, so the folder's entries are what change.
  const std::string folder = loop.rules_file().parent_path().string();
  const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify >= 0 && ::inotify_add_watch(inotify, folder.c_str(),
                                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                              IN_CREATE) < 0) {
    loop.Log(true, "cannot watch " + folder + ": " + Reason(errno) +
                       "; changes to the rules are read on SIGHUP only");
  }

  loop.OpenSource([this](const std::string& name, FocusSink sink,
                         std::string* why) -> std::unique_ptr<FocusSource> {
    if (name == "x11") return OpenX11Source(options_.display, std::move(sink), why);
    if (name == "kwin") return OpenKWinSource(std::move(sink), options_.load_kwin_script, why);
    *why = "unknown focus source '" + name + "'";
    return nullptr;
  });
  loop.Start();

  while (!loop.Stopping()) {
    const int timeout = loop.BeforeWait();
    FocusSource* source = loop.source();
    pollfd fds[3] = {
        {pipe_fds[0], POLLIN, 0}, {inotify, POLLIN, 0}, {source ? source->Fd() : -1, POLLIN, 0}};
    const int n = ::poll(fds, 3, timeout);
    if (n < 0 && errno != EINTR) {
      loop.Log(true, std::string("poll: ") + Reason(errno));
      break;
    }
    if (fds[0].revents & POLLIN) {
      char buffer[64];
      while (::read(pipe_fds[0], buffer, sizeof buffer) > 0) {
      }
    }
    bool reload = loop.TakeReload();
    if (fds[1].revents & POLLIN) {
      alignas(inotify_event) char buffer[4096];
      ssize_t got;
      while ((got = ::read(inotify, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (event->len > 0 && loop.rules_file().filename() == event->name) reload = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
    }
    if (reload) loop.LoadRules();
    if (source && (fds[2].revents & (POLLIN | POLLERR | POLLHUP)) && !source->Dispatch()) {
      loop.SourceEnded();
    }
    loop.AfterWait();
  }

  loop.Finish();
  if (inotify >= 0) ::close(inotify);
  return 0;
}

}  // namespace orvin::autoprofile
