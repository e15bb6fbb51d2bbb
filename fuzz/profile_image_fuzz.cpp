// SPDX-License-Identifier: MIT
// The profile image as the mouse hands it back: decoded into the host's
// record and bounded, whatever the 1024 bytes hold; the record then goes
// through the converter and encoder a write would use.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "buttons/button_codes.h"
#include "buttons/macro_data.h"
#include "fuzz/fuzz_check.h"
#include "profile/profile_image.h"
#include "profile/profile_record.h"
#include "profile/profile_transfer.h"

using namespace orvin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  profile::ProfileImage image{};
  std::memcpy(image.data(), data, std::min(size, image.size()));
  auto record = std::make_unique<ProfileData>();
  std::memset(record.get(), 0xEE, sizeof *record);
  profile::DecodeProfileImage(image, *record);
  profile::BoundCountsToRecord(*record);

  FUZZ_CHECK(record->stages.stageCount <= 6);
  for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
    const ButtonSetting& b = record->buttons[k];
    FUZZ_CHECK(b.buttonNumber == k + 1);
    FUZZ_CHECK(b.actionType >= 10 && b.actionType <= 23);
    if (b.actionType == buttons::type::kMacro) FUZZ_CHECK(b.eventCount <= buttons::kMaxMacroEvents);
  }

  // What the host read back, written again.
  auto converted = std::make_unique<profile::DeviceProfile>();
  auto areas = std::make_unique<profile::MacroAreas>();
  profile::FillDefaultProfile(*converted);
  profile::ConvertProfile(*converted, *areas, *record);
  profile::ProfileImage again{};
  profile::EncodeProfileImage(*converted, again);
  return 0;
}
