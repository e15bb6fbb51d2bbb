// SPDX-License-Identifier: MIT
#include "forms/backup_json.h"

#include <algorithm>
#include <set>

#include "forms/values.h"
#include "hosts/library.h"

namespace orvin::forms {

namespace {

std::string ProfileField(int index) { return "profiles[" + std::to_string(index) + "]"; }

// An empty prefix stands for the top level and adds no dot: "" and "profileCount" give
// "profileCount", "profiles[0]" and "dpi" give "profiles[0].dpi".
std::string Join(const std::string& prefix, const std::string& key) {
  return prefix.empty() ? key : prefix + "." + key;
}

// A whole number field of the backup's top level.
long long TopInteger(const Json& doc, const char* key, long long min, long long max) {
  if (!doc.contains(key)) throw JsonFieldError(key, "missing");
  const Json& v = doc.at(key);
  if (!v.is_number_integer()) {
    throw JsonFieldError(key, "must be a whole number, not " + v.dump());
  }
  const long long n =
      v.is_number_unsigned()
          ? static_cast<long long>(std::min<uint64_t>(v.get<uint64_t>(), 1ULL << 62))
          : v.get<long long>();
  try {
    CheckRange(n, min, max);
  } catch (const ValueError& e) {
    throw JsonFieldError(key, e.reason());
  }
  return n;
}

// The mouse's profile count, active profile and three profiles in the
// form of a backup (no formatVersion or firmwareVersion).
DeviceStep ReadMouseState(Json& state) {
  Json doc;
  uint8_t count = 0, active = 0;
  uint8_t result = orvin::host::Dll().Get_number_of_profiles_in_mouse(&count);
  if (result != RESULT_OK) {
    return {result, count == 0 || count > 5
                        ? "reading the profile count (the mouse reported " + std::to_string(count) +
                              "; a valid count is 1 to 5)"
                        : "reading the profile count"};
  }
  result = orvin::host::Dll().Get_current_profile_id(&active);
  if (result != RESULT_OK) return {result, "reading the active profile"};
  doc["profileCount"] = count;
  doc["activeProfile"] = active;
  doc["profiles"] = Json::array();
  // Runs over all three profiles whatever count says, so the list has the fixed length that
  // BackupFromJson requires and DiffDocuments can pair item by item.
  for (uint32_t p = 1; p <= kBackupProfiles; ++p) {
    Json profile;
    result = ExportProfile(p, profile);
    if (result != RESULT_OK) return {result, "reading profile " + std::to_string(p)};
    doc["profiles"].push_back(std::move(profile));
  }
  // The caller's state changes only here, after every read has succeeded; an earlier return leaves
  // it as it was.
  state = std::move(doc);
  return {};
}

// Must keep the same keys as ReadMouseState. A key present on one side only, such as
// firmwareVersion, would show up as a difference in every comparison.
Json CanonicalBackupJson(const BackupDocument& backup) {
  Json doc;
  doc["profileCount"] = backup.profileCount;
  doc["activeProfile"] = backup.activeProfile;
  doc["profiles"] = Json::array();
  for (const ProfileDocument& p : backup.profiles)
    doc["profiles"].push_back(CanonicalProfileJson(p));
  return doc;
}

// Walks the document depth first and builds the path on the way down. Only a null under the key
// "events" is recorded; an events list with contents is walked like any other value, and a plain
// value ends the descent.
void Collect(const Json& doc, const std::string& path, std::vector<std::string>* out) {
  if (doc.is_object()) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string field = Join(path, it.key());
      if (it.key() == "events" && it->is_null()) {
        out->push_back(field);
      } else {
        Collect(*it, field, out);
      }
    }
  } else if (doc.is_array()) {
    for (size_t i = 0; i < doc.size(); ++i) {
      Collect(doc[i], path + "[" + std::to_string(i) + "]", out);
    }
  }
}

}  // namespace

