// SPDX-License-Identifier: MIT
#include "profile/profile_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "profile/profile_image.h"

namespace orvin::profile {
namespace {

// A host record with every button a key assignment of its own letter.
std::unique_ptr<ProfileData> KeyProfile() {
  auto data = std::make_unique<ProfileData>();
  // Clearing sets everything the tests do not fill in, such as event counts and reserved bytes, to
  // zero.
  std::memset(data.get(), 0, sizeof *data);
  for (uint32_t k = 1; k <= 18; ++k) {
    ButtonSetting& b = data->buttons[k - 1];
    b.buttonNumber = k;
    b.actionType = 16;
    // The host names a key by its character code: button 1 gets 0x41 for A and button 18 gets 0x52
    // for R.
    b.actionValue = static_cast<uint16_t>(0x40 + k);  // A, B, C, ...
  }
  return data;
}

bool AllZero(const uint8_t* p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

TEST(DefaultProfile, HoldsTheDefaultSettingsStagesLightingAndButtons) {
  // The profile starts uninitialized, so each value checked below has to be written by
  // FillDefaultProfile itself.
  DeviceProfile p;
  FillDefaultProfile(p);
  EXPECT_EQ(p.profileId, 1u);
  EXPECT_EQ(p.reportRate, 1000);
  EXPECT_EQ(p.buttonResponseTime, 10);
  EXPECT_EQ(p.liftOffDistance, 0u);
  EXPECT_EQ(p.stages.stageCount, 6);
  EXPECT_EQ(p.stages.activeStage, 2);
  struct Stage {
    uint16_t dpi;
    uint8_t red, green, blue;
  };
  // Each resolution stands for both axes, since the default stages have equal X and Y.
  const Stage stages[6] = {{400, 255, 255, 0}, {800, 0, 0, 0},       {1600, 255, 0, 0},
                           {3200, 0, 255, 0},  {5000, 160, 32, 240}, {10000, 0, 255, 255}};
  for (size_t n = 0; n < 6; ++n) {
    const DpiStage& s = p.stages.stage[n];
    EXPECT_EQ(s.dpiX, stages[n].dpi) << n;
    EXPECT_EQ(s.dpiY, stages[n].dpi) << n;
    EXPECT_EQ(s.red, stages[n].red) << n;
    EXPECT_EQ(s.green, stages[n].green) << n;
    EXPECT_EQ(s.blue, stages[n].blue) << n;
  }
  EXPECT_EQ(p.lighting.effect, 16);
  EXPECT_TRUE(AllZero(p.lighting.colors, sizeof p.lighting.colors));
  EXPECT_EQ(p.lighting.effectValueA, 100);
  EXPECT_EQ(p.lighting.effectValueB, 60);
  EXPECT_EQ(p.lighting.effectValueC, 7);
  EXPECT_EQ(p.lighting.effectOption, 1);
  for (const buttons::DeviceButton& b : p.buttons) {
    // Listing the members one by one keeps the comparison independent of their order in the
    // struct.
    const uint8_t bytes[8] = {b.index,   b.code.c1, b.code.c2, b.code.c3,
                              b.code.c4, b.code.c5, b.code.c6, b.code.c7};
    // The index is 0, not the button's number; ConvertProfile sets the number when it converts a
    // button.
    const uint8_t expected[8] = {0, 0, 1, 8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
  }
}

// Hosts take the default stages from the public header's initializer.
TEST(DefaultProfile, StagesMatchThePublicHeadersInitializer) {
  DeviceProfile p{};
  FillDefaultProfile(p);
  // The header's initializer and FillDefaultProfile state the same values separately, so a change
  // to one has to be made in the other as well.
  const DpiStages published = ORVIN_DEFAULT_DPI_STAGES;
  EXPECT_EQ(published.stageCount, p.stages.stageCount);
  EXPECT_EQ(published.activeStage, p.stages.activeStage);
  for (int n = 0; n < 6; ++n) {
    const DpiStage& a = published.stage[n];
    const DpiStage& b = p.stages.stage[n];
    EXPECT_EQ(std::vector<int>({a.dpiX, a.dpiY, a.red, a.green, a.blue}),
              std::vector<int>({b.dpiX, b.dpiY, b.red, b.green, b.blue}))
        << "stage " << n + 1;
  }
}

TEST(DefaultProfile, EncodesToTheSameImageWhateverTheMemoryHeld) {
  auto first = std::make_unique<DeviceProfile>();
  auto second = std::make_unique<DeviceProfile>();
  // Opposite fill patterns expose a field that the encoder reads but FillDefaultProfile leaves
  // unset: it would be 0x00 in one profile and 0xFF in the other.
  std::memset(first.get(), 0x00, sizeof *first);
  std::memset(second.get(), 0xFF, sizeof *second);
  FillDefaultProfile(*first);
  FillDefaultProfile(*second);
  // Both images start uninitialized too, so equality also depends on the encoder writing all of
  // their bytes.
  ProfileImage a, b;
  EncodeProfileImage(*first, a);
  EncodeProfileImage(*second, b);
  EXPECT_EQ(a, b);
}

TEST(ConvertProfile, CopiesTheHeaderStagesAndLightingButNotReservedBytes) {
  auto data = KeyProfile();
  // The id keeps both bytes in the device profile; it is cut down to the low byte when the image
  // is encoded.
  data->profileId = 0x0203;
  data->reportRate = 300;  // stays in hertz until the image is encoded
  data->buttonResponseTime = 7;
  data->liftOffDistance = 0x0101;
  data->stages.stageCount = 4;
  data->stages.activeStage = 3;
  for (size_t n = 0; n < 6; ++n) {
    DpiStage& s = data->stages.stage[n];
    s.dpiX = static_cast<uint16_t>(1000 + n);
    s.dpiY = static_cast<uint16_t>(2000 + n);
    s.red = static_cast<uint8_t>(10 + n);
    s.green = static_cast<uint8_t>(20 + n);
    s.blue = static_cast<uint8_t>(30 + n);
    s.reserved = 0xEE;
  }
  data->lighting.effect = 5;
  // Index 38 is the last of the 39 colour bytes, so a copy that stops short would miss it.
  data->lighting.colors[38] = 0x77;
  data->lighting.effectOption = 3;

  DeviceProfile p;
  FillDefaultProfile(p);
  auto areas = std::make_unique<MacroAreas>();
  ConvertProfile(p, *areas, *data);
  EXPECT_EQ(p.profileId, 0x0203u);
  EXPECT_EQ(p.reportRate, 300);
  EXPECT_EQ(p.buttonResponseTime, 7);
  EXPECT_EQ(p.liftOffDistance, 0x0101u);
  EXPECT_EQ(p.stages.stageCount, 4);
  EXPECT_EQ(p.stages.activeStage, 3);
  for (size_t n = 0; n < 6; ++n) {
    const DpiStage& s = p.stages.stage[n];
    EXPECT_EQ(s.dpiX, 1000 + n);
    EXPECT_EQ(s.dpiY, 2000 + n);
    EXPECT_EQ(s.red, 10 + n);
    EXPECT_EQ(s.green, 20 + n);
    EXPECT_EQ(s.blue, 30 + n);
    // This checks that the host's byte is not copied; it does not fix what the device profile
    // holds there instead.
    EXPECT_NE(s.reserved, 0xEE) << n;
  }
  // The effect is renumbered on the way: the host's 5 is 4 on the device. The decoder reverses
  // this mapping when an image is read back.
  EXPECT_EQ(p.lighting.effect, 4);
  EXPECT_EQ(p.lighting.colors[38], 0x77);
  EXPECT_EQ(p.lighting.effectOption, 3);
}

TEST(ConvertProfile, ConvertsOnlyTheFirstNineButtons) {
  auto data = KeyProfile();
  DeviceProfile p;
  FillDefaultProfile(p);
  auto areas = std::make_unique<MacroAreas>();
  ConvertProfile(p, *areas, *data);
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(p.buttons[k].index, k + 1);
    EXPECT_EQ(p.buttons[k].code.c1, buttons::action::kKey);
    // The character code becomes a HID keyboard usage, where A is 0x04: button 9's I, 0x49,
    // becomes 0x0C.
    EXPECT_EQ(p.buttons[k].code.c4, 0x04 + k);  // usage of A, B, C, ...
  }
  // Buttons 10 to 18 hold the default whatever the host record says.
  DeviceProfile defaults;
  FillDefaultProfile(defaults);
  for (size_t k = 9; k < 18; ++k) {
    // The host record gives these buttons the keys J to R, so a conversion that went past the
    // ninth would differ from the default.
    EXPECT_EQ(std::memcmp(&p.buttons[k], &defaults.buttons[k], sizeof p.buttons[k]), 0) << k;
  }
}

TEST(ConvertProfile, EachMacroAreaHoldsOnlyItsOwnButtonsData) {
  auto data = KeyProfile();
  ButtonSetting& longMacro = data->buttons[0];
  longMacro.actionType = 17;
  // An event takes seven bytes in the area, so 72 of them fill 504 bytes, 0 to 503.
  longMacro.eventCount = 72;
  for (size_t i = 0; i < 72; ++i) {
    longMacro.events[i].eventKind = 0x11;
    longMacro.events[i].keyCode = 0x41;
    // With all 24 bits set, the value's last byte is 0xFF, which marks where the final record
    // ends.
    longMacro.events[i].eventValue = 0xFFFFFF;
  }
  ButtonSetting& shortMacro = data->buttons[1];
  shortMacro.actionType = 17;
  shortMacro.eventCount = 1;
  shortMacro.events[0].eventKind = 0x10;
  shortMacro.events[0].keyCode = 0x42;
  shortMacro.events[0].eventValue = 5;

  DeviceProfile p;
  FillDefaultProfile(p);
  auto areas = std::make_unique<MacroAreas>();
  for (MacroArea& area : *areas) area.fill(0xAA);  // the caller need not clear them
  ConvertProfile(p, *areas, *data);

  const MacroArea& first = (*areas)[0];
  EXPECT_EQ(first[503], 0xFF);
  EXPECT_TRUE(AllZero(first.data() + 504, 1024 - 504));
  const MacroArea& second = (*areas)[1];
  // The usage of B and the event value are both 5: the usage is the second byte, and the value
  // fills the last three, low byte first.
  const uint8_t record[7] = {0x10, 0x05, 0x00, 0x00, 0x05, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(second.data(), record, 7), 0);
  // The long macro was converted just before, so any of its bytes carried over into this area
  // would show up after the first record.
  EXPECT_TRUE(AllZero(second.data() + 7, 1024 - 7));
  // A button that is no macro still gets a cleared area.
  for (size_t k = 2; k < 9; ++k) EXPECT_TRUE(AllZero((*areas)[k].data(), 1024)) << k;
}

}  // namespace
}  // namespace orvin::profile
