// SPDX-License-Identifier: MIT
// The change stamps' watch on Windows: a directory change notification on
// the runtime folder (FindFirstChangeNotificationW), whose handle the
// listener's thread waits on beside its window's messages.
//
// Each process asks the system for a notification of its own, so every
// listening process wakes for a stamp (a named event would wake one, or
// need someone to reset it for the rest). A wake-up says only that
// something in the folder changed, and may come twice for one write: the
// watch then reads the stamps and compares each with the text it saw
// last, so that a stamp counts once, and only when another process wrote
// it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "device/log.h"
#include "device/process_lock.h"
#include "notify/change_stamp.h"
#include "platform/win/change_stamp_win.h"
#include "platform/win/hid_class.h"

namespace orvin::notify {

struct ChangeWatch::System {
  HANDLE change = INVALID_HANDLE_VALUE;
  // The notification failed (its folder was removed): change is then an
  // event that is never set, so that a wait on it sleeps instead of
  // spinning, as an inotify watch of a removed folder falls silent.
  bool silent = false;
  std::wstring folder;   // without a closing backslash
  std::wstring pattern;  // every real device's stamps, or the one stamp's name
  // Each stamp's text when it was last read.
  std::map<std::wstring, std::string> seen;
};

namespace {

// A stamp's text, empty when it cannot be read (gone, or created and not
// yet written).
std::string StampText(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  char text[64];
  DWORD n = 0;
  if (ReadFile(file, text, sizeof text, &n, nullptr) == 0) n = 0;
  CloseHandle(file);
  return std::string(text, n);
}

bool EndsWith(const std::wstring& name, const char* suffix) {
  const std::wstring tail(suffix, suffix + std::char_traits<char>::length(suffix));
  return name.size() > tail.size() &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads every stamp the watch covers; true when one of them holds a text
// it did not hold before and another process wrote it. The first reading
// (report false) only learns what is there.
bool ReadStamps(ChangeWatch::System& s, bool report) {
  const unsigned long self = GetCurrentProcessId();
  std::map<std::wstring, std::string> now;
  bool changed = false;
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((s.folder + L"\\" + s.pattern).c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      const std::wstring name = found.cFileName;
      // A pattern matches short names too: only a stamp's own name counts.
      if (!EndsWith(name, platform::win::kStampSuffix)) continue;
      const auto before = s.seen.find(name);
      std::string text = StampText(s.folder + L"\\" + name);
      if (text.empty()) {
        // Being written: its text comes with the next notification.
        if (before != s.seen.end()) now.emplace(name, before->second);
        continue;
      }
      const bool fresh = before == s.seen.end() || before->second != text;
      if (report && fresh && std::strtoul(text.c_str(), nullptr, 10) != self) changed = true;
      now.emplace(name, std::move(text));
    } while (FindNextFileW(find, &found) != 0);
    FindClose(find);
  }
  s.seen.swap(now);
  return changed;
}

std::unique_ptr<ChangeWatch::System> OpenWatch(const std::string& folder, std::wstring pattern) {
  if (folder.empty() || pattern.empty()) return nullptr;
  auto s = std::make_unique<ChangeWatch::System>();
  s->folder = platform::win::Utf8ToWide(folder.c_str());
  if (s->folder.empty()) return nullptr;
  s->pattern = std::move(pattern);
  // A stamp is written in place (its last-write time and, when it is new,
  // its name change).
  s->change = FindFirstChangeNotificationW(
      s->folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME);
  if (s->change == INVALID_HANDLE_VALUE) return nullptr;
  ReadStamps(*s, false);
  return s;
}

}  // namespace

ChangeWatch::ChangeWatch(std::unique_ptr<System> system) : system_(std::move(system)) {}

std::unique_ptr<ChangeWatch> ChangeWatch::OfRuntimeFolder() {
  std::unique_ptr<System> system =
      OpenWatch(device::RuntimeFolder(), platform::win::kDeviceStampPattern);
  if (!system) return nullptr;
  return std::unique_ptr<ChangeWatch>(new ChangeWatch(std::move(system)));
}

std::unique_ptr<ChangeWatch> ChangeWatch::OfStampFile(const std::string& stamp_file) {
  const size_t slash = stamp_file.find_last_of("\\/");
  if (slash == std::string::npos || slash + 1 == stamp_file.size()) return nullptr;
  std::unique_ptr<System> system = OpenWatch(
      stamp_file.substr(0, slash), platform::win::Utf8ToWide(stamp_file.substr(slash + 1).c_str()));
  if (!system) return nullptr;
  return std::unique_ptr<ChangeWatch>(new ChangeWatch(std::move(system)));
}

ChangeWatch::~ChangeWatch() {
  if (system_->silent) {
    CloseHandle(system_->change);
  } else {
    FindCloseChangeNotification(system_->change);
  }
}

ChangeWatch::Waitable ChangeWatch::waitable() const { return system_->change; }

bool ChangeWatch::Drain() {
  System& s = *system_;
  // Asks for the next notification before reading, so that a stamp written
  // while the watch reads wakes it again.
  if (!s.silent && WaitForSingleObject(s.change, 0) == WAIT_OBJECT_0 &&
      FindNextChangeNotification(s.change) == 0) {
    const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (never != nullptr) {
      ORVIN_LOG(ORVIN_LOG_INFO, "the change watch's folder went: no more change notices");
      FindCloseChangeNotification(s.change);
      s.change = never;
      s.silent = true;
    }
  }
  return ReadStamps(s, true);
}

bool StartStampFileWatch(const std::string& stamp_file, device::DeviceChangeSink sink) {
  try {
    std::unique_ptr<ChangeWatch> watch = ChangeWatch::OfStampFile(stamp_file);
    if (!watch) return false;
    std::thread([w = std::move(watch), s = std::move(sink)] {
      ORVIN_LOG(ORVIN_LOG_INFO, "change watch thread started");
      try {
        // The handle is asked for each time: a watch whose folder went
        // changes it.
        while (WaitForSingleObject(w->waitable(), INFINITE) == WAIT_OBJECT_0) {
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