DeviceStep BackupMouse(Json& doc) {
  uint16_t firmware = 0;
  const uint8_t result = orvin::host::Dll().Get_fw_version(&firmware);
  if (result != RESULT_OK) return {result, "reading the firmware version"};
  Json state;
  DeviceStep step = ReadMouseState(state);
  if (!step.ok()) return step;
  Json out;
  out["formatVersion"] = kFormatVersion;
  out["firmwareVersion"] = firmware;
  // The state's keys are copied beside the two version fields, so a field added to ReadMouseState
  // reaches the backup without a change here. BackupFromJson must then know it too, or it rejects
  // the file as having an unknown field.
  for (auto it = state.begin(); it != state.end(); ++it) out[it.key()] = *it;
  doc = std::move(out);
  return {};
}

BackupDocument BackupFromJson(const Json& doc) {
  if (!doc.is_object()) throw JsonFieldError("document", "must be an object");
  try {
    CheckFileKind(KindOf(doc), FileKind::kBackup);
  } catch (const ValueError& e) {
    throw JsonFieldError("", e.reason());
  }
  CheckFormatVersion(doc);
  static const std::set<std::string> known = {"formatVersion", "firmwareVersion", "profileCount",
                                              "activeProfile", "profiles"};
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!known.count(it.key())) throw JsonFieldError(it.key(), "unknown field");
  }
  BackupDocument backup;
  if (doc.contains("firmwareVersion")) {
    backup.firmwareVersion = TopInteger(doc, "firmwareVersion", 0, 0xFFFF);
  }
  backup.profileCount = static_cast<int>(TopInteger(doc, "profileCount", 1, 5));
  backup.activeProfile = static_cast<int>(TopInteger(doc, "activeProfile", 1, kBackupProfiles));
  if (!doc.contains("profiles")) throw JsonFieldError("profiles", "missing");
  const Json& profiles = doc.at("profiles");
  if (!profiles.is_array() || profiles.size() != kBackupProfiles) {
    throw JsonFieldError("profiles", "must be a list of the 3 profiles");
  }
  for (int i = 0; i < kBackupProfiles; ++i) {
    const Json& profile = profiles[static_cast<size_t>(i)];
    if (profile.is_object() && profile.contains("formatVersion")) {
      throw JsonFieldError(ProfileField(i) + ".formatVersion",
                           "belongs to the top level of the backup only");
    }
    try {
      backup.profiles[static_cast<size_t>(i)] = ProfileFromJson(profile);
    } catch (const JsonFieldError& e) {
      const std::string field =
          e.field() == "document" ? ProfileField(i) : Join(ProfileField(i), e.field());
      // The profile's place comes first; a button's number, which the
      // path alone does not say, is kept.
      const std::string profile = PlaceOf(ProfileField(i));
      throw JsonFieldError(field, e.reason(),
                           e.place().empty() ? profile : profile + ", " + e.place());
    }
  }
  return backup;
}

std::vector<std::string> UnreportedFields(const Json& doc) {
  std::vector<std::string> out;
  Collect(doc, "", &out);
  return out;
}

