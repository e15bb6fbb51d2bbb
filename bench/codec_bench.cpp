// SPDX-License-Identifier: MIT
// Cost of the pure codecs: a full profile through the image encoder and
// decoder, and the button encoder on the largest macro.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "buttons/button_codes.h"
#include "buttons/macro_data.h"
#include "profile/profile_image.h"
#include "profile/profile_record.h"

namespace {

using namespace orvin;

// Gives all 18 buttons an assignment and fills six stages, 400 to 2400 in steps of 400; whatever
// is not set here stays zero from the memset.
std::unique_ptr<ProfileData> FullHostProfile() {
  auto data = std::make_unique<ProfileData>();
  std::memset(data.get(), 0, sizeof *data);
  data->profileId = 2;
  data->reportRate = 500;
  data->stages.stageCount = 6;
  data->stages.activeStage = 3;
  for (size_t n = 0; n < 6; ++n) {
    data->stages.stage[n] =
        DpiStage{uint16_t(400 * (n + 1)), uint16_t(400 * (n + 1)), 10, 20, 30, 0};
  }
  data->lighting.effect = 7;
  const int32_t types[] = {16, 18, 19, 20, 21, 17};
  for (uint32_t k = 1; k <= 18; ++k) {
    ButtonSetting& b = data->buttons[k - 1];
    b.buttonNumber = k;
    // With k from 1 to 18, each type lands on three buttons. Type 17 falls on buttons 5, 11 and
    // 17, whose action bytes come out as 0, 1 and 2, with an event count of zero.
    b.actionType = types[k % 6];
    b.actionByte = static_cast<uint8_t>(k % 5);
    b.actionValue = static_cast<uint16_t>(0x41 + k);
  }
  return data;
}

ButtonSetting LargestMacro() {
  ButtonSetting s;
  // Clears what is not assigned below, such as macroParam, which EncodeButton copies into c4 for a
  // macro.
  std::memset(&s, 0, sizeof s);
  s.buttonNumber = 1;
  s.actionType = 17;
  s.actionByte = 1;
  // The highest count ButtonFits accepts for a macro.
  s.eventCount = buttons::kMaxMacroEvents;
  for (size_t i = 0; i < buttons::kMaxMacroEvents; ++i) {
    s.events[i].eventKind = static_cast<uint8_t>(0x10 + i % 3);
    s.events[i].keyCode = static_cast<uint16_t>(0x41 + i % 26);
    s.events[i].eventValue = static_cast<uint32_t>(i * 10);
  }
  return s;
}

void BM_ProfileImageEncodeDecode(benchmark::State& state) {
  auto host = FullHostProfile();
  profile::DeviceProfile device;
  profile::FillDefaultProfile(device);
  auto areas = std::make_unique<profile::MacroAreas>();
  // Conversion happens once, before the loop, so only the image encoder and decoder are timed.
  profile::ConvertProfile(device, *areas, *host);
  profile::ProfileImage image;
  auto back = std::make_unique<ProfileData>();
  for (auto _ : state) {
    profile::EncodeProfileImage(device, image);
    benchmark::DoNotOptimize(image.data());
    // Decodes the image written just above, so the order of the two calls matters.
    profile::DecodeProfileImage(image, *back);
    benchmark::DoNotOptimize(back.get());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProfileImageEncodeDecode);

void BM_EncodeButtonLargestMacro(benchmark::State& state) {
  const ButtonSetting macro = LargestMacro();
  buttons::DeviceButton entry{};
  // EncodeButton gets a bare pointer without a length, so the buffer has to be sized here.
  std::array<uint8_t, buttons::kMacroDataSize> data{};
  for (auto _ : state) {
    buttons::EncodeButton(macro, entry, data.data());
    benchmark::DoNotOptimize(data.data());
    benchmark::DoNotOptimize(&entry);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EncodeButtonLargestMacro);

}  // namespace
