// SPDX-License-Identifier: MIT
#include "sim/settings_model.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "device/frames.h"
#include "device/protocol.h"
#include "sim/image_layout.h"
#include "sim/profile_store.h"
#include "sim/sim_mouse.h"

namespace orvin::sim {
namespace {

namespace protocol = orvin::protocol;
namespace cmd = orvin::protocol::cmd;
namespace sub = orvin::protocol::sub;
using Lock = std::lock_guard<std::recursive_mutex>;

// Above kProfiles on purpose of the check in SyncProfile: numbers 4 to 6 are accepted there
// because the number is just logged and does not index per-profile state.
constexpr int kHighestSyncProfile = 6;

// Where the firmware reads the performance report (a data report).
constexpr size_t kPerfRate = 16;
constexpr size_t kPerfResponseTime = 17;
constexpr size_t kPerfByte18 = 18;
constexpr size_t kPerfLod = 19;
constexpr size_t kPerfStageCount = 20;
constexpr size_t kPerfActiveStage = 21;
// Six stages fill bytes 22 to 45: stage 6 has X at 42 and Y at 44.
constexpr size_t kPerfDpi = 22;     // stage n: X at 22 + 4(n-1), Y two bytes later
// Stage 6 takes bytes 75 to 79, the last ones read from this report.
constexpr size_t kPerfColour = 50;  // stage n: r, g, b, flag, number at 50 + 5(n-1)

// Where the firmware's default lighting keeps its fields (the stored
// lighting command's layout).
constexpr size_t kLightEffect = 16;
// The colours start right after the effect, at 17, and have to end before this byte, which leaves
// room for at most 39 of them.
constexpr size_t kLightValueA = 56;
constexpr size_t kLightValueB = 58;
constexpr size_t kLightValueC = 59;
constexpr size_t kLightOption = 60;

Reply Accepted() { return Reply{}; }
Reply Refused() {
  Reply r;
  r.status = kStatusRefused;
  return r;
}
// An accepted answer whose bytes start at the answer offset.
Reply Answer(std::initializer_list<uint8_t> bytes) {
  Reply r;
  // Zeros up to the answer offset make the first appended byte land exactly on it. The body ends
  // with the last answer byte.
  r.body.assign(protocol::kAnswerOffset, 0);
  r.body.insert(r.body.end(), bytes);
  return r;
}

// Guards the per-profile array, which is indexed with p - 1: a profile byte of 0 would otherwise
// reach in front of it.
bool IsProfile(uint8_t p) { return p >= 1 && p <= SettingsModel::kProfiles; }
uint8_t ProfileByte(const uint8_t* frame) { return frame[protocol::kProfileOffset]; }
uint8_t ValueByte(const uint8_t* frame) { return frame[protocol::kValueOffset]; }
uint8_t SubByte(const uint8_t* frame) { return frame[protocol::kSubOffset]; }

}  // namespace

// The state is ready before the first handler is registered. The handlers keep this, so the model
// must stay at its address while the mouse can call them.
SettingsModel::SettingsModel(SimMouse& mouse) : mouse_(mouse), state_(FreshState()) {
  RegisterHandlers();
}

// The new-mouse values are the member initialisers of State, so a field added there needs its
// default there too.
SettingsModel::State SettingsModel::FreshState() { return State{}; }

namespace {

// The stored-lighting command's fields and where the image keeps them.
struct LightingField {
  size_t frame;
  size_t image;
  size_t size;
};
// One table drives both directions, so a field stored from a frame comes back at the same frame
// offset. Each range must fit both the 64-byte frame and the image.
constexpr LightingField kLightingFields[] = {
    {kLightEffect, image::kLightingEffect, 1},
    {kLightEffect + 1, image::kLightingColours, image::kLightingColourBytes},
    {kLightValueA, image::kLightingValueA, 1},
    {kLightValueB, image::kLightingValueB, 1},
    {kLightValueC, image::kLightingValueC, 1},
    {kLightOption, image::kLightingOption, 1},
};

// Touches just the ranges in the table; the rest of the image, stages and buttons included, keeps
// its bytes.
void StoreLightingInImage(const uint8_t* frame, ProfileStore::Image& img) {
  for (const LightingField& f : kLightingFields) {
    std::copy_n(frame + f.frame, f.size, img.begin() + f.image);
  }
}

// The profile's lighting as the stored-lighting command for it lays it out.
SettingsModel::LightingFrame LightingFromImage(uint8_t profile, const ProfileStore::Image& img) {
  // Starts from zeros, so frame bytes that neither the table nor the three header lines cover read
  // as zero, whatever the original command carried there.
  SettingsModel::LightingFrame frame{};
  frame[0] = protocol::kCommandReportId;
  frame[protocol::kCodeOffset] = cmd::kLightingSaved;
  frame[protocol::kProfileOffset] = profile;
  for (const LightingField& f : kLightingFields) {
    std::copy_n(img.begin() + f.image, f.size, frame.begin() + f.frame);
  }
  return frame;
}

}  // namespace

// Resets what is kept here and leaves the images and blocks in the profile store alone. Unlike the
// factory reset command it also restores the default versions and clears the reset counter.
void SettingsModel::Reset() {
  Lock lock(mouse_.mutex());
  state_ = FreshState();
  factory_resets_ = 0;
}

void SettingsModel::RegisterHandlers() {
  const uint8_t A1 = protocol::kCommandReportId;
  // Each handler sees only frames of its report's full length.
  const auto on = [this](size_t length, Reply (SettingsModel::*handler)(const uint8_t*)) {
    return [this, length, handler](const uint8_t* frame, size_t len) {
      // This one length check lets the handlers read any offset within their report without
      // checking again.
      return len < length ? Refused() : (this->*handler)(frame);
    };
  };
  const size_t command = protocol::kCommandReportSize;
  mouse_.SetHandler(A1, cmd::kVersionQuery, on(command, &SettingsModel::VersionQuery));
  mouse_.SetHandler(A1, cmd::kParameter, on(command, &SettingsModel::SetParameter));
  mouse_.SetHandler(A1, cmd::kLed, on(command, &SettingsModel::SwitchLeds));
  mouse_.SetHandler(A1, cmd::kFactoryReset, on(command, &SettingsModel::FactoryReset));
  mouse_.SetHandler(A1, cmd::kLightingSaved, on(command, &SettingsModel::StoreLighting));
  mouse_.SetHandler(A1, cmd::kLightingPreview, on(command, &SettingsModel::PreviewLighting));
  // Registered with the data report's length, since WritePerformance reads as far as byte 79.
  mouse_.SetSubHandler(protocol::kDataReportId, cmd::kParameter, sub::kPerformance,
                       on(protocol::kDataReportSize, &SettingsModel::WritePerformance));
  // Profile slots: one handler per sub-code; the image request (another
  // sub-code of the same command) belongs to the profile store.
  const std::pair<uint8_t, Reply (SettingsModel::*)(const uint8_t*)> slots[] = {
      {sub::kResetProfile, &SettingsModel::ResetProfile},
      {sub::kSyncProfile, &SettingsModel::SyncProfile},
      {sub::kGetCurrentProfile, &SettingsModel::GetActiveProfile},
      {sub::kSetCurrentProfile, &SettingsModel::SetActiveProfile},
      {sub::kAddProfile, &SettingsModel::AddProfile},
      {sub::kDeleteProfile, &SettingsModel::DeleteProfile},
      {sub::kProfileCount, &SettingsModel::ProfileCount},
      {sub::kCopyProfile, &SettingsModel::CopyProfile},
  };
  // The handler pointer is passed to on by value, so the stored lambda does not refer to the local
  // slots array.
  for (const auto& [code_sub, handler] : slots) {
    mouse_.SetSubHandler(A1, cmd::kProfileSlot, code_sub, on(command, handler));
  }
}

// ---- the firmware's side of each command ------------------------------------

Reply SettingsModel::VersionQuery(const uint8_t*) {
  // Four answer bytes: the firmware word in the first two, the boot loader word in the last two.
  uint8_t b[4];
  device::PutLe16(b, state_.firmware_version);
  device::PutLe16(b + 2, state_.boot_loader_version);
  return Answer({b[0], b[1], b[2], b[3]});
}

Reply SettingsModel::SetParameter(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  ProfileStore::Image& img = mouse_.profiles().MutableImage(p);
  // The switch just picks the target, so an unknown sub-code leaves before any value is written.
  // The performance record is not updated: after a report with rate code 1 and a single rate
  // command with 4, profile() gives rate_code 4 while its performance record still says 1.
  uint8_t* field = nullptr;
  switch (SubByte(f)) {
    case sub::kReportRate: field = &img[image::kRateCode]; break;
    case sub::kResponseTime: field = &img[image::kResponseTime]; break;
    case sub::kAngleSnapping: field = &state_.extras[p - 1].angle_snapping; break;
    case sub::kLiftOffDistance: field = &img[image::kLiftOff]; break;
    default: return Refused();
  }
  *field = ValueByte(f);
  return Accepted();
}

Reply SettingsModel::SwitchLeds(const uint8_t* f) {
  const uint8_t which = SubByte(f);
  // Checked before the assignment, because any other sub-code would otherwise count as switching
  // the LEDs off.
  if (which != sub::kLedOn && which != sub::kLedOff) return Refused();
  state_.led_on = which == sub::kLedOn;
  return Accepted();
}

Reply SettingsModel::ResetProfile(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  // Angle snapping and the performance record live here, the image and blocks in the store; both
  // halves are reset so that they agree. The active profile does not change.
  state_.extras[p - 1] = Extra{};
  mouse_.profiles().ResetProfile(p);
  return Accepted();
}

Reply SettingsModel::SyncProfile(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (p < 1 || p > kHighestSyncProfile) return Refused();
  state_.synced.push_back(p);
  return Accepted();
}

// Answers with the stored byte as it is, so a value scripted through set_active_profile is
// reported even outside 1 to 3.
Reply SettingsModel::GetActiveProfile(const uint8_t*) { return Answer({state_.active_profile}); }

Reply SettingsModel::SetActiveProfile(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  state_.active_profile = p;
  return Accepted();
}

Reply SettingsModel::AddProfile(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  // Just logs the number. Neither the profile count nor any image changes, and DeleteProfile works
  // the same way.
  state_.added.push_back(p);
  return Accepted();
}

Reply SettingsModel::DeleteProfile(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  state_.deleted.push_back(p);
  return Accepted();
}

// Independent of the add and delete logs: with the default of 3, the answer is still 3 after an
// accepted delete.
Reply SettingsModel::ProfileCount(const uint8_t*) { return Answer({state_.profile_count}); }

// Byte 5's profile is copied over byte 6's: its image, its blocks and
// what is kept here.
Reply SettingsModel::CopyProfile(const uint8_t* f) {
  const uint8_t from = ProfileByte(f), to = ValueByte(f);
  // Both numbers are checked before anything is copied, so a refusal leaves the target whole.
  if (!IsProfile(from) || !IsProfile(to)) return Refused();
  state_.extras[to - 1] = state_.extras[from - 1];
  mouse_.profiles().CopyProfile(from, to);
  return Accepted();
}

// Everything back to a new mouse's state except the firmware it runs: the
// profiles' images and blocks included.
Reply SettingsModel::FactoryReset(const uint8_t*) {
  // Saved first because assigning a fresh state puts the default versions back. A scripted
  // firmware version therefore outlives this command.
  const uint16_t firmware = state_.firmware_version;
  const uint16_t boot_loader = state_.boot_loader_version;
  state_ = FreshState();
  state_.firmware_version = firmware;
  state_.boot_loader_version = boot_loader;
  // The store's FactoryReset rather than its Reset, so planned block refusals and the count of
  // stored blocks carry on across the command.
  mouse_.profiles().FactoryReset();
  // Kept outside State, so replacing the state above does not clear it.
  ++factory_resets_;
  return Accepted();
}

Reply SettingsModel::WritePerformance(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  Performance perf;
  perf.rate_code = f[kPerfRate];
  perf.response_time = f[kPerfResponseTime];
  perf.byte18 = f[kPerfByte18];
  perf.lod = f[kPerfLod];
  perf.stage_count = f[kPerfStageCount];
  perf.active_stage = f[kPerfActiveStage];
  // Reads all six stages whatever stage_count says. For n = 2, the third stage, X is at 30, Y at
  // 32 and the colour at 60.
  for (size_t n = 0; n < perf.stages.size(); ++n) {
    Stage& s = perf.stages[n];
    s.dpi_x = device::GetLe16(f + kPerfDpi + 4 * n);
    s.dpi_y = device::GetLe16(f + kPerfDpi + 4 * n + 2);
    const uint8_t* c = f + kPerfColour + 5 * n;
    s.red = c[0];
    s.green = c[1];
    s.blue = c[2];
    s.flag = c[3];
    s.number = c[4];
  }
  // The report's values replace the profile's; byte 18 has no place in
  // the image and only the record keeps it.
  ProfileStore::Image& img = mouse_.profiles().MutableImage(p);
  // From here the image is patched field by field; its lighting and buttons keep their bytes.
  img[image::kRateCode] = perf.rate_code;
  img[image::kResponseTime] = perf.response_time;
  img[image::kLiftOff] = perf.lod;
  img[image::kStageCount] = perf.stage_count;
  img[image::kActiveStage] = perf.active_stage;
  for (size_t n = 0; n < perf.stages.size(); ++n) {
    const Stage& s = perf.stages[n];
    uint8_t* colour = img.data() + image::kStageColour[n];
    colour[0] = s.red;
    colour[1] = s.green;
    colour[2] = s.blue;
    // The image gets its own mark and the stage's position, not the flag and number from the
    // report. If a report numbers its third stage 9, the image says 3 and the record keeps 9.
    colour[3] = image::kColourMark;
    colour[4] = static_cast<uint8_t>(n + 1);
    // Five bytes per stage: a zero, then X at offset 1 and Y at offset 3.
    uint8_t* resolution = img.data() + image::kStageResolution[n];
    resolution[0] = 0;
    device::PutLe16(resolution + 1, s.dpi_x);
    device::PutLe16(resolution + 3, s.dpi_y);
  }
  state_.extras[p - 1].performance = perf;
  return Accepted();
}

Reply SettingsModel::StoreLighting(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  // Patches the profile's image alone, so a later image request shows the new lighting while the
  // current preview stays.
  StoreLightingInImage(f, mouse_.profiles().MutableImage(p));
  return Accepted();
}

Reply SettingsModel::PreviewLighting(const uint8_t* f) {
  // The profile number is checked but does not select anything: there is one preview for the whole
  // mouse, and the number stays readable in the copied frame.
  if (!IsProfile(ProfileByte(f))) return Refused();
  LightingFrame shown{};
  // Copies the whole report, so the command report must not be longer than the 64 bytes of
  // LightingFrame.
  std::copy(f, f + protocol::kCommandReportSize, shown.begin());
  state_.preview = shown;
  return Accepted();
}

// ---- accessors --------------------------------------------------------------

uint16_t SettingsModel::firmware_version() const {
  Lock lock(mouse_.mutex());
  return state_.firmware_version;
}
// The value survives a factory reset command, but Reset puts the default back.
void SettingsModel::set_firmware_version(uint16_t version) {
  Lock lock(mouse_.mutex());
  state_.firmware_version = version;
}
uint16_t SettingsModel::boot_loader_version() const {
  Lock lock(mouse_.mutex());
  return state_.boot_loader_version;
}
void SettingsModel::set_boot_loader_version(uint16_t version) {
  Lock lock(mouse_.mutex());
  state_.boot_loader_version = version;
}
uint8_t SettingsModel::active_profile() const {
  Lock lock(mouse_.mutex());
  return state_.active_profile;
}
void SettingsModel::set_active_profile(uint8_t profile) {
  Lock lock(mouse_.mutex());
  state_.active_profile = profile;
}
uint8_t SettingsModel::profile_count() const {
  Lock lock(mouse_.mutex());
  return state_.profile_count;
}
void SettingsModel::set_profile_count(uint8_t count) {
  Lock lock(mouse_.mutex());
  state_.profile_count = count;
}
SettingsModel::Profile SettingsModel::profile(int number) const {
  Lock lock(mouse_.mutex());
  // Throws std::out_of_range for a number outside 1 to 3; 0 becomes a huge index after the cast.
  const Extra& extra = state_.extras.at(static_cast<size_t>(number - 1));
  const uint8_t p = static_cast<uint8_t>(number);
  // Reads through image(), which gives zeros for a missing slot and does not create it.
  const ProfileStore::Image img = mouse_.profiles().image(p);
  Profile out;
  out.rate_code = img[image::kRateCode];
  out.response_time = img[image::kResponseTime];
  out.lod = img[image::kLiftOff];
  out.angle_snapping = extra.angle_snapping;
  out.performance = extra.performance;
  out.lighting = LightingFromImage(p, img);
  return out;
}
void SettingsModel::set_profile(int number, const Profile& profile) {
  Lock lock(mouse_.mutex());
  // Comes before MutableImage so that a bad number throws without creating a slot.
  Extra& extra = state_.extras.at(static_cast<size_t>(number - 1));
  extra.angle_snapping = profile.angle_snapping;
  // Goes into the record alone. The stages in the image are not rewritten from it, so the two may
  // differ after this call.
  extra.performance = profile.performance;
  ProfileStore::Image& img = mouse_.profiles().MutableImage(static_cast<uint8_t>(number));
  img[image::kRateCode] = profile.rate_code;
  img[image::kResponseTime] = profile.response_time;
  img[image::kLiftOff] = profile.lod;
  // Takes just the table's fields, so the profile number inside the lighting frame is ignored and
  // need not match number.
  StoreLightingInImage(profile.lighting.data(), img);
}
// Leaves out the preview, the performance records and the add, delete and sync logs, so those do
// not survive a save and restore.
SettingsModel::Kept SettingsModel::kept() const {
  Lock lock(mouse_.mutex());
  Kept k;
  k.firmware_version = state_.firmware_version;
  k.boot_loader_version = state_.boot_loader_version;
  k.active_profile = state_.active_profile;
  k.profile_count = state_.profile_count;
  k.led_on = state_.led_on;
  for (size_t i = 0; i < state_.extras.size(); ++i) {
    k.angle_snapping[i] = state_.extras[i].angle_snapping;
  }
  return k;
}
void SettingsModel::Restore(const Kept& k) {
  Lock lock(mouse_.mutex());
  // Starting fresh clears what Kept does not carry. The reset counter is untouched, and the images
  // come back separately through ProfileStore::Restore.
  state_ = FreshState();
  state_.firmware_version = k.firmware_version;
  state_.boot_loader_version = k.boot_loader_version;
  state_.active_profile = k.active_profile;
  state_.profile_count = k.profile_count;
  state_.led_on = k.led_on;
  for (size_t i = 0; i < state_.extras.size(); ++i) {
    state_.extras[i].angle_snapping = k.angle_snapping[i];
  }
}
std::vector<uint8_t> SettingsModel::added() const {
  Lock lock(mouse_.mutex());
  return state_.added;
}
std::vector<uint8_t> SettingsModel::deleted() const {
  Lock lock(mouse_.mutex());
  return state_.deleted;
}
std::vector<uint8_t> SettingsModel::synced() const {
  Lock lock(mouse_.mutex());
  return state_.synced;
}
// Counts accepted factory reset commands since the last Reset, which does not count itself.
int SettingsModel::factory_resets() const {
  Lock lock(mouse_.mutex());
  return factory_resets_;
}
bool SettingsModel::led_on() const {
  Lock lock(mouse_.mutex());
  return state_.led_on;
}
// Empty until a preview is accepted, and again after Reset, Restore or a factory reset.
std::optional<SettingsModel::LightingFrame> SettingsModel::preview() const {
  Lock lock(mouse_.mutex());
  return state_.preview;
}

}  // namespace orvin::sim