std::vector<FieldDifference> DiffDocuments(const Json& mouse, const Json& file,
                                           const std::string& prefix) {
  std::vector<FieldDifference> out;
  if (mouse.is_object() && file.is_object()) {
    // This pass handles shared keys and those only the mouse has; the next one adds only keys
    // missing from the mouse, so no key is listed twice.
    for (auto it = mouse.begin(); it != mouse.end(); ++it) {
      const std::string field = Join(prefix, it.key());
      if (!file.contains(it.key())) {
        out.push_back({field, *it, std::nullopt});
        continue;
      }
      auto inner = DiffDocuments(*it, file.at(it.key()), field);
      out.insert(out.end(), inner.begin(), inner.end());
    }
    for (auto it = file.begin(); it != file.end(); ++it) {
      if (!mouse.contains(it.key())) out.push_back({Join(prefix, it.key()), std::nullopt, *it});
    }
    return out;
  }
  // Lists of different length skip this branch and are reported below as one difference holding
  // both whole lists, because an added or removed item would shift every later pair.
  if (mouse.is_array() && file.is_array() && mouse.size() == file.size()) {
    for (size_t i = 0; i < mouse.size(); ++i) {
      auto inner = DiffDocuments(mouse[i], file[i], prefix + "[" + std::to_string(i) + "]");
      out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
  }
  // Also reached when the two kinds differ. A null from the mouse against a list in the file gives
  // one entry, for which unreported() is true.
  if (mouse != file) out.push_back({prefix, mouse, file});
  return out;
}

// The result replaces what *differences held, and a failed read leaves it untouched.
DeviceStep DiffProfile(uint32_t profile, const ProfileDocument& doc,
                       std::vector<FieldDifference>* differences) {
  Json current;
  const uint8_t result = ExportProfile(profile, current);
  if (result != RESULT_OK) return {result, "reading profile " + std::to_string(profile)};
  *differences = DiffDocuments(current, CanonicalProfileJson(doc));
  return {};
}

DeviceStep DiffBackup(const BackupDocument& backup, std::vector<FieldDifference>* differences) {
  Json current;
  DeviceStep step = ReadMouseState(current);
  if (!step.ok()) return step;
  *differences = DiffDocuments(current, CanonicalBackupJson(backup));
  return {};
}

RestoreResult RestoreBackup(const BackupDocument& backup,
                            const std::function<void(const std::string&)>& progress) {
  RestoreResult out;
  // Keeps the first failure only and tells the caller whether to go on. Each caller returns on
  // false, so the steps already done stay on the mouse; nothing is rolled back.
  const auto run = [&](const std::string& what, uint8_t result) {
    if (result != RESULT_OK && out.step.ok()) out.step = {result, what};
    return result == RESULT_OK;
  };
  const auto announce = [&](const std::string& what) {
    if (progress) progress(what);
  };

  // The profile count first, so that the profiles to be written exist.
  uint8_t count = 0;
  if (!run("reading the profile count", orvin::host::Dll().Get_number_of_profiles_in_mouse(&count)))
    return out;
  if (count != backup.profileCount) {
    announce("setting the profile count to " + std::to_string(backup.profileCount));
    // Adds only the missing profiles: a mouse with 1 and a backup with 3 adds 2 and 3. The bound
    // stops at 3, as the backup has no contents for profiles 4 and 5.
    for (int p = count + 1; p <= std::min(backup.profileCount, kBackupProfiles); ++p) {
      if (!run("adding profile " + std::to_string(p),
               orvin::host::Dll().Add_profile(static_cast<uint32_t>(p)))) {
        return out;
      }
    }
  }
  for (int p = 1; p <= kBackupProfiles; ++p) {
    announce("writing profile " + std::to_string(p));
    if (!run(
            "writing profile " + std::to_string(p),
            ImportProfile(static_cast<uint32_t>(p), backup.profiles[static_cast<size_t>(p - 1)]))) {
      return out;
    }
  }
  // Profiles beyond the backup's count go once everything is written.
  for (int p = std::min<int>(count, kBackupProfiles); p > backup.profileCount; --p) {
    // Goes from the highest number down: with 3 profiles on the mouse and 1 in the backup, it
    // deletes 3 and then 2.
    if (!run("deleting profile " + std::to_string(p),
             orvin::host::Dll().Delete_profile(static_cast<uint32_t>(p)))) {
      return out;
    }
  }
  // Selected last, so that no add, write or delete runs after the choice of the active profile.
  announce("selecting profile " + std::to_string(backup.activeProfile));
  if (!run(
          "selecting profile " + std::to_string(backup.activeProfile),
          orvin::host::Dll().Set_current_profile_id(static_cast<uint32_t>(backup.activeProfile)))) {
    return out;
  }

  announce("reading the mouse back");
  Json current;
  DeviceStep read = ReadMouseState(current);
  // A failed read-back fails the restore even though every write went through. An empty remaining
  // therefore means a match only when step.ok() holds.
  if (!read.ok()) {
    out.step = read;
    return out;
  }
  // Differences the mouse cannot report are dropped, since a null there says nothing about whether
  // the write took effect. Each kept entry is moved out of the temporary list, which lives until
  // the loop ends.
  for (FieldDifference& d : DiffDocuments(current, CanonicalBackupJson(backup))) {
    if (!d.unreported()) out.remaining.push_back(std::move(d));
  }
  return out;
}

}  // namespace orvin::forms
