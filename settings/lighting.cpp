// The two lighting commands: the stored lighting of a profile (command
// 0x0C, in the mouse's effect numbering) and the preview that is only shown
// (command 0x3C, straight from the host's record).
#include <cstring>

#include "core/command_frame.h"
#include "device/protocol.h"
#include "orvin_dll.h"
#include "settings/lighting_codec.h"
#include "settings/simple_command.h"

namespace {

using namespace orvin;

// Stored-lighting report.
constexpr size_t kStoredEffect = 16;
constexpr size_t kStoredColours = 17;  // 13 entries of 3 bytes, to byte 55
constexpr size_t kStoredValueA = 56;   // byte 57 stays 0
constexpr size_t kStoredValueB = 58;
constexpr size_t kStoredValueC = 59;
constexpr size_t kStoredOption = 60;

// Preview report: only the first eight colour entries, no option and no
// third value.
constexpr size_t kPreviewEffect = 16;
constexpr size_t kPreviewColours = 17;  // 8 entries of 3 bytes, to byte 40
constexpr size_t kPreviewColourBytes = size_t{8} * 3;
constexpr size_t kPreviewValueA = 41;  // byte 42 stays 0
constexpr size_t kPreviewValueB = 43;

// The effects whose option the mouse takes only within 1..highest: a
// larger option becomes the highest, 0 becomes 1. Every other effect's
// option goes unchanged.
struct OptionRange {
  int32_t device_effect;
  uint8_t highest;
};
constexpr OptionRange kOptionRanges[] = {{16, 7}, {19, 2}};

uint8_t ClampEffectOption(int32_t device_effect, uint8_t option) {
  for (const OptionRange& range : kOptionRanges) {
    if (range.device_effect != device_effect) continue;
    if (option == 0) return 1;
    return option > range.highest ? range.highest : option;
  }
  return option;
}

device::CommandReport BuildStoredLighting(uint8_t profile, const LightingSettings& record) {
  settings::DeviceLighting lighting{};
  settings::ConvertLighting(lighting, record);
  device::CommandReport r = device::MakeCommandReport(protocol::cmd::kLightingSaved);
  r[protocol::kProfileOffset] = profile;
  r[kStoredEffect] = settings::LowByte(static_cast<uint32_t>(lighting.effect));
  std::memcpy(&r[kStoredColours], lighting.colors, sizeof lighting.colors);
  r[kStoredValueA] = lighting.effectValueA;
  r[kStoredValueB] = lighting.effectValueB;
  r[kStoredValueC] = lighting.effectValueC;
  r[kStoredOption] = ClampEffectOption(lighting.effect, lighting.effectOption);
  return r;
}

device::CommandReport BuildPreview(uint8_t profile, const LightingSettings& record) {
  device::CommandReport r = device::MakeCommandReport(protocol::cmd::kLightingPreview);
  r[protocol::kProfileOffset] = profile;
  r[kPreviewEffect] = settings::LowByte(static_cast<uint32_t>(record.effect));
  std::memcpy(&r[kPreviewColours], record.colors, kPreviewColourBytes);
  r[kPreviewValueA] = record.effectValueA;
  r[kPreviewValueB] = record.effectValueB;
  return r;
}

}  // namespace

// A null record is an argument out of range: 2, nothing sent.
ORVIN_API(uint8_t) Update_lighting_settings(uint32_t profile, const LightingSettings* record) {
  return core::LockedCommand(
      [&] { return settings::IsProfile(profile) && record != nullptr; },
      [&] {
        device::CommandReport request = BuildStoredLighting(settings::LowByte(profile), *record);
        return settings::ExchangeFrame(request, device::command_steps::kLightingSaved);
      });
}

ORVIN_API(uint8_t) Update_lighting_settings_dont_save(uint32_t profile, LightingSettings record) {
  return core::LockedCommand(
      [&] { return settings::IsProfile(profile); },
      [&] {
        device::CommandReport request = BuildPreview(settings::LowByte(profile), record);
        return settings::ExchangeFrame(request, device::command_steps::kLightingPreview);
      });
}
