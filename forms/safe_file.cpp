// SPDX-License-Identifier: MIT
#include "forms/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

#include "forms/utf8_paths.h"

namespace orvin::forms {

namespace {

constexpr const char* kTemporaryMark = ".orvin-tmp.";

#ifdef _WIN32
constexpr char kSeparator = '\\';

// The path for the wide API; empty (a name the system refuses) for bytes
// that are not UTF-8, which WriteFileSafely has refused before.
std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  if (!LocalWidePath(utf8, &wide)) wide.clear();
  return wide;
}

#else
constexpr char kSeparator = '/';
#endif

// Where the file name in path starts: after its folder's last separator
// (or a drive's colon on Windows), 0 for a name alone.
size_t NameStart(const std::string& path) {
#ifdef _WIN32
  const size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return path.size() >= 2 && path[1] == ':' ? 2 : 0;
#else
  const size_t separator = path.rfind('/');
  if (separator == std::string::npos) return 0;
#endif
  return separator + 1;
}

// The folder path names a file in, "." for a name alone.
std::string FolderOf(const std::string& path) {
  const size_t start = NameStart(path);
  return start == 0 ? std::string(".") : path.substr(0, start);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
#ifdef _WIN32
  if (last == '/' || last == '\\' || last == ':') return folder + name;
#else
  if (last == '/') return folder + name;
#endif
  return folder + kSeparator + name;
}

// Calls visit with the name of each entry of folder.
template <typename Visit>
void ForEachName(const std::string& folder, Visit visit) {
#ifdef _WIN32
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(Wide(InFolder(folder, "*")).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    visit(Utf8FromWide(entry.cFileName));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
#else
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  // readdir is safe on a stream no other thread reads (glibc).
  while (const dirent* entry = ::readdir(dir))  // NOLINT(concurrency-mt-unsafe)
    visit(std::string(entry->d_name));
  ::closedir(dir);
#endif
}

long OwnProcessId() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

// The system's reason for an errno value: "permission denied", "No space
// left on device", ...
std::string ErrnoReason(int error) {
  if (error == EACCES || error == EPERM) return "permission denied";
  // strerror's buffer is shared between threads; the category's message
  // is the same text without it.
  return std::generic_category().message(error);
}

bool FailWith(WriteFailure* failure, WriteFailure::Kind kind, std::string reason) {
  failure->kind = kind;
  failure->reason = std::move(reason);
  return false;
}

// A failure of the system while writing: errno says which.
bool FailWithErrno(WriteFailure* failure, int error) {
  const bool denied = error == EACCES || error == EPERM || error == EROFS;
  return FailWith(failure, denied ? WriteFailure::Kind::kPermission : WriteFailure::Kind::kIo,
                  (denied ? "is not writable: " : "cannot be written: ") + ErrnoReason(error));
}

#ifdef _WIN32
// Each Windows error its own words: a file open in another program is not
// a permission problem, and a full disk is neither.
bool FailWithWindowsError(WriteFailure* failure, DWORD error) {
  using Kind = WriteFailure::Kind;
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return FailWith(failure, Kind::kPermission,
                      "is not writable: permission denied (or the file is read-only)");
    case ERROR_WRITE_PROTECT:
      return FailWith(failure, Kind::kPermission, "is not writable: the disk is write-protected");
    case ERROR_SHARING_VIOLATION:
      return FailWith(failure, Kind::kIo, "cannot be written: another program has it open");
    case ERROR_LOCK_VIOLATION:
      return FailWith(failure, Kind::kIo, "cannot be written: another program has locked it");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FailWith(failure, Kind::kIo, "cannot be written: the disk is full");
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FailWith(failure, Kind::kMissing, "cannot be written: its folder does not exist");
    case ERROR_NOT_SAME_DEVICE:
      return FailWith(failure, Kind::kIo,
                      "cannot be written: the file and its temporary copy are on different drives");
    case ERROR_FILENAME_EXCED_RANGE:
      return FailWith(failure, Kind::kIo, "cannot be written: its name is too long");
    case ERROR_INVALID_NAME:
      return FailWith(failure, Kind::kIo, "cannot be written: its name is not valid");
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return FailWith(failure, Kind::kIo, "cannot be written: the old file could not be replaced");
    default:
      return FailWith(
          failure, Kind::kIo,
          "cannot be written: Windows error " + std::to_string(static_cast<long>(error)));
  }
}
#endif

// Writes all of bytes to fd; false with errno set on the first failure.
bool WriteAllBytes(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t chunk = std::min<size_t>(bytes.size() - done, 1 << 20);
#ifdef _WIN32
    const int n = ::_write(fd, bytes.data() + done, static_cast<unsigned>(chunk));
#else
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

int CloseDescriptor(int fd) {
#ifdef _WIN32
  return ::_close(fd);
#else
  return ::close(fd);
#endif
}

bool ProcessStillRuns(long pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
#else
  // EPERM: it runs, as another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

std::string RandomNameWord() {
  static std::atomic<uint64_t> counter{0};
  uint64_t value = 0;
  try {
    std::random_device device;
    value = static_cast<uint64_t>(device()) << 32 ^ device();
  } catch (...) {
    // No source of randomness: the clock and a counter still make a name
    // no other writer of this process uses; O_EXCL settles the rest.
  }
  value ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) *
               0x9E3779B97F4A7C15ull +
           counter.fetch_add(1);
  static const char digits[] = "0123456789abcdef";
  std::string word(16, '0');
  for (int i = 0; i < 16; ++i) word[i] = digits[(value >> (60 - 4 * i)) & 0xF];
  return word;
}

// A new file next to target that no one else has opened, made exclusively
// and never through a link planted at its name. Returns -1 with errno set
// when none can be made.
int CreateExclusiveTemporary(const std::string& target, std::string* created) {
  const size_t name = NameStart(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *created = target.substr(0, name) + "." + target.substr(name) + kTemporaryMark +
               std::to_string(OwnProcessId()) + "." + RandomNameWord();
#ifdef _WIN32
    const int fd =
        ::_wopen(Wide(*created).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
#else
    const int fd =
        ::open(created->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
#endif
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A target that is not a regular file (a pipe, a device, a terminal): its
// bytes are written to it as it is.
bool WriteToNonRegularFile(const std::string& target, const std::string& bytes,
                           WriteFailure* failure) {
#ifdef _WIN32
  const int fd = ::_wopen(Wide(target).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
#else
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
#endif
  if (fd < 0) return FailWithErrno(failure, errno);
  const bool written = WriteAllBytes(fd, bytes);
  const int error = errno;
  if (CloseDescriptor(fd) != 0 && written) return FailWithErrno(failure, errno);
  if (!written) return FailWithErrno(failure, error);
  return true;
}

#ifndef _WIN32
// The descriptor a name of one of this process's own open files stands
// for (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), or -1. Such
// a file is written through that descriptor, as the shell opened it (in
// append mode for >>, at its offset): opened again by its name it would be
// written from its start, and resolved to a regular file and replaced,
// the file the shell holds would lose what is written.
int OwnDescriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string start(prefix);
    if (path.compare(0, start.size(), start) != 0 || path.size() == start.size()) continue;
    if (path.size() - start.size() > 9) return -1;
    int fd = 0;
    for (size_t i = start.size(); i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

// What the link at path says, as it says it; false when path is no link
// or cannot be read.
bool ReadLink(const std::string& path, std::string* to) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  char text[PATH_MAX + 1];
  const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof text) return false;
  to->assign(text, static_cast<size_t>(n));
  return true;
}
#endif

}  // namespace

bool IsSafeWriteTemporary(const std::string& name, long* pid) {
  if (name.empty() || name[0] != '.') return false;
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos || mark < 2) return false;
  const size_t digits = mark + std::char_traits<char>::length(kTemporaryMark);
  const size_t dot = name.find('.', digits);
  if (dot == std::string::npos || dot == digits || dot - digits > 10) return false;
  if (name.size() - dot - 1 != 16) return false;
  long value = 0;
  for (size_t i = digits; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    value = value * 10 + (name[i] - '0');
  }
  for (size_t i = dot + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  *pid = value;
  return true;
}

bool IsOldTemporaryOf(const std::string& name, const std::string& target_name, long* pid) {
  static const std::string kOldMark = ".tmp";
  if (target_name.empty() || name.size() <= target_name.size() + kOldMark.size()) return false;
  if (name.compare(0, target_name.size(), target_name) != 0 ||
      name.compare(target_name.size(), kOldMark.size(), kOldMark) != 0) {
    return false;
  }
  const size_t digits = target_name.size() + kOldMark.size();
  if (name.size() - digits > 10 || name[digits] == '0') return false;
  long value = 0;
  for (size_t i = digits; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    value = value * 10 + (name[i] - '0');
  }
  *pid = value;
  return true;
}

int RemoveStaleTemporaries(const std::string& folder, const std::string& target_name) {
  int removed = 0;
  ForEachName(folder, [&](const std::string& name) {
    long pid = 0;
    if (!IsSafeWriteTemporary(name, &pid) && !IsOldTemporaryOf(name, target_name, &pid)) return;
    if (pid == OwnProcessId() || ProcessStillRuns(pid)) return;
    const std::string path = InFolder(folder, name);
#ifdef _WIN32
    if (LocalFileStatus(path) != LocalFileType::kRegular) return;
#else
    // Only a regular file of this user's own: a link, a folder or a device
    // of that name, or another user's file in a shared folder, is not ours
    // to remove.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      return;
    }
#endif
    if (RemoveLocalFile(path)) ++removed;
  });
  return removed;
}

bool WriteFileSafely(const std::string& target_in, const std::string& bytes,
                     WriteFailure* failure) {
  *failure = WriteFailure{};
#ifdef _WIN32
  std::wstring wide;
  if (!LocalWidePath(target_in, &wide)) {
    return FailWith(failure, WriteFailure::Kind::kIo, "cannot be written: its name is not valid");
  }
#else
  const int own = OwnDescriptorNamed(target_in);
  if (own >= 0) {
    // What this process printed before goes first.
    std::fflush(own == STDERR_FILENO ? stderr : stdout);
    if (!WriteAllBytes(own, bytes)) return FailWithErrno(failure, errno);
    return true;
  }
#endif
  std::string target = target_in;
#ifndef _WIN32
  // A link is followed: the file it names is written, the link stays. It
  // is read link by link, so that one naming a file not there yet has that
  // file made where it points (beside the link for a relative one). (The
  // Windows build follows none: a link there is replaced like a file.)
  std::string to;
  for (int hops = 0; hops < 40 && ReadLink(target, &to); ++hops) {
    if (to[0] == '/') {
      target = to;
    } else {
      target.erase(NameStart(target));
      target += to;
    }
  }
#endif
  const LocalFileType type = LocalFileStatus(target);
  if (type == LocalFileType::kDirectory)
    return FailWith(failure, WriteFailure::Kind::kDirectory, "is a directory");
  if (type == LocalFileType::kOther) return WriteToNonRegularFile(target, bytes, failure);

  const std::string folder = FolderOf(target);
  if (LocalFileStatus(folder) != LocalFileType::kDirectory) {
    return FailWith(failure, WriteFailure::Kind::kMissing,
                    "cannot be written: its directory does not exist");
  }
  RemoveStaleTemporaries(folder, target.substr(NameStart(target)));

  std::string temporary;
  const int fd = CreateExclusiveTemporary(target, &temporary);
  if (fd < 0) return FailWithErrno(failure, errno);
  // The bytes go to the temporary file, which is flushed to the disk and
  // only then renamed over the target: a write that fails at any point
  // leaves the old file as it was.
  bool ok = true;
  int error = 0;
#ifndef _WIN32
  // A file that is replaced keeps its permissions.
  struct stat old {};
  if (type == LocalFileType::kRegular && ::stat(target.c_str(), &old) == 0 &&
      ::fchmod(fd, old.st_mode & 07777) != 0) {
    ok = false;
    error = errno;
  }
#endif
  if (ok && !WriteAllBytes(fd, bytes)) {
    ok = false;
    error = errno;
  }
#ifdef _WIN32
  if (ok && ::_commit(fd) != 0) {
#else
  if (ok && ::fsync(fd) != 0) {
#endif
    ok = false;
    error = errno;
  }
  if (CloseDescriptor(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    RemoveLocalFile(temporary);
    return FailWithErrno(failure, error);
  }
#ifdef _WIN32
  if (!MoveFileExW(Wide(temporary).c_str(), Wide(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD why = GetLastError();
    RemoveLocalFile(temporary);
    return FailWithWindowsError(failure, why);
  }
#else
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    RemoveLocalFile(temporary);
    return FailWithErrno(failure, error);
  }
  // The rename itself reaches the disk with its folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
#endif
  return true;
}

}  // namespace orvin::forms
