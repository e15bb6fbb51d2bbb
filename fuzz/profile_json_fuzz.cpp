// A profile file as orvinctl's import reads it: parsed, then checked and
// converted field by field. Every input either gives a profile or a named
// field error (or a parse error); nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/profile_json.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvin::forms::Json;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return 0;
  try {
    orvin::forms::ProfileDocument profile = orvin::forms::ProfileFromJson(doc);
    FUZZ_CHECK(profile.data != nullptr);
    for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
      FUZZ_CHECK(profile.data->buttons[k].buttonNumber == k + 1);
    }
    for (const auto& target : profile.targets) {
      if (target) FUZZ_CHECK(target->size() <= 1024);
    }
  } catch (const orvin::forms::JsonFieldError& e) {
    FUZZ_CHECK(!e.field().empty());
  }
  return 0;
}
