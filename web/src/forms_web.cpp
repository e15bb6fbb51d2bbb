// SPDX-License-Identifier: MIT
// The page's files through the same forms as orvinctl's: whole-mouse
// backup and restore, one profile's export and import, the parse of every
// JSON file or link the page reads, and the check of a firmware file.
// They run on the library thread like the exports; their text crosses as
// strings in the module's heap that the page frees.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/backup_json.h"
#include "forms/field_error.h"
#include "forms/file_io.h"
#include "forms/firmware_file.h"
#include "forms/profile_json.h"
#include "forms/text_encoding.h"
#include "web/src/export_table.h"

namespace orvin::web {
namespace {

char* CopyOut(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// The document text of the page as the forms parse a file: a key one
// object holds twice is refused, as a syntax error is, with the line.
// Throws FileError, whose reason follows the document's name.
forms::Json ParseDocument(const char* text) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  return forms::ParseJsonFile(std::vector<uint8_t>(bytes, bytes + std::strlen(text)), "");
}

// args: char** document. Result: the library's result; the document is
// written only when it is 1.
int64_t Backup(const intptr_t* a) {
  char** out = reinterpret_cast<char**>(a[0]);
  *out = nullptr;
  try {
    forms::Json doc;
    const forms::DeviceStep step = forms::BackupMouse(doc);
    if (!step.ok()) return step.result;
    *out = CopyOut(doc.dump(2));
    return *out != nullptr ? RESULT_OK : RESULT_FAILED;
  } catch (...) {
    return RESULT_FAILED;
  }
}

// args: const char* document, char** message. Result: 1 restored (message
// lists what still differs, one field a line), 2 the document is refused
// (message says which field and why), or the library's failed result
// (message: the step).
int64_t Restore(const intptr_t* a) {
  const char* text = reinterpret_cast<const char*>(a[0]);
  char** message = reinterpret_cast<char**>(a[1]);
  *message = nullptr;
  try {
    forms::Json doc;
    try {
      doc = ParseDocument(text);
    } catch (const forms::FileError& e) {
      *message = CopyOut(e.reason());
      return RESULT_INVALID_ARGUMENT;
    }
    forms::BackupDocument backup;
    try {
      backup = forms::BackupFromJson(doc);
    } catch (const forms::JsonFieldError& e) {
      *message = CopyOut(e.what());
      return RESULT_INVALID_ARGUMENT;
    }
    const std::vector<std::string> unreported = forms::UnreportedFields(doc);
    if (!unreported.empty()) {
      *message = CopyOut(unreported.front() + ": the mouse does not report this field");
      return RESULT_INVALID_ARGUMENT;
    }
    const forms::RestoreResult r = forms::RestoreBackup(backup);
    if (!r.step.ok()) {
      *message = CopyOut(r.step.step);
      return r.step.result;
    }
    std::string remaining;
    for (const forms::FieldDifference& d : r.remaining) remaining += d.field + "\n";
    *message = CopyOut(remaining);
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}

// args: uint32_t profile, char** document. One profile in the form of
// orvinctl's profile export (with its format version); the document is
// written only when the result is 1.
int64_t ProfileExport(const intptr_t* a) {
  const uint32_t profile = static_cast<uint32_t>(a[0]);
  char** out = reinterpret_cast<char**>(a[1]);
  *out = nullptr;
  try {
    forms::Json doc;
    const uint8_t result = forms::ExportProfile(profile, doc);
    if (result != RESULT_OK) return result;
    *out = CopyOut(forms::WithFormatVersion(doc).dump(2) + "\n");
    return *out != nullptr ? RESULT_OK : RESULT_FAILED;
  } catch (...) {
    return RESULT_FAILED;
  }
}

// args: uint32_t profile, const char* document, char** message. Result:
// 1 written, 2 the document is refused (message: the field and why, in
// the words of orvinctl's profile import), else the library's result.
int64_t ProfileImport(const intptr_t* a) {
  const uint32_t profile = static_cast<uint32_t>(a[0]);
  const char* text = reinterpret_cast<const char*>(a[1]);
  char** message = reinterpret_cast<char**>(a[2]);
  *message = nullptr;
  try {
    forms::Json json;
    try {
      json = ParseDocument(text);
    } catch (const forms::FileError& e) {
      *message = CopyOut(e.reason());
      return RESULT_INVALID_ARGUMENT;
    }
    forms::ProfileDocument doc;
    try {
      doc = forms::ProfileFromJson(json);
    } catch (const forms::JsonFieldError& e) {
      *message = CopyOut(e.what());
      return RESULT_INVALID_ARGUMENT;
    }
    return forms::ImportProfile(profile, doc);
  } catch (...) {
    return RESULT_FAILED;
  }
}

// args: const uint8_t* bytes, uint32_t size, uint32_t laid_out, char**
// out. A JSON file or link as the page read it, parsed as orvinctl parses
// a file (at most 1 MiB; UTF-8 or UTF-16 with a byte order mark; a key
// twice in one object refused). Result: 1 with out its text as UTF-8 (the
// document laid out two spaces an indent when laid_out is not 0), 2 with
// out the reason it is refused (to follow "NAME: "), 20 on a failure.
int64_t JsonText(const intptr_t* a) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(a[0]);
  const size_t size = static_cast<uint32_t>(a[1]);
  const bool laid_out = a[2] != 0;
  char** out = reinterpret_cast<char**>(a[3]);
  *out = nullptr;
  try {
    if (size > forms::kJsonFileCap) {
      *out = CopyOut("is " + std::to_string(size) + " bytes; at most " +
                     std::to_string(forms::kJsonFileCap) + " are read");
      return *out != nullptr ? RESULT_INVALID_ARGUMENT : RESULT_FAILED;
    }
    const std::vector<uint8_t> file(bytes, bytes + size);
    forms::Json doc;
    try {
      doc = forms::ParseJsonFile(file, "");
    } catch (const forms::FileError& e) {
      *out = CopyOut(e.reason());
      return *out != nullptr ? RESULT_INVALID_ARGUMENT : RESULT_FAILED;
    }
    std::string text, error;
    if (laid_out) {
      text = doc.dump(2) + "\n";
    } else if (!forms::JsonTextAsUtf8(file, &text, &error)) {
      return RESULT_FAILED;  // the parse above took this text
    }
    *out = CopyOut(text);
    return *out != nullptr ? RESULT_OK : RESULT_FAILED;
  } catch (...) {
    return RESULT_FAILED;
  }
}

// args: const uint8_t* bytes, uint32_t size, char** reason. The forms'
// check of a firmware file before it is sent: result 1 with reason "" when
// the bytes may be an image, else the reason they are plainly not one (to
// follow the file's name); 20 on a failure.
int64_t FirmwareDoubt(const intptr_t* a) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(a[0]);
  const size_t size = static_cast<uint32_t>(a[1]);
  char** reason = reinterpret_cast<char**>(a[2]);
  *reason = nullptr;
  try {
    *reason = CopyOut(forms::PlainlyNotFirmware(bytes, size));
    return *reason != nullptr ? RESULT_OK : RESULT_FAILED;
  } catch (...) {
    return RESULT_FAILED;
  }
}

const ExportEntry kFormsExports[] = {
    {"Web_backup", 1, &Backup},
    {"Web_restore", 2, &Restore},
    {"Web_profile_export", 2, &ProfileExport},
    {"Web_profile_import", 3, &ProfileImport},
    {"Web_json_text", 4, &JsonText},
    {"Web_firmware_doubt", 3, &FirmwareDoubt},
};

}  // namespace

const ExportEntry* FormsExports(size_t* count) {
  *count = sizeof kFormsExports / sizeof kFormsExports[0];
  return kFormsExports;
}

}  // namespace orvin::web
