// SPDX-License-Identifier: MIT
// orvin-autoprofile's loop on Windows: the thread waits in
// MsgWaitForMultipleObjects on an event that the library's callbacks and
// Stop set, on a change notification of the rules folder, and on its
// message queue, which carries the foreground hook's calls; the timeout is
// the next deadline (a settle time, a process snapshot while a process
// rule exists).
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "autoprofile/focus_source.h"
#include "autoprofile/processes.h"
#include "autoprofile/service.h"
#include "forms/file_io.h"
#include "forms/utf8_paths.h"
#include "hosts/library.h"

namespace orvin::autoprofile {
namespace {

namespace fs = std::filesystem;
using Clock = Engine::Clock;

std::atomic<HANDLE> g_wake{nullptr};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_reload{false};
std::atomic<int> g_arrivals{0};
std::atomic<int> g_removals{0};
std::atomic<int> g_events{0};

void Wake() {
  const HANDLE wake = g_wake.load();
  if (wake != nullptr) SetEvent(wake);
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

// The rules file's last write time and size (zeros when it is missing).
std::pair<int64_t, uint64_t> Stamp(const std::string& path) {
  std::error_code ec;
  const fs::path file = forms::LocalPath(path);
  const auto time = fs::last_write_time(file, ec);
  if (ec) return {0, 0};
  const uint64_t size = fs::file_size(file, ec);
  return {static_cast<int64_t>(time.time_since_epoch().count()), ec ? 0 : size};
}

DWORD MillisecondsUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count() + 1;
  return ms > 60000 ? 60000 : static_cast<DWORD>(ms);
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
  const HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wake == nullptr) {
    log(true, "cannot make the wake event");
    return 1;
  }
  g_stop.store(false);
  g_reload.store(false);
  g_arrivals.store(0);
  g_removals.store(0);
  g_events.store(0);
  g_wake.store(wake);

  Engine engine([&log](const std::string& line) { log(false, line); });

  std::error_code ec;
  const fs::path folder = fs::absolute(forms::LocalPath(options_.rules_path), ec).parent_path();
  fs::create_directories(folder, ec);
  // The folder's entries change when the file is replaced (the safe write
  // renames over it).
  HANDLE change = FindFirstChangeNotificationW(
      folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
  if (change == INVALID_HANDLE_VALUE) {
    change = nullptr;
    log(true, "cannot watch the rules folder; changes to the rules are read at start only");
  }
  std::string rules_error;
  const auto load_rules = [&](Clock::time_point now) {
    try {
      const Rules rules = RulesFromJson(ReadRulesDocument(options_.rules_path));
      rules_error.clear();
      engine.SetRules(rules, now);
    } catch (const std::exception& e) {
      rules_error = e.what();
      log(true, std::string(e.what()) + " (the rules read before stay in force)");
    }
  };

  std::string note;
  std::string source_name = options_.source == "auto" ? AutoSource(&note) : options_.source;
  std::unique_ptr<FocusSource> source;
  std::string why;
  if (source_name == "windows") {
    source =
        OpenWindowsSource([&engine](const Window& w) { engine.OnFocus(w, Clock::now()); }, &why);
  } else if (source_name != "none") {
    why = "the focus source '" + source_name + "' is not there on Windows";
  }
  if (source == nullptr && source_name != "none") {
    log(true, "focus: " + why + "; only rules by running process apply");
    note = why + "; only rules by running process apply";
    source_name = "none";
  }
  if (note.empty()) note = source_name == "none" ? "only rules by running process apply" : "";
  engine.SetSource(source_name, note);

  const host::Api& dll = host::Dll();
  dll.Device_change_message(&OnDeviceChange);
  if (dll.Start_device_listener() != RESULT_OK) {
    log(true, "cannot listen for the mouse arriving; it is looked for at start only");
  }
  std::pair<int64_t, uint64_t> stamp = Stamp(options_.rules_path);
  load_rules(Clock::now());
  uint16_t status = 0;
  if (dll.Get_device_status(&status) == RESULT_OK) {
    dll.Capture_cb_data(&OnEvent);
    engine.OnMouseArrived(Clock::now());
  }

  ProcessScanner scanner;
  Clock::time_point next_scan = Clock::now();
  std::string written;
  const auto write_status = [&] {
    Json doc = engine.StatusJson();
    doc["pid"] = static_cast<int64_t>(GetCurrentProcessId());
    doc["rulesFile"] = options_.rules_path;
    doc["rulesError"] = rules_error.empty() ? Json(nullptr) : Json(rules_error);
    const std::string text = doc.dump(2) + "\n";
    if (text == written) return;
    try {
      fs::create_directories(forms::LocalPath(options_.status_path).parent_path(), ec);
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

    DWORD timeout = INFINITE;
    if (const auto due = engine.NextDeadline()) timeout = MillisecondsUntil(*due, now);
    if (scanning) timeout = std::min(timeout, MillisecondsUntil(next_scan, now));
    HANDLE handles[2] = {wake, change};
    const DWORD count = change != nullptr ? 2 : 1;
    const DWORD r =
        MsgWaitForMultipleObjectsEx(count, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    now = Clock::now();
    if (r == WAIT_OBJECT_0 + count) {
      // The foreground hook's calls come with the messages.
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) g_stop.store(true);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    } else if (r == WAIT_FAILED) {
      log(true, "the wait failed (error " + std::to_string(GetLastError()) + ")");
      break;
    }
    bool reload = g_reload.exchange(false);
    if (change != nullptr && WaitForSingleObject(change, 0) == WAIT_OBJECT_0) {
      // Any entry of the folder may have changed (the status file, the
      // safe write's temporary file): the rules are read again only when
      // their file's time or size moved.
      FindNextChangeNotification(change);
      reload = reload || Stamp(options_.rules_path) != stamp;
    }
    if (reload) stamp = Stamp(options_.rules_path);
    if (reload) load_rules(now);
    if (g_removals.exchange(0) > 0) engine.OnMouseLeft();
    if (g_arrivals.exchange(0) > 0) {
      dll.Capture_cb_data(&OnEvent);
      engine.OnMouseArrived(now);
    }
    if (g_events.exchange(0) > 0) engine.OnMouseEvent();
  }

  source.reset();
  g_wake.store(nullptr);
  if (change != nullptr) FindCloseChangeNotification(change);
  CloseHandle(wake);
  fs::remove(forms::LocalPath(options_.status_path), ec);
  return 0;
}

}  // namespace orvin::autoprofile
