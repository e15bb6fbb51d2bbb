// SPDX-License-Identifier: MIT
#include "profile/profile_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "profile/profile_record.h"
#include "settings/value_rules.h"

namespace orvin::profile {
namespace {

// Wire form of the code bytes the full profile gives button k.
std::vector<uint8_t> FullButtonWire(uint8_t k) {
  // On the wire c3 comes last, after c7. Button 1 gives 21 for c2 and 31 for c3 in hex, so its
  // bytes are 01 21 41 51 61 71 31.
  return {k,
          uint8_t(0x20 + k),
          uint8_t(0x40 + k),
          uint8_t(0x50 + k),
          uint8_t(0x60 + k),
          uint8_t(0x70 + k),
          uint8_t(0x30 + k)};
}

// A profile in which every field the image carries holds a distinct,
// non-zero value, and every field it must not carry holds 0xEE.
DeviceProfile FullProfile() {
  DeviceProfile p;
  // A 0xEE found in the encoded image points to a reserved or unset field that was copied by
  // mistake.
  std::memset(&p, 0xEE, sizeof p);
  // Values wider than their image byte have a non-zero high part, to show that the low byte is
  // what gets stored: 0x0102 becomes 0x02, and the lift-off distance 0x0301 becomes 0x01.
  p.profileId = 0x0102;
  p.reportRate = 250;
  p.buttonResponseTime = 0x35;
  p.liftOffDistance = 0x0301;
  p.stages.activeStage = 0x1E;
  p.stages.stageCount = 0x1F;
  for (int n = 1; n <= 6; ++n) {
    DpiStage& s = p.stages.stage[n - 1];
    // Stage 3, for example, gets 0x0331 and 0x0332 with the colour 0x33, 0x34, 0x35. A swapped
    // axis, byte order, colour or stage therefore changes the image.
    s.dpiX = static_cast<uint16_t>((n << 8) | (n << 4) | 1);
    s.dpiY = static_cast<uint16_t>((n << 8) | (n << 4) | 2);
    s.red = static_cast<uint8_t>((n << 4) | 3);
    s.green = static_cast<uint8_t>((n << 4) | 4);
    s.blue = static_cast<uint8_t>((n << 4) | 5);
  }
  p.lighting.effect = 0x0115;
  for (int i = 0; i < 39; ++i) p.lighting.colors[i] = static_cast<uint8_t>(0x80 + i);
  p.lighting.effectOption = 0x0B;
  p.lighting.effectValueA = 0x0A;
  p.lighting.effectValueB = 0x0C;
  p.lighting.effectValueC = 0x0D;
  for (uint8_t k = 1; k <= 18; ++k) {
    buttons::DeviceButton& b = p.buttons[k - 1];
    // The index is not part of the image; 0xE1 to 0xF2 are values no code byte has, so an encoded
    // index would stand out.
    b.index = static_cast<uint8_t>(0xE0 + k);
    b.code = {k,
              uint8_t(0x20 + k),
              uint8_t(0x30 + k),
              uint8_t(0x40 + k),
              uint8_t(0x50 + k),
              uint8_t(0x60 + k),
              uint8_t(0x70 + k)};
  }
  return p;
}

// The image of FullProfile(), written out byte by byte from the image
// layout; every byte not listed is 0.
ProfileImage FullImage() {
  // The elements are int so that -1 can mark a byte not yet listed, apart from a byte listed as 0.
  // That lets put catch two runs that overlap.
  std::vector<int> bytes(1024, -1);
  auto put = [&bytes](size_t offset, std::initializer_list<int> run) {
    for (int b : run) {
      EXPECT_EQ(bytes[offset], -1) << "offset " << offset << " listed twice";
      bytes[offset++] = b;
    }
  };
  auto putButton = [&](size_t offset, uint8_t k) {
    for (uint8_t b : FullButtonWire(k)) put(offset++, {b});
  };
  put(0, {0x02});
  put(5, {0x04});
  // Stages 1 to 3 take five bytes each: red, green, blue, a 1, and the stage's number. The active
  // stage and the stage count follow at 30 and 31.
  put(15, {0x13, 0x14, 0x15, 0x01, 0x01, 0x23, 0x24, 0x25, 0x01, 0x02, 0x33, 0x34, 0x35, 0x01, 0x03,
           0x1E, 0x1F});
  // Each stage's resolution is a zero byte, then X and Y with the low byte first: 0x0111 and
  // 0x0112 become 11 01 12 01.
  put(35,
      {0x00, 0x11, 0x01, 0x12, 0x01, 0x00, 0x21, 0x02, 0x22, 0x02, 0x00, 0x31, 0x03, 0x32, 0x03});
  // Lift-off distance is byte 51 and response time byte 53, with zeros before each.
  put(50, {0x00, 0x01, 0x00, 0x35});
  // Seven bytes per button without gaps: button 1 starts at 55 and button 9 ends at 117. Buttons
  // 10 to 18 continue at 300 in the same way.
  const size_t first[9] = {55, 62, 69, 76, 83, 90, 97, 104, 111};
  for (uint8_t k = 1; k <= 9; ++k) putButton(first[k - 1], k);
  put(131, {0x15});
  for (int i = 0; i < 39; ++i) put(132 + i, {0x80 + i});
  // The option comes last, after values A, B and C, and a constant zero at 177 separates A from B.
  put(176, {0x0A, 0x00, 0x0C, 0x0D, 0x0B});
  // The colours of stages 4 to 6 lie apart from the first three, at 201, and their resolutions at
  // 240, in the same five-byte forms.
  put(201,
      {0x43, 0x44, 0x45, 0x01, 0x04, 0x53, 0x54, 0x55, 0x01, 0x05, 0x63, 0x64, 0x65, 0x01, 0x06});
  put(240,
      {0x00, 0x41, 0x04, 0x42, 0x04, 0x00, 0x51, 0x05, 0x52, 0x05, 0x00, 0x61, 0x06, 0x62, 0x06});
  const size_t last[9] = {300, 307, 314, 321, 328, 335, 342, 349, 356};
  for (uint8_t k = 10; k <= 18; ++k) putButton(last[k - 10], k);
  ProfileImage image;
  // Unlisted bytes become 0 here, so the comparison also demands that the encoder leaves nothing
  // behind in the gaps.
  for (size_t i = 0; i < 1024; ++i) image[i] = static_cast<uint8_t>(bytes[i] < 0 ? 0 : bytes[i]);
  return image;
}

TEST(ProfileImage, EveryByteOfAFullProfile) {
  ProfileImage image;
  image.fill(0xAA);  // the encoder clears what it does not write
  EncodeProfileImage(FullProfile(), image);
  const ProfileImage expected = FullImage();
  for (size_t i = 0; i < 1024; ++i) {
    EXPECT_EQ(image[i], expected[i]) << "image byte " << i;
  }
}

TEST(ProfileImage, DefaultProfileBytes) {
  DeviceProfile p;
  FillDefaultProfile(p);
  ProfileImage image;
  EncodeProfileImage(p, image);
  EXPECT_EQ(image[5], 1);
  EXPECT_EQ(image[30], 2);
  EXPECT_EQ(image[31], 6);
  // Stage 1's 400 is 0x0190, stored as 90 01 for both axes after the leading zero.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 35, image.begin() + 40),
            (std::vector<uint8_t>{0, 0x90, 0x01, 0x90, 0x01}));
  EXPECT_EQ(image[53], 10);
  EXPECT_EQ(image[131], 16);
  EXPECT_EQ(image[176], 100);
  EXPECT_EQ(image[178], 60);
  EXPECT_EQ(image[179], 7);
  // The two bytes without a default of their own.
  EXPECT_EQ(image[21], 0);   // stage 2 green
  EXPECT_EQ(image[180], 1);  // effectOption
  // In wire order this is c1 = 0, c2 = 1 and, at the end, c3 = 8.
  const std::vector<uint8_t> defaultButton{0, 1, 0, 0, 0, 0, 8};
  const size_t offsets[18] = {55,  62,  69,  76,  83,  90,  97,  104, 111,
                              300, 307, 314, 321, 328, 335, 342, 349, 356};
  for (size_t b : offsets) {
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + b, image.begin() + b + 7), defaultButton) << b;
  }
  // Stage 6's resolution 10000 is 0x2710, low byte first.
  EXPECT_EQ(image[251], 0x10);
  // Stage 6's entry starts at 240 + 2 * 5 = 250 with its zero byte, which puts X at 251 and 252.
  EXPECT_EQ(image[252], 0x27);
}

