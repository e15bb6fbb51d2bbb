// SPDX-License-Identifier: MIT
// A profile file as orvinctl's import reads it: read and parsed as a JSON
// file, then checked and converted field by field. Every input gives a
// profile, a file error (not JSON) or a named field error; nothing else
// escapes.
#include <cstddef>
#include <cstdint>

#include "forms/file_io.h"
#include "forms/profile_json.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvin::forms;
  FuzzFile file(data, size);
  FUZZ_CHECK(file.ok());
  Json doc;
  try {
    doc = ReadJsonFile(file.path());
  } catch (const FileError& e) {
    FUZZ_CHECK(e.kind() == FileError::Kind::kNotJson || e.kind() == FileError::Kind::kTooLarge);
    return 0;
  }
  try {
    ProfileDocument profile = ProfileFromJson(doc);
    FUZZ_CHECK(profile.data != nullptr);
    for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
      FUZZ_CHECK(profile.data->buttons[k].buttonNumber == k + 1);
    }
    for (const auto& target : profile.targets) {
      if (target) FUZZ_CHECK(target->size() <= 1024);
    }
  } catch (const JsonFieldError&) {
    // A field that cannot be used, named (a key may be "" in JSON).
  }
  return 0;
}
