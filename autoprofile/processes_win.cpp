// SPDX-License-Identifier: MIT
// The running programs on Windows, from a process snapshot: each entry's
// file name, and its full path from QueryFullProcessImageNameW (which
// needs only the limited query right, granted for the user's own
// processes and most others).
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <string>
#include <utility>

#include "autoprofile/focus_source.h"
#include "autoprofile/processes.h"

namespace orvin::autoprofile {
namespace {

std::string Narrow(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

std::string ExecutableOfPid(int64_t pid) {
  if (pid <= 0) return std::string();
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return std::string();
  wchar_t path[32768];
  DWORD size = static_cast<DWORD>(sizeof path / sizeof path[0]);
  const bool ok = QueryFullProcessImageNameW(process, 0, path, &size) != 0;
  CloseHandle(process);
  return ok ? Narrow(path) : std::string();
}

bool ProcessScanner::Scan() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  ++scan_;
  bool changed = false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0) continue;
    Known& known = known_[entry.th32ProcessID];
    known.seen = scan_;
    if (known.scans >= 1) continue;  // no fork here: a process has its program from the start
    ++known.scans;
    known.process.pid = entry.th32ProcessID;
    known.process.name = Narrow(entry.szExeFile);
    known.process.executable = ExecutableOfPid(entry.th32ProcessID);
    changed = true;
  }
  CloseHandle(snapshot);
  for (auto it = known_.begin(); it != known_.end();) {
    if (it->second.seen != scan_) {
      it = known_.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) {
    list_.clear();
    list_.reserve(known_.size());
    for (const auto& e : known_) list_.push_back(e.second.process);
  }
  return changed;
}

}  // namespace orvin::autoprofile
