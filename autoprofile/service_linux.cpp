// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "autoprofile/focus_source.h"
#include "autoprofile/processes.h"
#include "autoprofile/service.h"
#include "forms/file_io.h"
#include "hosts/library.h"

namespace orvin::autoprofile {
namespace {

namespace fs = std::filesystem;
using Clock = Engine::Clock;

// What the library's threads and the signal handlers tell the loop: flags,
// and one byte down the pipe to wake it. The pipe is made once and never
// closed: the library's callbacks stay registered after a run ends, so a
// wake may come at any moment, and a closed end could by then be another
// file's descriptor.
std::atomic<int> g_wake_fd{-1};
int g_wake_read = -1;
std::atomic<bool> g_stop{false};
std::atomic<bool> g_reload{false};
std::atomic<int> g_arrivals{0};
std::atomic<int> g_removals{0};
std::atomic<int> g_events{0};

void Wake() {
  const int fd = g_wake_fd.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
}

void ORVIN_CALL OnDeviceChange(uint8_t* code) {
  if (*code == DEVICE_ARRIVED) {
    g_arrivals.fetch_add(1);
  } else if (*code == DEVICE_REMOVED) {
    g_removals.fetch_add(1);
  }
  Wake();
}

void ORVIN_CALL OnEvent(uint8_t*, uint8_t*) {
  g_events.fetch_add(1);
  Wake();
}

// strerror's buffer is shared between threads.
std::string Reason(int error) { return std::generic_category().message(error); }

int MillisecondsUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count() + 1;
  return ms > 60000 ? 60000 : static_cast<int>(ms);
}

}  // namespace

Service::Service(ServiceOptions options) : options_(std::move(options)) {}

Service::~Service() = default;

void Service::Stop() {
  g_stop.store(true);
  Wake();
}

void Service::Reload() {
  g_reload.store(true);
  Wake();
}

