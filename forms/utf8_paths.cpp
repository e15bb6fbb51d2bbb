// SPDX-License-Identifier: MIT
#include "forms/utf8_paths.h"

#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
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

std::filesystem::path LocalPath(const std::string& utf8) {
  std::wstring wide;
  // Bytes that are not UTF-8 still give a path here, whereas the open and rename functions refuse
  // them with EINVAL.
  if (!Widen(utf8, &wide)) return std::filesystem::path(utf8);
  return std::filesystem::path(ForLongPaths(wide));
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
  // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails, and SetErrno turns that into
  // EIO.
  if (MoveFileExW(ForLongPaths(wide_from).c_str(), ForLongPaths(wide_to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  SetErrno(GetLastError());
  return false;
}

#else

std::filesystem::path LocalPath(const std::string& utf8) { return std::filesystem::path(utf8); }

std::FILE* OpenLocalFile(const std::string& utf8, const char* mode) {
  return std::fopen(utf8.c_str(), mode);
}

bool RenameLocalFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

}  // namespace orvin::forms