TEST(ProfileImage, RateCodes) {
  // The four supported rates give 1000 / rate. The others fall back to 1 instead of being divided:
  // 333 would give 3 and 126 would give 7, and 0 could not be divided at all.
  const struct {
    int32_t rate;
    uint8_t code;
  } cases[] = {{125, 8}, {250, 4}, {500, 2}, {1000, 1}, {0, 1}, {333, 1}, {-125, 1}, {126, 1}};
  DeviceProfile p;
  FillDefaultProfile(p);
  for (const auto& c : cases) {
    EXPECT_EQ(settings::RateToCode(c.rate), c.code) << c.rate;
    p.reportRate = c.rate;
    ProfileImage image;
    EncodeProfileImage(p, image);
    EXPECT_EQ(image[5], c.code) << c.rate;
  }
}

TEST(ProfileImage, ConstantBytesIgnoreTheProfile) {
  DeviceProfile p = FullProfile();
  std::memset(&p.lighting, 0xFF, sizeof p.lighting);
  for (DpiStage& s : p.stages.stage) std::memset(&s, 0xFF, sizeof s);
  ProfileImage image;
  EncodeProfileImage(p, image);
  EXPECT_EQ(image[177], 0);
  EXPECT_EQ(image[18], 1);
  EXPECT_EQ(image[23], 1);
  EXPECT_EQ(image[204], 1);
  // So every image the encoder writes, whatever the profile (a stage count
  // of 0 included), is one the read takes for a profile image; another
  // command's answer, a number at byte 0 and zeros after it, is not.
  EXPECT_TRUE(image::CouldBeProfileImage(image));
  std::memset(&p, 0, sizeof p);
  EncodeProfileImage(p, image);
  EXPECT_TRUE(image::CouldBeProfileImage(image));
  ProfileImage answer{};
  answer[0] = 1;
  EXPECT_FALSE(image::CouldBeProfileImage(answer));
}

