// SPDX-License-Identifier: MIT
// Whole-mouse backup and restore for the page, through the same JSON
// forms as orvinctl's backup and restore. They run on the library thread
// like the exports; their text crosses as strings in the module's heap
// that the page frees.
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/backup_json.h"
#include "forms/field_error.h"
#include "forms/file_io.h"
#include "forms/profile_json.h"
#include "web/src/export_table.h"

namespace orvin::web {
namespace {

char* CopyOut(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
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
      doc = forms::Json::parse(text);
    } catch (const std::exception& e) {
      *message = CopyOut(std::string("not JSON: ") + e.what());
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
      json = forms::Json::parse(text);
    } catch (const std::exception& e) {
      *message = CopyOut(std::string("is not valid JSON (") + e.what() + ")");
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

const ExportEntry kFormsExports[] = {
    {"Web_backup", 1, &Backup},
    {"Web_restore", 2, &Restore},
    {"Web_profile_export", 2, &ProfileExport},
    {"Web_profile_import", 3, &ProfileImport},
};

}  // namespace

const ExportEntry* FormsExports(size_t* count) {
  *count = sizeof kFormsExports / sizeof kFormsExports[0];
  return kFormsExports;
}

}  // namespace orvin::web
