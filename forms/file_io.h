// SPDX-License-Identifier: MIT
// Files that the hosts read and write: every read is capped before the
// file's bytes are taken in, "-" stands for standard input or output, and a
// failure names the file once and says what is wrong with it. Also the
// format version that every file written by a host carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvin::forms {

using Json = nlohmann::ordered_json;

// Caps on what is read: profile, macro and backup files, and firmware
// images (100 pages of 1024 bytes).
constexpr size_t kJsonFileCap = size_t{1024} * 1024;
constexpr size_t kFirmwareFileCap = 102400;

// A local file that cannot be used; what() is "PATH: reason", where PATH is
// "standard input" or "standard output" for "-".
//   "mine.json: does not exist"
//   "mine.json: is a directory"
//   "mine.json: is not readable: permission denied"
//   "mine.json: is 314572800 bytes; at most 1048576 are read"
//   "mine.json: is not valid JSON at line 3 column 7 (...)"
class FileError : public std::runtime_error {
 public:
  enum class Kind {
    kMissing,     // does not exist
    kDirectory,   // is a directory
    kPermission,  // not readable or not writable
    kTooLarge,    // over the cap
    kIo,          // any other failure of the system
    kNotJson,     // read, but its text is not JSON (its content is wrong, not the file)
  };
  FileError(Kind kind, const std::string& path, const std::string& reason);
  Kind kind() const { return kind_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  Kind kind_;
  std::string path_;
  std::string reason_;
};

// How a path is named in messages ("-" is standard input or output).
std::string DisplayName(const std::string& path, bool writing = false);

// Reads a whole file of at most cap bytes. A regular file's size is taken
// from its metadata before anything is read; standard input and other
// streams are read up to one byte past the cap. Throws FileError.
std::vector<uint8_t> ReadFileCapped(const std::string& path, size_t cap);

// Reads and parses a JSON file of at most kJsonFileCap bytes. Throws
// FileError (kNotJson with the line and column of a syntax error, or with
// the key and line of a key one object holds twice:
//   "mine.json: has the key "reportRate" twice in one object (again at
//   line 4); which one is meant is not clear, so the file is not used").
Json ReadJsonFileCapped(const std::string& path);
// The same parse of a file's bytes that a host already holds (the web
// page's chosen file, or its text); a refusal is FileError(kNotJson)
// naming name.
Json ParseJsonFile(const std::vector<uint8_t>& bytes, const std::string& name);

// Writes text to a file or, for "-", to standard output, as
// forms/safe_file.h describes: a regular file is replaced atomically (a
// link is followed, the old file's permissions kept), a pipe, device or
// terminal is written as it is and never replaced. A write that fails at
// any point leaves the old file byte for byte as it was. Throws FileError
// (kIo, kPermission, kDirectory or kMissing; "standard output: cannot be
// written: ..." when standard output fails, a full disk for example).
void WriteTextFile(const std::string& path, const std::string& text);

// The format version of the files the hosts write, as the top-level field
// "formatVersion". A document without the field is read as version 1.
constexpr int kFormatVersion = 1;
// Throws JsonFieldError("formatVersion", ...) for a version other than 1:
// a newer one asks for a newer program, anything else is unknown.
void CheckFormatVersion(const Json& doc);
// The document with "formatVersion": 1 as its first field.
Json WithFormatVersion(const Json& doc);

}  // namespace orvin::forms
