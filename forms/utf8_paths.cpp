// SPDX-License-Identifier: MIT
#include "forms/utf8_paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvin::forms {

#if defined(_WIN32)

namespace {

// UTF-16 for the wide API; false for bytes that are not UTF-8.
bool Widen(const std::string& utf8, std::wstring* wide) {
  wide->clear();
  // MultiByteToWideChar fails on a length of 0, so an empty string is handled before it.
  if (utf8.empty()) return true;
  // The first call only validates and measures. The length is passed explicitly, so no terminating
  // null is counted.
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                       static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return false;
  wide->resize(static_cast<size_t>(size));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide->data(), size);
  return true;
}

// A path the system takes at any length: a long one becomes its full form
// with the \\?\ prefix, which lifts MAX_PATH even where long paths are not
// enabled for every program.
std::wstring ForLongPaths(const std::wstring& path) {
  // MAX_PATH is 260, so paths of 248 characters or more are extended; one that already has the
  // prefix is left alone.
  if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\?\\", 0) == 0) return path;
  // The prefix turns off the system's own path clean-up, so relative parts and forward slashes
  // must be resolved first. This call returns a size that includes the null; the second returns
  // the length without it.
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // A result that no longer fits means the full path grew between the calls; the path is then used
  // as given.
  if (got == 0 || got >= size) return path;
  full.resize(got);
  // A network path loses its two backslashes: \\server\share becomes \\?\UNC\server\share.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// MoveFileExW reports through GetLastError, while callers of RenameLocalFile read errno.
void SetErrno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    default: errno = EIO;
  }
}

}  // namespace

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

bool LocalWidePath(const std::string& utf8, std::wstring* wide) {
  if (!Widen(utf8, wide)) return false;
  *wide = ForLongPaths(*wide);
  return true;
}

LocalFileType LocalFileStatus(const std::string& utf8, std::uint64_t* size) {
  std::wstring wide;
  if (!LocalWidePath(utf8, &wide)) return LocalFileType::kUnknown;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LocalFileType::kNotFound
                                                                          : LocalFileType::kUnknown;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return LocalFileType::kDirectory;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return LocalFileType::kOther;
  if (size != nullptr) {
    *size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  return LocalFileType::kRegular;
}

// The C runtime's open and the system's rename follow no links of their own
// on Windows here; a link there is replaced like a file.
bool ResolveLocalLink(const std::string&, std::string*) { return false; }

int CreateLocalFile(const std::string& utf8) {
  std::wstring wide;
  if (!LocalWidePath(utf8, &wide)) {
    errno = EINVAL;
    return -1;
  }
  return ::_wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

bool RemoveLocalFile(const std::string& utf8) {
  std::wstring wide;
  if (!LocalWidePath(utf8, &wide)) {
    errno = EINVAL;
    return false;
  }
  if (DeleteFileW(wide.c_str())) return true;
  SetErrno(GetLastError());
  return false;
}

std::FILE* OpenLocalFile(const std::string& utf8, const char* mode) {
  std::wstring wide, wide_mode;
  if (!Widen(utf8, &wide) || !Widen(mode, &wide_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfopen(ForLongPaths(wide).c_str(), wide_mode.c_str());
}

bool RenameLocalFile(const std::string& from, const std::string& to) {
  std::wstring wide_from, wide_to;
  if (!Widen(from, &wide_from) || !Widen(to, &wide_to)) {
    errno = EINVAL;
    return false;
  }
  if (MoveFileExW(ForLongPaths(wide_from).c_str(), ForLongPaths(wide_to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  SetErrno(GetLastError());
  return false;
}

void MakeLocalFolders(const std::string& utf8) {
  for (size_t at = utf8.find_first_of("/\\", 1); at != std::string::npos;
       at = utf8.find_first_of("/\\", at + 1)) {
    std::wstring wide;
    if (LocalWidePath(utf8.substr(0, at), &wide)) CreateDirectoryW(wide.c_str(), nullptr);
  }
}

#else

LocalFileType LocalFileStatus(const std::string& utf8, std::uint64_t* size) {
  struct stat info {};
  if (::stat(utf8.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? LocalFileType::kNotFound : LocalFileType::kUnknown;
  }
  if (S_ISDIR(info.st_mode)) return LocalFileType::kDirectory;
  if (!S_ISREG(info.st_mode)) return LocalFileType::kOther;
  if (size != nullptr) *size = static_cast<std::uint64_t>(info.st_size);
  return LocalFileType::kRegular;
}

bool ResolveLocalLink(const std::string& utf8, std::string* target) {
  struct stat info {};
  if (::lstat(utf8.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  // The file at the end of the chain of links, when it exists.
  if (char* real = ::realpath(utf8.c_str(), nullptr)) {
    *target = real;
    std::free(real);
    return true;
  }
  // A link to a file that does not exist yet: what it names, beside it
  // when relative.
  char named[PATH_MAX];
  const ssize_t n = ::readlink(utf8.c_str(), named, sizeof named - 1);
  if (n <= 0) return false;
  const std::string link_text(named, static_cast<size_t>(n));
  const size_t slash = utf8.rfind('/');
  *target = link_text[0] == '/' || slash == std::string::npos
                ? link_text
                : utf8.substr(0, slash + 1) + link_text;
  return true;
}

int CreateLocalFile(const std::string& utf8) {
  return ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool RemoveLocalFile(const std::string& utf8) { return std::remove(utf8.c_str()) == 0; }

std::FILE* OpenLocalFile(const std::string& utf8, const char* mode) {
  return std::fopen(utf8.c_str(), mode);
}

bool RenameLocalFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void MakeLocalFolders(const std::string& utf8) {
  for (size_t at = utf8.find('/', 1); at != std::string::npos; at = utf8.find('/', at + 1)) {
    ::mkdir(utf8.substr(0, at).c_str(), 0777);
  }
}

#endif

}  // namespace orvin::forms