int Service::Run() {
  const auto log = [this](bool important, const std::string& line) {
    if (options_.log) options_.log(important, line);
  };
  int pipe_fds[2] = {g_wake_read, g_wake_fd.load()};
  if (pipe_fds[0] < 0 && ::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    log(true, std::string("cannot make the wake pipe: ") + Reason(errno));
    return 1;
  }
  g_stop.store(false);
  g_reload.store(false);
  g_arrivals.store(0);
  g_removals.store(0);
  g_events.store(0);
  g_wake_read = pipe_fds[0];
  g_wake_fd.store(pipe_fds[1]);

  Engine engine([&log](const std::string& line) { log(false, line); });
  const Clock::time_point started = Clock::now();

  // The rules, and a watch on their folder: an editor or the safe write
  // replaces the file, so the folder's entries are what change.
  std::error_code ec;
  const fs::path rules_file = fs::absolute(fs::path(options_.rules_path), ec);
  fs::create_directories(rules_file.parent_path(), ec);
  const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify >= 0 && ::inotify_add_watch(inotify, rules_file.parent_path().c_str(),
                                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                              IN_CREATE) < 0) {
    log(true, "cannot watch " + rules_file.parent_path().string() + ": " + Reason(errno) +
                  "; changes to the rules are read on SIGHUP only");
  }
  std::string rules_error;
  const auto load_rules = [&](Clock::time_point now) {
    try {
      const Rules rules = RulesFromJson(ReadRulesDocument(options_.rules_path));
      rules_error.clear();
      engine.SetRules(rules, now);
    } catch (const std::exception& e) {
      // A broken file is refused; the rules read before stay in force.
      rules_error = e.what();
      log(true, std::string(e.what()) + " (the rules read before stay in force)");
    }
  };

  // The focus.
  std::string note;
  std::string source_name = options_.source == "auto" ? AutoSource(&note) : options_.source;
  if (options_.source != "auto") note.clear();
  std::unique_ptr<FocusSource> source;
  const FocusSink sink = [&engine](const Window& w) { engine.OnFocus(w, Clock::now()); };
  std::string why;
  if (source_name == "x11") {
    source = OpenX11Source(options_.display, sink, &why);
  } else if (source_name == "kwin") {
    source = OpenKWinSource(sink, options_.load_kwin_script, &why);
  } else if (source_name != "none") {
    why = "unknown focus source '" + source_name + "'";
  }
  if (source == nullptr && source_name != "none") {
    log(true, "focus: " + why + "; only rules by running process apply");
    note = why + "; only rules by running process apply";
    source_name = "none";
  }
  if (note.empty()) note = source_name == "none" ? "only rules by running process apply" : "";
  engine.SetSource(source_name, note);
  log(false, "focus source: " + source_name + (note.empty() ? "" : " (" + note + ")"));

  // The mouse.
  const host::Api& dll = host::Dll();
  dll.Device_change_message(&OnDeviceChange);
  if (dll.Start_device_listener() != RESULT_OK) {
    log(true, "cannot listen for the mouse arriving; it is looked for at start only");
  }
  load_rules(started);
  uint16_t status = 0;
  if (dll.Get_device_status(&status) == RESULT_OK) {
    dll.Capture_cb_data(&OnEvent);
    engine.OnMouseArrived(Clock::now());
  } else {
    log(false, "mouse: not there yet");
  }

  ProcessScanner scanner;
  Clock::time_point next_scan = Clock::now();
  std::string written;
  const auto write_status = [&] {
    Json doc = engine.StatusJson();
    doc["pid"] = static_cast<int64_t>(::getpid());
    doc["rulesFile"] = options_.rules_path;
    doc["rulesError"] = rules_error.empty() ? Json(nullptr) : Json(rules_error);
    const std::string text = doc.dump(2) + "\n";
    if (text == written) return;
    try {
      fs::create_directories(fs::path(options_.status_path).parent_path(), ec);
      forms::WriteTextFile(options_.status_path, text);
      written = text;
    } catch (const std::exception& e) {
      log(false, std::string("status: ") + e.what());
    }
  };

  while (!g_stop.load()) {
    Clock::time_point now = Clock::now();
    const bool scanning = engine.rules().HasProcessRules();
    if (scanning && now >= next_scan) {
      if (scanner.Scan()) engine.OnProcesses(scanner.processes(), now);
      next_scan = now + std::chrono::milliseconds(options_.scan_ms);
    } else if (!scanning && !engine.processes().empty()) {
      scanner.Clear();
      engine.OnProcesses({}, now);
    }
    engine.Tick(now);
    write_status();

    int timeout = -1;
    if (const auto due = engine.NextDeadline()) timeout = MillisecondsUntil(*due, now);
    if (scanning) {
      const int scan = MillisecondsUntil(next_scan, now);
      timeout = timeout < 0 ? scan : std::min(timeout, scan);
    }
    pollfd fds[3] = {
        {pipe_fds[0], POLLIN, 0}, {inotify, POLLIN, 0}, {source ? source->Fd() : -1, POLLIN, 0}};
    const int n = ::poll(fds, 3, timeout);
    if (n < 0 && errno != EINTR) {
      log(true, std::string("poll: ") + Reason(errno));
      break;
    }
    now = Clock::now();
    if (fds[0].revents & POLLIN) {
      char buffer[64];
      while (::read(pipe_fds[0], buffer, sizeof buffer) > 0) {
      }
    }
    bool reload = g_reload.exchange(false);
    if (fds[1].revents & POLLIN) {
      alignas(inotify_event) char buffer[4096];
      ssize_t got;
      while ((got = ::read(inotify, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (event->len > 0 && rules_file.filename() == event->name) reload = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
    }
    if (reload) load_rules(now);
    if (source && (fds[2].revents & (POLLIN | POLLERR | POLLHUP)) && !source->Dispatch()) {
      log(true, std::string("focus: the ") + source->Name() +
                    " source ended; only rules by running process apply");
      source.reset();
      engine.SetSource("none", "the focus source ended");
    }
    if (g_removals.exchange(0) > 0) engine.OnMouseLeft();
    if (g_arrivals.exchange(0) > 0) {
      dll.Capture_cb_data(&OnEvent);
      engine.OnMouseArrived(now);
    }
    if (g_events.exchange(0) > 0) engine.OnMouseEvent();
  }

  source.reset();
  if (inotify >= 0) ::close(inotify);
  fs::remove(options_.status_path, ec);
  return 0;
}

}  // namespace orvin::autoprofile
