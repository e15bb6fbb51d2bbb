// SPDX-License-Identifier: MIT
// Settings model of the simulated mouse: the firmware's side of the
// version query, the single-value and LED commands, the profile-slot
// commands, the performance report and the two lighting commands.
//
// It keeps what those commands leave behind, so a test can check what a
// command did to the mouse as well as the bytes it sent. A profile's report
// rate, response time, lift-off distance, stages and stored lighting live
// in its image in the profile store, where every command that reads the
// profile finds them; angle snapping, which the image has no place for, is
// kept here per profile. A preview is shown, never stored. A frame it does
// not accept (a profile number outside the mouse's range, an unknown
// sub-code) is refused with status 0 and changes nothing.
//
// Every accessor takes the mouse's lock; handlers run under it already.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvin::sim {

class SimMouse;
struct Reply;

class SettingsModel {
 public:
  static constexpr int kProfiles = 3;
  static constexpr uint16_t kDefaultFirmwareVersion = 0x0105;
  static constexpr uint16_t kDefaultBootLoaderVersion = 0x0102;
  static constexpr uint8_t kDefaultProfileCount = 3;

  // One resolution stage as the performance report carried it.
  struct Stage {
    uint16_t dpi_x = 0;
    uint16_t dpi_y = 0;
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t flag = 0;    // the constant byte after the colour
    uint8_t number = 0;  // the stage number byte
  };

  // The last performance report received for a profile, field by field.
  struct Performance {
    uint8_t rate_code = 0;
    uint8_t response_time = 0;
    uint8_t byte18 = 0;
    uint8_t lod = 0;
    uint8_t stage_count = 0;
    uint8_t active_stage = 0;
    std::array<Stage, 6> stages{};
  };

  // The stored-lighting or preview command report, as it arrived.
  using LightingFrame = std::array<uint8_t, 64>;

  // A profile as the settings commands see it. The image holds all but
  // angle snapping and the performance record; reading composes this view,
  // set_profile writes it back into the image.
  struct Profile {
    uint8_t rate_code = 1;  // 1000 reports per second
    uint8_t response_time = 10;
    uint8_t angle_snapping = 0;
    uint8_t lod = 0;
    std::optional<Performance> performance;  // none received since the reset
    LightingFrame lighting{};  // the stored lighting as the 0x0C command for it lays it out
  };

  // What the mouse keeps outside its profile images, for the state file.
  struct Kept {
    uint16_t firmware_version = kDefaultFirmwareVersion;
    uint16_t boot_loader_version = kDefaultBootLoaderVersion;
    uint8_t active_profile = 1;
    uint8_t profile_count = kDefaultProfileCount;
    bool led_on = true;
    std::array<uint8_t, kProfiles> angle_snapping{};
  };

  explicit SettingsModel(SimMouse& mouse);
  SettingsModel(const SettingsModel&) = delete;
  SettingsModel& operator=(const SettingsModel&) = delete;

  // Back to the state of a new mouse (also what the factory reset does).
  void Reset();

  // ---- versions: the words the version query answers with --------------
  uint16_t firmware_version() const;
  void set_firmware_version(uint16_t version);
  uint16_t boot_loader_version() const;
  void set_boot_loader_version(uint16_t version);

  // ---- profiles -----------------------------------------------------------
  // The active profile as the mouse reports it; any byte may be scripted.
  uint8_t active_profile() const;
  void set_active_profile(uint8_t profile);
  // The count the mouse answers with; any byte may be scripted.
  uint8_t profile_count() const;
  void set_profile_count(uint8_t count);
  // Profile 1..3.
  Profile profile(int number) const;
  void set_profile(int number, const Profile& profile);
  Kept kept() const;
  void Restore(const Kept& kept);

  // Profile numbers of every add, delete and sync accepted, in order.
  std::vector<uint8_t> added() const;
  std::vector<uint8_t> deleted() const;
  std::vector<uint8_t> synced() const;
  int factory_resets() const;

  // ---- LEDs and preview -------------------------------------------------
  bool led_on() const;
  // The last preview shown since the reset, kept apart from every stored
  // lighting; a stored lighting does not clear it.
  std::optional<LightingFrame> preview() const;

 private:
  // What a profile keeps here rather than in its image.
  struct Extra {
    uint8_t angle_snapping = 0;
    std::optional<Performance> performance;
  };
  struct State {
    uint16_t firmware_version = kDefaultFirmwareVersion;
    uint16_t boot_loader_version = kDefaultBootLoaderVersion;
    uint8_t active_profile = 1;
    uint8_t profile_count = kDefaultProfileCount;
    std::array<Extra, kProfiles> extras{};
    std::vector<uint8_t> added, deleted, synced;
    bool led_on = true;
    std::optional<LightingFrame> preview;
  };
  static State FreshState();
  void RegisterHandlers();
  // The firmware's side of each command; f is a whole frame.
  Reply VersionQuery(const uint8_t* f);
  Reply SetParameter(const uint8_t* f);
  Reply SwitchLeds(const uint8_t* f);
  Reply ResetProfile(const uint8_t* f);
  Reply SyncProfile(const uint8_t* f);
  Reply GetActiveProfile(const uint8_t* f);
  Reply SetActiveProfile(const uint8_t* f);
  Reply AddProfile(const uint8_t* f);
  Reply DeleteProfile(const uint8_t* f);
  Reply ProfileCount(const uint8_t* f);
  Reply CopyProfile(const uint8_t* f);
  Reply FactoryReset(const uint8_t* f);
  Reply WritePerformance(const uint8_t* f);
  Reply StoreLighting(const uint8_t* f);
  Reply PreviewLighting(const uint8_t* f);

  SimMouse& mouse_;
  State state_;
  int factory_resets_ = 0;
};

}  // namespace orvin::sim
