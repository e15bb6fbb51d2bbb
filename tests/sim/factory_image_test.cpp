// SPDX-License-Identifier: MIT
// The simulated mouse's factory image is its own data; the library's
// default profile, encoded, must be the very same 1024 bytes in every
// slot, and a new simulated mouse must answer with them.
#include <gtest/gtest.h>

#include <cstdint>

#include "profile/profile_image.h"
#include "profile/profile_record.h"
#include "sim/factory_image.h"
#include "sim/image_layout.h"

namespace orvin::test {
namespace {

TEST(FactoryImageTest, LibraryDefaultProfileEncodesToTheMousesFactoryImage) {
  for (uint8_t slot = 1; slot <= 3; ++slot) {
    profile::DeviceProfile defaults;
    profile::FillDefaultProfile(defaults);
    defaults.profileId = slot;
    profile::ProfileImage encoded{};
    profile::EncodeProfileImage(defaults, encoded);

    const auto factory = sim::FactoryImage(slot);
    for (size_t i = 0; i < factory.size(); ++i) {
      EXPECT_EQ(encoded[i], factory[i]) << "slot " << int(slot) << ", byte " << i;
    }
  }
}

TEST(FactoryImageTest, NamedBytesHoldTheFactorySettings) {
  const auto image = sim::FactoryImage(2);
  EXPECT_EQ(image[sim::image::kProfileId], 2);
  EXPECT_EQ(image[sim::image::kStageCount], 6);
  EXPECT_EQ(image[sim::image::kActiveStage], 2);
  // Stage 6 at 10000 dots per inch on both axes, little-endian.
  const size_t stage6 = sim::image::kStageResolution[5];
  EXPECT_EQ(image[stage6 + 1] | image[stage6 + 2] << 8, 10000);
  EXPECT_EQ(image[stage6 + 3] | image[stage6 + 4] << 8, 10000);
  // Button 18, the last of the second run, is a left click.
  const size_t button18 = sim::image::ButtonPosition(18);
  EXPECT_EQ(image[button18 + 1], 0x01);
  EXPECT_EQ(image[button18 + 6], 0x08);
}

}  // namespace
}  // namespace orvin::test
