// SPDX-License-Identifier: MIT
#include "forms/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "forms/field_error.h"
#include "forms/text_encoding.h"
#include "forms/utf8_paths.h"

namespace orvin::forms {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string SystemReason(int error) {
  if (error == EACCES || error == EPERM) return "permission denied";
  // strerror's buffer is shared between threads; the category's message
  // is the same text without it.
  return std::generic_category().message(error);
}

// The line and column (both from 1) of byte offset in text.
void LineAndColumn(const std::string& text, size_t offset, size_t* line, size_t* column) {
  *line = 1;
  *column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++*line;
      *column = 1;
    } else {
      ++*column;
    }
  }
}

// The parser's own explanation without its "[json.exception...] ... at
// line L, column C: " preamble.
std::string ParserReason(const std::string& what) {
  const size_t error = what.find("parse error");
  const size_t colon = what.find(": ", error == std::string::npos ? 0 : error);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

FileError::FileError(Kind kind, const std::string& path, const std::string& reason)
    : std::runtime_error(path + ": " + reason), kind_(kind), path_(path), reason_(reason) {}

std::string DisplayName(const std::string& path, bool writing) {
  if (path == "-") return writing ? "standard output" : "standard input";
  return path;
}

std::vector<uint8_t> ReadFileCapped(const std::string& path, size_t cap) {
  const std::string name = DisplayName(path);
  const auto too_large = [&](const std::string& size) {
    return FileError(FileError::Kind::kTooLarge, name,
                     "is " + size + " bytes; at most " + std::to_string(cap) + " are read");
  };
  std::FILE* stream = stdin;
  File owned;
  if (path != "-") {
    std::uint64_t size = 0;
    const LocalFileType type = LocalFileStatus(path, &size);
    if (type == LocalFileType::kNotFound) {
      throw FileError(FileError::Kind::kMissing, name, "does not exist");
    }
    if (type == LocalFileType::kDirectory) {
      throw FileError(FileError::Kind::kDirectory, name, "is a directory");
    }
    errno = 0;
    owned.reset(OpenLocalFile(path, "rb"));
    if (!owned) {
      const int error = errno;
      const bool denied = error == EACCES || error == EPERM;
      throw FileError(denied ? FileError::Kind::kPermission : FileError::Kind::kIo, name,
                      "is not readable: " + SystemReason(error));
    }
    stream = owned.get();
    if (type == LocalFileType::kRegular && size > cap) throw too_large(std::to_string(size));
  }
  // Read at most one byte past the cap: a stream (or a file that grew)
  // longer than that is refused without holding more of it.
  std::vector<uint8_t> bytes;
  uint8_t chunk[16384];
  while (bytes.size() <= cap) {
    const size_t want = std::min(sizeof chunk, cap + 1 - bytes.size());
    const size_t got = std::fread(chunk, 1, want, stream);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < want) break;
  }
  if (std::ferror(stream)) {
    const int error = errno;
    throw FileError(FileError::Kind::kIo, name, "cannot be read: " + SystemReason(error));
  }
  if (bytes.size() > cap) throw too_large("more than " + std::to_string(cap));
  return bytes;
}

Json ReadJsonFileCapped(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileCapped(path, kJsonFileCap);
  std::string text, encoding_error;
  if (!JsonTextAsUtf8(bytes, &text, &encoding_error)) {
    throw FileError(FileError::Kind::kNotJson, DisplayName(path), encoding_error);
  }
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    size_t line = 0, column = 0;
    // byte is the 1-based position of the character the parser stopped at.
    LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, &line, &column);
    throw FileError(FileError::Kind::kNotJson, DisplayName(path),
                    "is not valid JSON at line " + std::to_string(line) + " column " +
                        std::to_string(column) + " (" + ParserReason(e.what()) + ")");
  } catch (const Json::out_of_range& e) {
    // JSON text whose number no type holds (1e400): the parser stops with
    // this error instead of a parse error.
    const std::string what = e.what();
    const size_t end = what.find("] ");
    throw FileError(FileError::Kind::kNotJson, DisplayName(path),
                    "holds a number out of range (" +
                        (end == std::string::npos ? what : what.substr(end + 2)) + ")");
  }
}

