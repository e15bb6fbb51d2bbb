// SPDX-License-Identifier: MIT
// Local files named by UTF-8 paths. Every path a host holds is UTF-8 (on
// Windows, orvinctl's wmain converts its UTF-16 arguments); these open,
// inspect and rename the file it names. On Windows they go through the
// wide-character API, so a name in any script reaches the file system
// intact and paths past MAX_PATH work; elsewhere a path's bytes are handed
// to the system as they are.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace orvin::forms {

// The path for std::filesystem calls.
std::filesystem::path LocalPath(const std::string& utf8);

// std::fopen for a UTF-8 path; on failure returns null with errno set
// (EINVAL for a path that is not UTF-8).
std::FILE* OpenLocalFile(const std::string& utf8, const char* mode);

// Renames from to to, replacing to if it exists; false with errno set on
// failure.
bool RenameLocalFile(const std::string& from, const std::string& to);

}  // namespace orvin::forms