TEST(ProfileImage, DecodesEveryFieldOfAFullImageAndNothingElse) {
  auto out = std::make_unique<ProfileData>();
  // The pattern survives wherever the decoder does not write, which is how the checks for 0xEE
  // below prove that a field was left alone.
  std::memset(out.get(), 0xEE, sizeof *out);
  DecodeProfileImage(FullImage(), *out);

  EXPECT_EQ(out->profileId, 2u);
  EXPECT_EQ(out->reportRate, 4);             // the rate code, not 250
  EXPECT_EQ(out->buttonResponseTime, 0x35);  // byte 53, where the encoder puts it
  EXPECT_EQ(out->liftOffDistance, 1u);       // byte 51 is 1
  EXPECT_EQ(out->stages.activeStage, 0x1E);
  EXPECT_EQ(out->stages.stageCount, 0x1F);
  for (int n = 1; n <= 6; ++n) {
    const DpiStage& s = out->stages.stage[n - 1];
    EXPECT_EQ(s.dpiX, (n << 8) | (n << 4) | 1) << n;
    EXPECT_EQ(s.dpiY, (n << 8) | (n << 4) | 2) << n;
    EXPECT_EQ(s.red, (n << 4) | 3) << n;
    EXPECT_EQ(s.green, (n << 4) | 4) << n;
    EXPECT_EQ(s.blue, (n << 4) | 5) << n;
    EXPECT_EQ(s.reserved, 0xEE) << n;
  }
  const LightingSettings& l = out->lighting;
  // The image holds the device's effect number, 0x15 or 21, and decoding maps it back to the
  // host's number. The encoder does no such mapping; ConvertProfile does it beforehand.
  EXPECT_EQ(l.effect, 2);  // device 21
  for (int i = 0; i < 39; ++i) EXPECT_EQ(l.colors[i], 0x80 + i) << i;
  EXPECT_EQ(l.effectValueA, 0x0A);
  EXPECT_EQ(l.effectValueB, 0x0C);
  EXPECT_EQ(l.effectValueC, 0x0D);
  EXPECT_EQ(l.effectOption, 0x0B);
  EXPECT_EQ(l.reserved, 0xEE);
  EXPECT_EQ(out->reserved1[0], 0xEE);
  EXPECT_EQ(out->reserved2[0], 0xEE);

  for (uint32_t k = 1; k <= 18; ++k) {
    const ButtonSetting& b = out->buttons[k - 1];
    EXPECT_EQ(b.buttonNumber, k);
    // The count is taken from c6 and c7 whatever the button's type: button 1 gives 0x7161,
    // although the events themselves are not in the image.
    EXPECT_EQ(b.eventCount, ((0x70 + k) << 8) | (0x60 + k)) << k;  // c6 | c7 << 8
    EXPECT_EQ(b.macroParam, 0xEE) << k;
    EXPECT_EQ(b.actionByteCopy, 0xEE) << k;
    EXPECT_EQ(b.events[0].eventKind, 0xEE) << k;
  }
  // Button 2 (c1 0x02) is a key with usage c4 | c5 << 8; button 3 (c1 0x03)
  // a macro with its parameter in actionValue.
  EXPECT_EQ(out->buttons[1].actionType, 16);
  EXPECT_EQ(out->buttons[1].actionByte, 0x22);
  // Button 2 has c4 = 0x42 and c5 = 0x52, so the high byte comes from c5.
  EXPECT_EQ(out->buttons[1].actionValue, 0x5242);
  EXPECT_EQ(out->buttons[2].actionType, 17);
  EXPECT_EQ(out->buttons[2].actionByte, 0x23);
  EXPECT_EQ(out->buttons[2].actionValue, 0x5343);
  EXPECT_EQ(out->buttons[17].actionType, 19);  // c1 0x12 has no rule
  // The fallback sets its own action byte: c2 is 0x32 for this button and is not passed on.
  EXPECT_EQ(out->buttons[17].actionByte, 1);
}

