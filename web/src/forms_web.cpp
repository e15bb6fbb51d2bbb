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

const ExportEntry kFormsExports[] = {
    {"Web_backup", 1, &Backup},
    {"Web_restore", 2, &Restore},
};

}  // namespace

const ExportEntry* FormsExports(size_t* count) {
  *count = sizeof kFormsExports / sizeof kFormsExports[0];
  return kFormsExports;
}

}  // namespace orvin::web
