// SPDX-License-Identifier: MIT
// A whole-mouse backup file as orvinctl's restore reads it: read and
// parsed as a JSON file, then checked field by field, and the fields a
// restore could not carry listed. Every input gives a backup, a file error
// or a named field error; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/backup_json.h"
#include "forms/file_io.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvin::forms;
  FuzzFile file(data, size);
  FUZZ_CHECK(file.ok());
  Json doc;
  try {
    doc = ReadJsonFileCapped(file.path());
  } catch (const FileError& e) {
    FUZZ_CHECK(e.kind() == FileError::Kind::kNotJson || e.kind() == FileError::Kind::kTooLarge);
    return 0;
  }
  try {
    const BackupDocument backup = BackupFromJson(doc);
    FUZZ_CHECK(backup.profileCount >= 1 && backup.profileCount <= 5);
    FUZZ_CHECK(backup.activeProfile >= 1 && backup.activeProfile <= 3);
    for (const ProfileDocument& profile : backup.profiles) FUZZ_CHECK(profile.data != nullptr);
    for (const std::string& field : UnreportedFields(doc)) FUZZ_CHECK(!field.empty());
  } catch (const JsonFieldError&) {
    // A field that cannot be used, named (a key may be "" in JSON).
  }
  return 0;
}