TEST(ProfileImage, DecodesProfileIdRateAndLiftOffAsStored) {
  // Profile ids 1 to 3 are kept and the other bytes tried become 1. For the lift-off distance a
  // byte of 1 gives 1, and the rest give 0.
  const struct {
    uint8_t byte;
    uint32_t profileId;
    uint32_t liftOff;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 2, 0}, {3, 3, 0}, {4, 1, 0}, {255, 1, 0}};
  for (const auto& c : cases) {
    ProfileImage image{};
    image[0] = c.byte;
    image[51] = c.byte;  // the lift-off distance byte
    image[5] = 8;
    auto out = std::make_unique<ProfileData>();
    DecodeProfileImage(image, *out);
    EXPECT_EQ(out->profileId, c.profileId) << int(c.byte);
    EXPECT_EQ(out->liftOffDistance, c.liftOff) << int(c.byte);
    EXPECT_EQ(out->reportRate, 8);
  }
}

TEST(ProfileImage, HostRecordThroughEncodeAndDecode) {
  auto data = std::make_unique<ProfileData>();
  std::memset(data.get(), 0, sizeof *data);
  data->profileId = 3;
  data->reportRate = 500;
  data->buttonResponseTime = 4;
  data->liftOffDistance = 1;
  data->stages.stageCount = 5;
  data->stages.activeStage = 4;
  for (size_t n = 0; n < 6; ++n) {
    // The last member, reserved, must be 0: the decoder does not write it, and the stages are
    // compared below as raw memory.
    data->stages.stage[n] = DpiStage{uint16_t(100 * (n + 1)), uint16_t(50 * (n + 1)), uint8_t(n),
                                     uint8_t(n + 10),         uint8_t(n + 20),        0};
  }
  data->lighting.effect = 7;
  for (int i = 0; i < 39; ++i) data->lighting.colors[i] = static_cast<uint8_t>(0xC0 + i);
  data->lighting.effectOption = 2;
  data->lighting.effectValueA = 11;
  data->lighting.effectValueB = 22;
  data->lighting.effectValueC = 33;
  for (uint32_t k = 1; k <= 18; ++k) {
    data->buttons[k - 1].buttonNumber = k;
    data->buttons[k - 1].actionType = 21;  // media function k % 8 + 1
    // The function stays within 1 to 8: button 7 gets 8, button 8 wraps to 1 and button 9 gets 2.
    data->buttons[k - 1].actionByte = static_cast<uint8_t>(k % 8 + 1);
  }

  DeviceProfile p;
  FillDefaultProfile(p);
  auto areas = std::make_unique<MacroAreas>();
  ConvertProfile(p, *areas, *data);
  ProfileImage image;
  EncodeProfileImage(p, image);
  auto back = std::make_unique<ProfileData>();
  // Clearing gives the reserved bytes the same zeros as in the host record, which the memcmp of
  // the stages relies on.
  std::memset(back.get(), 0, sizeof *back);
  DecodeProfileImage(image, *back);

  EXPECT_EQ(back->profileId, 3u);
  // The round trip is not symmetric for the rate: 500 goes in as hertz and comes back as its code,
  // 2.
  EXPECT_EQ(back->reportRate, 2);
  EXPECT_EQ(back->buttonResponseTime, 4);
  EXPECT_EQ(back->liftOffDistance, 1u);
  EXPECT_EQ(std::memcmp(&back->stages, &data->stages, sizeof data->stages), 0);
  EXPECT_EQ(back->lighting.effect, 7);
  EXPECT_EQ(std::memcmp(back->lighting.colors, data->lighting.colors, 39), 0);
  EXPECT_EQ(back->lighting.effectOption, 2);
  EXPECT_EQ(back->lighting.effectValueA, 11);
  EXPECT_EQ(back->lighting.effectValueB, 22);
  EXPECT_EQ(back->lighting.effectValueC, 33);
  for (uint32_t k = 1; k <= 9; ++k) {
    EXPECT_EQ(back->buttons[k - 1].actionType, 21) << k;
    EXPECT_EQ(back->buttons[k - 1].actionByte, k % 8 + 1) << k;
  }
  // The host record asked for media functions here too, but ConvertProfile takes over just the
  // first nine buttons.
  for (uint32_t k = 10; k <= 18; ++k) {  // default buttons
    EXPECT_EQ(back->buttons[k - 1].actionType, 19) << k;
    EXPECT_EQ(back->buttons[k - 1].actionByte, 1) << k;
  }

  // Button 1's code does not leak into the response time.
  FillDefaultProfile(p);
  // 6 differs from the default 10 and from the 4 that back still holds, so neither can pass for a
  // correct result. Button 1's code begins at 55, two bytes after the response time.
  p.buttonResponseTime = 6;
  EncodeProfileImage(p, image);
  DecodeProfileImage(image, *back);
  EXPECT_EQ(back->buttonResponseTime, 6);
}

}  // namespace
}  // namespace orvin::profile
