// SPDX-License-Identifier: MIT
// The shared lock and change stamp on Windows: a named mutex of the
// session, derived from the interface path (a mutex whose holder died is
// handed over as abandoned, which counts as taken), and the stamp a file
// in the user's runtime folder (platform/win/change_stamp_win.h).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "device/process_lock.h"
#include "device/system_lock.h"
#include "platform/win/change_stamp_win.h"
#include "platform/win/hid_class.h"

namespace orvin::device {
namespace {

constexpr char kFileIdentityPrefix[] = "file:";

// A name of the identity that both a kernel object and a file may carry:
// "orvin-<kind>-<sum>-<tail>", no backslash. Paths differ only in case on
// Windows, so the name is lower-case; a long path keeps its tail (the
// instance and interface parts, at most keep characters) and a sum of the
// whole.
std::string SharedName(const char* kind, const std::string& identity, size_t keep) {
  std::string name;
  uint32_t sum = 2166136261u;
  for (char c : identity) {
    char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    sum = (sum ^ static_cast<uint8_t>(l)) * 16777619u;
    const bool plain = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '&' || l == '#' ||
                       l == '-' || l == '_' || l == '{' || l == '}';
    name += plain ? l : '_';
  }
  if (name.size() > keep) name = name.substr(name.size() - keep);
  char hex[9];
  for (int i = 0; i < 8; ++i) hex[i] = "0123456789abcdef"[(sum >> (28 - 4 * i)) & 0xF];
  hex[8] = '\0';
  return std::string("orvin-") + kind + "-" + hex + "-" + name;
}

// The mutex's name in the session's namespace (after "Local\", at most MAX_PATH
// characters in all); it must stay as it is, or a host of this version and
// one of the last would not keep apart.
constexpr size_t kMutexTail = 160;
// A stamp's file name: short enough that the temporary folder's path and
// the name stay within MAX_PATH.
constexpr size_t kStampTail = 96;

}  // namespace

std::string RuntimeFolder() {
  // The user's temporary folder: the user's own, and no state that must
  // survive a clean-up.
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return std::string();
  std::wstring folder(temp, n);
  if (folder.back() != L'\\') folder += L'\\';
  folder += L"orvin";
  if (CreateDirectoryW(folder.c_str(), nullptr) == 0) {
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    // Only a folder, not a link to somewhere else.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return std::string();
    }
  }
  return platform::win::WideToUtf8(folder.c_str());
}

SharedPlaces PlacesFor(const std::string& identity) {
  SharedPlaces places;
  if (identity.empty()) return places;
  places.mutex_name = "Local\\" + SharedName("lock", identity, kMutexTail);
  const std::string folder = RuntimeFolder();
  if (!folder.empty()) {
    const bool file = identity.rfind(kFileIdentityPrefix, 0) == 0;
    places.stamp_file =
        folder + "\\" +
        SharedName(file ? platform::win::kFileStampKind : platform::win::kDeviceStampKind, identity,
                   kStampTail) +
        platform::win::kStampSuffix;
  }
  return places;
}

namespace {

// A named mutex of the session. It belongs to the thread that waited for
// it, which ProcessLock ensures releases it; one abandoned by a holder
// that died is handed over as abandoned, which counts as taken.
class NamedMutexLock : public SystemLock {
 public:
  explicit NamedMutexLock(HANDLE handle) : handle_(handle) {}
  ~NamedMutexLock() override { CloseHandle(handle_); }
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;
  bool TryTake() override {
    // WAIT_OBJECT_0, or WAIT_ABANDONED from a holder that died; a failed
    // wait keeps nothing apart but must not stop the command.
    return WaitForSingleObject(handle_, 0) != WAIT_TIMEOUT;
  }
  void Release() override { ReleaseMutex(handle_); }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<SystemLock> OpenSystemLock(const SharedPlaces& places) noexcept {
  if (places.mutex_name.empty()) return nullptr;
  const HANDLE handle = CreateMutexA(nullptr, FALSE, places.mutex_name.c_str());
  if (handle == nullptr) return nullptr;
  std::unique_ptr<SystemLock> lock(new (std::nothrow) NamedMutexLock(handle));
  if (!lock) CloseHandle(handle);
  return lock;
}

int32_t ProcessLock::HolderPid() const { return 0; }

bool WriteChangeStamp(const SharedPlaces& places) {
  if (places.stamp_file.empty()) return false;
  const std::wstring path = platform::win::Utf8ToWide(places.stamp_file.c_str());
  if (path.empty()) return false;
  // Shared every way: a watch may be reading it, another writer writing.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The writer's process id, which a watch of the same process ignores,
  // then the time of the change (100 ns since 1601), one more than this
  // process's last stamp at least: every stamp's text differs from the one
  // before, which is what a watch compares.
  static std::atomic<uint64_t> last{0};
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  const uint64_t time = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  uint64_t before = last.load();
  uint64_t count = 0;
  do {
    count = time > before ? time : before + 1;
  } while (!last.compare_exchange_weak(before, count));
  char text[48];
  const int n = std::snprintf(text, sizeof text, "%010lu %020llu\n",
                              static_cast<unsigned long>(GetCurrentProcessId()),
                              static_cast<unsigned long long>(count));
  DWORD written = 0;
  bool ok = n > 0 && WriteFile(file, text, static_cast<DWORD>(n), &written, nullptr) != 0 &&
            written == static_cast<DWORD>(n);
  if (CloseHandle(file) == 0) ok = false;
  return ok;
}

}  // namespace orvin::device
