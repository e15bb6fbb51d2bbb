// SPDX-License-Identifier: MIT
// The running programs on Windows, from a process snapshot: each entry's
// file name, and its full path from QueryFullProcessImageNameW (which
// needs only the limited query right, granted for the user's own
// processes and most others).
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <functional>
#include <string>
#include <utility>

#include "autoprofile/focus_source.h"
#include "autoprofile/processes.h"
#include "forms/utf8_paths.h"

namespace orvin::autoprofile {

std::string ExecutableOfPid(int64_t pid) {
  if (pid <= 0) return std::string();
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return std::string();
  wchar_t path[32768];
  DWORD size = static_cast<DWORD>(sizeof path / sizeof path[0]);
  const bool ok = QueryFullProcessImageNameW(process, 0, path, &size) != 0;
  CloseHandle(process);
  return ok ? forms::Utf8FromWide(path) : std::string();
}

const int kProcessReads = 1;

bool ListProcesses(const std::function<bool(int64_t pid)>& wanted,
                   const std::function<void(Process process)>& found) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0 || !wanted(entry.th32ProcessID)) continue;
    Process p;
    p.pid = entry.th32ProcessID;
    p.name = forms::Utf8FromWide(entry.szExeFile);
    p.executable = ExecutableOfPid(entry.th32ProcessID);
    found(std::move(p));
  }
  CloseHandle(snapshot);
  return true;
}

}  // namespace orvin::autoprofile