namespace {

// Writes all of text to fd; false with errno set on the first failure.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const size_t chunk = std::min<size_t>(text.size() - done, 1 << 20);
#ifdef _WIN32
    const int n = ::_write(fd, text.data() + done, static_cast<unsigned>(chunk));
#else
    const ssize_t n = ::write(fd, text.data() + done, chunk);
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

bool FlushToDisk(int fd) {
#ifdef _WIN32
  return ::_commit(fd) == 0;
#else
  return ::fsync(fd) == 0;
#endif
}

#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// The folder a file path is in ("." for a bare name) and the file's own
// name.
void SplitPath(const std::string& path, std::string* folder, std::string* file) {
  const size_t at = path.find_last_of(kSeparators);
  if (at == std::string::npos) {
#if defined(_WIN32)
    // C:name is a name in drive C's current folder.
    if (path.size() >= 2 && path[1] == ':') {
      *folder = path.substr(0, 2);
      *file = path.substr(2);
      return;
    }
#endif
    *folder = ".";
    *file = path;
    return;
  }
  // The root keeps its separator: /name is in /, and on Windows C:\name
  // in the drive's root.
  bool root = at == 0;
#if defined(_WIN32)
  root = root || (at == 2 && path[1] == ':');
#endif
  *folder = path.substr(0, root ? at + 1 : at);
  *file = path.substr(at + 1);
}

// A new file next to target that no one else has opened; its name is
// ".NAME.tmp-N". Returns -1 with errno set when none can be created.
int CreateTemporary(const std::string& folder, const std::string& file, std::string* created) {
  static std::atomic<unsigned> counter{0};
  const unsigned long long stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // "folder/.NAME.tmp-", with no second separator after a root, and on
  // Windows none after a drive's current folder (C:).
  std::string prefix = folder;
  bool separated = prefix.empty() || std::strchr(kSeparators, prefix.back()) != nullptr;
#if defined(_WIN32)
  separated = separated || prefix.back() == ':';
#endif
  if (!separated) prefix += '/';
  prefix += '.';
  prefix += file;
  prefix += ".tmp-";
  prefix += std::to_string(stamp % 1000000007ULL);
  prefix += '-';
  for (int attempt = 0; attempt < 100; ++attempt) {
    *created = prefix;
    *created += std::to_string(counter.fetch_add(1));
    const int fd = CreateLocalFile(*created);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int CloseFd(int fd) {
#ifdef _WIN32
  return ::_close(fd);
#else
  return ::close(fd);
#endif
}

[[noreturn]] void WriteFailed(const std::string& name, int error) {
  const bool denied = error == EACCES || error == EPERM || error == EROFS;
  throw FileError(denied ? FileError::Kind::kPermission : FileError::Kind::kIo, name,
                  (denied ? "is not writable: " : "cannot be written: ") + SystemReason(error));
}

}  // namespace

void WriteTextFile(const std::string& path, const std::string& text) {
  const std::string name = DisplayName(path, true);
  if (path == "-") {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    const int write_error = errno;
    const bool flushed = std::fflush(stdout) == 0;
    if (!written || !flushed) WriteFailed(name, written ? errno : write_error);
    return;
  }
  std::string target = path;
  if (LocalFileStatus(target) == LocalFileType::kDirectory) {
    throw FileError(FileError::Kind::kDirectory, name, "is a directory");
  }
  // A link is followed: the file it names is replaced, the link stays.
  std::string resolved;
  if (ResolveLocalLink(target, &resolved)) target = resolved;
  std::string folder, file;
  SplitPath(target, &folder, &file);
  if (LocalFileStatus(folder) != LocalFileType::kDirectory) {
    throw FileError(FileError::Kind::kMissing, name,
                    "cannot be written: its directory does not exist");
  }
  std::string temporary;
  const int fd = CreateTemporary(folder, file, &temporary);
  if (fd < 0) WriteFailed(name, errno);
  // The file's bytes go to the temporary file, which is flushed to the disk
  // and only then renamed over the target: a write that fails at any point
  // leaves the old file as it was.
  bool ok = WriteAll(fd, text) && FlushToDisk(fd);
  int error = errno;
#ifndef _WIN32
  // A file that is replaced keeps its permissions.
  struct stat old {};
  if (ok && ::stat(target.c_str(), &old) == 0) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      ok = false;
      error = errno;
    }
  }
#endif
  if (CloseFd(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !RenameLocalFile(temporary, target)) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    RemoveLocalFile(temporary);
    WriteFailed(name, error);
  }
#ifndef _WIN32
  // The rename itself reaches the disk with its folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
#endif
}

void CheckFormatVersion(const Json& doc) {
  if (!doc.is_object() || !doc.contains("formatVersion")) return;
  const Json& v = doc.at("formatVersion");
  if (v.is_number_integer() && v.get<long long>() == kFormatVersion) return;
  if (v.is_number_integer() && v.get<long long>() > kFormatVersion) {
    throw JsonFieldError("formatVersion", v.dump() +
                                              " is newer than the version this program reads (" +
                                              std::to_string(kFormatVersion) + ")");
  }
  throw JsonFieldError("formatVersion", "unknown version " + v.dump() + " (this program reads " +
                                            std::to_string(kFormatVersion) + ")");
}

Json WithFormatVersion(const Json& doc) {
  Json out;
  out["formatVersion"] = kFormatVersion;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "formatVersion") out[it.key()] = *it;
  }
  return out;
}

}  // namespace orvin::forms
