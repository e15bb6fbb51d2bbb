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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "forms/field_error.h"
#include "forms/safe_file.h"
#include "forms/text_encoding.h"
#include "forms/utf8_paths.h"

namespace orvin::forms {

namespace {

// Ignores the result of fclose, which is enough for reading and for error exits. WriteTextFile
// needs that result and closes its file itself.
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
  // The search for ": " starts at "parse error", so the cut falls after the position. Text without
  // that phrase is searched from its start, and text without ": " is returned whole.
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

namespace {

// The first key that one object of text (valid JSON) holds twice, with the
// line (from 1) of its second occurrence; false when there is none. The
// parser keeps the last of two and says nothing, so what the user wrote
// first would be lost without a word.
bool FindDuplicateKey(const std::string& text, std::string* key, size_t* line_of) {
  struct Frame {
    bool object;
    bool expect_key;
    std::set<std::string> keys;
  };
  std::vector<Frame> frames;
  size_t line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '"') {
      size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      if (!frames.empty() && frames.back().object && frames.back().expect_key) {
        // The key as the parser reads it, escapes decoded.
        const std::string name = Json::parse(text.substr(i, end + 1 - i)).get<std::string>();
        if (!frames.back().keys.insert(name).second) {
          *key = name;
          *line_of = line;
          return true;
        }
        frames.back().expect_key = false;
      }
      i = end;
    } else if (c == '{' || c == '[') {
      frames.push_back(Frame{c == '{', c == '{', {}});
    } else if (c == '}' || c == ']') {
      if (!frames.empty()) frames.pop_back();
    } else if (c == ',' && !frames.empty() && frames.back().object) {
      frames.back().expect_key = true;
    }
  }
  return false;
}

}  // namespace

Json ReadJsonFileCapped(const std::string& path) {
  return ParseJsonFile(ReadFileCapped(path, kJsonFileCap), DisplayName(path));
}

Json ParseJsonFile(const std::vector<uint8_t>& bytes, const std::string& name) {
  std::string text, encoding_error;
  if (!JsonTextAsUtf8(bytes, &text, &encoding_error)) {
    throw FileError(FileError::Kind::kNotJson, name, encoding_error);
  }
  try {
    Json doc = Json::parse(text);
    std::string key;
    size_t line = 0;
    if (FindDuplicateKey(text, &key, &line)) {
      throw FileError(FileError::Kind::kNotJson, name,
                      "has the key " + Json(key).dump() + " twice in one object (again at line " +
                          std::to_string(line) +
                          "); which one is meant is not clear, so the file "
                          "is not used");
    }
    return doc;
  } catch (const Json::parse_error& e) {
    size_t line = 0, column = 0;
    // byte is the 1-based position of the character the parser stopped at.
    LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, &line, &column);
    throw FileError(FileError::Kind::kNotJson, name,
                    "is not valid JSON at line " + std::to_string(line) + " column " +
                        std::to_string(column) + " (" + ParserReason(e.what()) + ")");
  } catch (const Json::out_of_range& e) {
    // JSON text whose number no type holds (1e400): the parser stops with
    // this error instead of a parse error.
    const std::string what = e.what();
    const size_t end = what.find("] ");
    throw FileError(FileError::Kind::kNotJson, name,
                    "holds a number out of range (" +
                        (end == std::string::npos ? what : what.substr(end + 2)) + ")");
  }
}

void WriteTextFile(const std::string& path, const std::string& text) {
  const std::string name = DisplayName(path, true);
  if (path == "-") {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    const int write_error = errno;
    const bool flushed = std::fflush(stdout) == 0;
    if (!written || !flushed) {
      const int error = written ? errno : write_error;
      const bool denied = error == EACCES || error == EPERM || error == EROFS;
      throw FileError(denied ? FileError::Kind::kPermission : FileError::Kind::kIo, name,
                      (denied ? "is not writable: " : "cannot be written: ") + SystemReason(error));
    }
    return;
  }
  WriteFailure failure;
  if (WriteFileSafely(path, text, &failure)) return;
  FileError::Kind kind = FileError::Kind::kIo;
  switch (failure.kind) {
    case WriteFailure::Kind::kDirectory: kind = FileError::Kind::kDirectory; break;
    case WriteFailure::Kind::kMissing: kind = FileError::Kind::kMissing; break;
    case WriteFailure::Kind::kPermission: kind = FileError::Kind::kPermission; break;
    case WriteFailure::Kind::kNone:
    case WriteFailure::Kind::kIo: break;
  }
  throw FileError(kind, name, failure.reason);
}

void CheckFormatVersion(const Json& doc) {
  // A document without the field is accepted, and one that is not an object is left for the caller
  // to refuse.
  if (!doc.is_object() || !doc.contains("formatVersion")) return;
  const Json& v = doc.at("formatVersion");
  if (v.is_number_integer() && v.get<long long>() == kFormatVersion) return;
  if (v.is_number_integer() && v.get<long long>() > kFormatVersion) {
    throw JsonFieldError("formatVersion", v.dump() +
                                              " is newer than the version this program reads (" +
                                              std::to_string(kFormatVersion) + ")");
  }
  // Reached by older numbers and by values that are not whole numbers, such as the text "1" or
  // 1.5.
  throw JsonFieldError("formatVersion", "unknown version " + v.dump() + " (this program reads " +
                                            std::to_string(kFormatVersion) + ")");
}

Json WithFormatVersion(const Json& doc) {
  Json out;
  out["formatVersion"] = kFormatVersion;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // A version already in doc is skipped, so the result carries this program's number whatever
    // the input said. doc itself is not changed.
    if (it.key() != "formatVersion") out[it.key()] = *it;
  }
  return out;
}

}  // namespace orvin::forms
