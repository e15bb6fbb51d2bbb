// SPDX-License-Identifier: MIT
// The loop's wait on Windows: MsgWaitForMultipleObjects on an event that
// the library's callbacks and Stop set, on a change notification of the
// rules' folder, and on the thread's message queue, which carries the
// foreground hook's calls.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "autoprofile/service_loop.h"
#include "forms/utf8_paths.h"

namespace orvin::autoprofile {
namespace {

namespace fs = std::filesystem;

std::atomic<HANDLE> g_wake{nullptr};

// The rules file's last write time and size (zeros when it is missing).
std::pair<int64_t, uint64_t> Stamp(const std::string& path) {
  std::error_code ec;
  const fs::path file = forms::LocalPath(path);
  const auto time = fs::last_write_time(file, ec);
  if (ec) return {0, 0};
  const uint64_t size = fs::file_size(file, ec);
  return {static_cast<int64_t>(time.time_since_epoch().count()), ec ? 0 : size};
}

}  // namespace

void WakeLoop() {
  const HANDLE wake = g_wake.load();
  if (wake != nullptr) SetEvent(wake);
}

int64_t ThisProcessId() { return static_cast<int64_t>(GetCurrentProcessId()); }

int Service::Run() {
  ServiceLoop loop(options_);
  const HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wake == nullptr) {
    loop.Log(true, "cannot make the wake event");
    return 1;
  }
  g_wake.store(wake);

  // The folder's entries change when the file is replaced (the safe write
  // renames over it).
  HANDLE change =
      FindFirstChangeNotificationW(loop.rules_file().parent_path().c_str(), FALSE,
                                   FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
  if (change == INVALID_HANDLE_VALUE) {
    change = nullptr;
    loop.Log(true, "cannot watch the rules folder; changes to the rules are read at start only");
  }

  loop.OpenSource([](const std::string& name, FocusSink sink,
                     std::string* why) -> std::unique_ptr<FocusSource> {
    if (name == "windows") return OpenWindowsSource(std::move(sink), why);
    *why = "the focus source '" + name + "' is not there on Windows";
    return nullptr;
  });
  std::pair<int64_t, uint64_t> stamp = Stamp(options_.rules_path);
  loop.Start();

  while (!loop.Stopping()) {
    const int wait = loop.BeforeWait();
    const DWORD timeout = wait < 0 ? INFINITE : static_cast<DWORD>(wait);
    HANDLE handles[2] = {wake, change};
    const DWORD count = change != nullptr ? 2 : 1;
    const DWORD r =
        MsgWaitForMultipleObjectsEx(count, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0 + count) {
      // The foreground hook's calls come with the messages.
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) Service::Stop();
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    } else if (r == WAIT_FAILED) {
      loop.Log(true, "the wait failed (error " + std::to_string(GetLastError()) + ")");
      break;
    }
    bool reload = loop.TakeReload();
    if (change != nullptr && WaitForSingleObject(change, 0) == WAIT_OBJECT_0) {
      // Any entry of the folder may have changed (the status file, the
      // safe write's temporary file): the rules are read again only when
      // their file's time or size moved.
      FindNextChangeNotification(change);
      reload = reload || Stamp(options_.rules_path) != stamp;
    }
    if (reload) {
      stamp = Stamp(options_.rules_path);
      loop.LoadRules();
    }
    loop.AfterWait();
  }

  loop.Finish();
  g_wake.store(nullptr);
  if (change != nullptr) FindCloseChangeNotification(change);
  CloseHandle(wake);
  return 0;
}

}  // namespace orvin::autoprofile
