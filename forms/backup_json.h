// The JSON form of a whole mouse (a backup), its read from the mouse, its
// check and its restore through the library's exports, and the
// field-by-field difference between a document and what the mouse holds.
//
// A backup file (documented in docs/backup-json.md):
//   {"formatVersion": 1, "firmwareVersion": 261, "profileCount": 3,
//    "activeProfile": 1, "profiles": [PROFILE, PROFILE, PROFILE]}
// where PROFILE is the form of profile_json.h for profiles 1, 2 and 3 in
// order. The firmware version is kept for information only.
//
// Nothing here prints; every function that talks to the mouse returns the
// library's result together with the step that failed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/field_error.h"
#include "forms/file_io.h"
#include "forms/profile_json.h"
#include "orvin_dll.h"

namespace orvin::forms {

constexpr int kBackupProfiles = 3;

// A checked backup.
struct BackupDocument {
  int profileCount = 0;                      // 1 to 5
  int activeProfile = 0;                     // 1 to 3
  std::optional<long long> firmwareVersion;  // for information only
  std::array<ProfileDocument, kBackupProfiles> profiles;
};

// The outcome of a series of library calls: the first result that is not
// 1 and what was being done ("reading profile 2"), or result 1.
struct DeviceStep {
  uint8_t result = RESULT_OK;
  std::string step;
  bool ok() const { return result == RESULT_OK; }
};

// Reads the whole mouse into a backup document (with "formatVersion").
// doc is filled only when the result is 1. A profile count outside 1 to 5
// fails with result 20.
DeviceStep BackupMouse(Json& doc);

// Checks every field of a backup document; throws JsonFieldError with the
// field's whole path ("profiles[1].buttons[3].key: ...").
BackupDocument BackupFromJson(const Json& doc);

// The fields of a document that the mouse does not report and that a
// write therefore cannot carry: the events of macros on buttons 7 to 18
// ("profiles[1].buttons[7].events"). A backup that has any cannot be
// restored until they are listed.
std::vector<std::string> UnreportedFields(const Json& doc);

// One field that differs. mouse: what the mouse holds, file: what the
// document would write; a side that has no such field is absent.
struct FieldDifference {
  std::string field;  // "reportRate", "dpi.stages[2].x", "profiles[0].buttons[4].key"
  std::optional<Json> mouse;
  std::optional<Json> file;
  // The mouse does not report this field (null), so it cannot be compared.
  bool unreported() const { return mouse && mouse->is_null() && file && !file->is_null(); }
};

// Field by field: objects key by key, lists of equal length item by item,
// anything else as a whole. Fields are named from prefix.
std::vector<FieldDifference> DiffDocuments(const Json& mouse, const Json& file,
                                           const std::string& prefix = "");

// What writing the profile document into profile 1..3 would change.
DeviceStep DiffProfile(uint32_t profile, const ProfileDocument& doc,
                       std::vector<FieldDifference>* differences);

// What restoring the backup would change: the profile count, the active
// profile and every field of the three profiles.
DeviceStep DiffBackup(const BackupDocument& backup, std::vector<FieldDifference>* differences);

// Restores a checked backup: the profile count first (profiles added or
// deleted), then profile by profile (each written as ImportProfile does),
// then the active profile; then reads everything back and lists in
// remaining what still differs (fields the mouse does not report are
// left out). progress, when given, hears each step before it runs.
struct RestoreResult {
  DeviceStep step;
  std::vector<FieldDifference> remaining;
};
RestoreResult RestoreBackup(const BackupDocument& backup,
                            const std::function<void(const std::string&)>& progress = nullptr);

}  // namespace orvin::forms
