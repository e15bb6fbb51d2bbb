// SPDX-License-Identifier: MIT
// Local files named by UTF-8 paths. Every path a host holds is UTF-8 (on
// Windows, orvinctl's wmain converts its UTF-16 arguments); these open,
// inspect and rename the file it names. On Windows they go through the
// wide-character API, so a name in any script reaches the file system
// intact and paths past MAX_PATH work; elsewhere a path's bytes are handed
// to the system as they are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvin::forms {

#if defined(_WIN32)
// The UTF-16 form the wide API takes (a long path with the \\?\ prefix);
// false for bytes that are not UTF-8.
bool LocalWidePath(const std::string& utf8, std::wstring* wide);
// The UTF-8 form of what the wide API returned (a name, a path, a
// message); a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);
#endif

// The path for std::filesystem calls (inline: the forms themselves use the
// calls below, so a host that never names std::filesystem links none of
// its code).
inline std::filesystem::path LocalPath(const std::string& utf8) {
#if defined(_WIN32)
  std::wstring wide;
  if (LocalWidePath(utf8, &wide)) return std::filesystem::path(wide);
#endif
  return std::filesystem::path(utf8);
}

// What a path names, links followed.
enum class LocalFileType { kNotFound, kDirectory, kRegular, kOther, kUnknown };
// kUnknown when the system cannot tell (no permission to look, say); *size
// is set for a regular file.
LocalFileType LocalFileStatus(const std::string& utf8, std::uint64_t* size = nullptr);

// When utf8 names a symbolic link, the path of the file it leads to (which
// may not exist yet) in *target, and true; false for anything else.
bool ResolveLocalLink(const std::string& utf8, std::string* target);

// A new file opened for writing that did not exist before (O_EXCL); the
// file descriptor, or -1 with errno set (EEXIST when the name is taken).
int CreateLocalFile(const std::string& utf8);

// Removes a file; false with errno set on failure.
bool RemoveLocalFile(const std::string& utf8);

// std::fopen for a UTF-8 path; on failure returns null with errno set
// (EINVAL for a path that is not UTF-8).
std::FILE* OpenLocalFile(const std::string& utf8, const char* mode);

// Renames from to to, replacing to if it exists; false with errno set on
// failure.
bool RenameLocalFile(const std::string& from, const std::string& to);

// Makes every folder above the file utf8 names, as far as they can be made
// (one that exists, or cannot be made, is left to the file's own open).
void MakeLocalFolders(const std::string& utf8);

}  // namespace orvin::forms
