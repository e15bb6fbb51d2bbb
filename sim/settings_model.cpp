#include "sim/settings_model.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "device/frames.h"
#include "device/protocol.h"
#include "sim/sim_mouse.h"

namespace orvin::sim {
namespace {

namespace protocol = orvin::protocol;
namespace cmd = orvin::protocol::cmd;
namespace sub = orvin::protocol::sub;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr uint8_t kRefused = 0;
constexpr int kHighestSyncProfile = 6;

// Where the firmware reads the performance report (a data report).
constexpr size_t kPerfRate = 16;
constexpr size_t kPerfResponseTime = 17;
constexpr size_t kPerfByte18 = 18;
constexpr size_t kPerfLod = 19;
constexpr size_t kPerfStageCount = 20;
constexpr size_t kPerfActiveStage = 21;
constexpr size_t kPerfDpi = 22;     // stage n: X at 22 + 4(n-1), Y two bytes later
constexpr size_t kPerfColour = 50;  // stage n: r, g, b, flag, number at 50 + 5(n-1)

// Where the firmware's default lighting keeps its fields (the stored
// lighting command's layout).
constexpr size_t kLightEffect = 16;
constexpr size_t kLightValueA = 56;
constexpr size_t kLightValueB = 58;
constexpr size_t kLightValueC = 59;
constexpr size_t kLightOption = 60;

Reply Accepted() { return Reply{}; }
Reply Refused() {
  Reply r;
  r.status = kRefused;
  return r;
}
// An accepted answer whose bytes start at the answer offset.
Reply Answer(std::initializer_list<uint8_t> bytes) {
  Reply r;
  r.body.assign(protocol::kAnswerOffset, 0);
  r.body.insert(r.body.end(), bytes);
  return r;
}

bool IsProfile(uint8_t p) { return p >= 1 && p <= SettingsModel::kProfiles; }
uint8_t ProfileByte(const uint8_t* frame) { return frame[protocol::kProfileOffset]; }
uint8_t ValueByte(const uint8_t* frame) { return frame[protocol::kValueOffset]; }
uint8_t SubByte(const uint8_t* frame) { return frame[protocol::kSubOffset]; }

}  // namespace

SettingsModel::SettingsModel(SimMouse& mouse) : mouse_(mouse), state_(FreshState()) {
  RegisterHandlers();
}

SettingsModel::LightingFrame SettingsModel::DefaultLighting(uint8_t profile) {
  LightingFrame f{};
  f[0] = protocol::kCommandReportId;
  f[protocol::kCodeOffset] = cmd::kLightingSaved;
  f[protocol::kProfileOffset] = profile;
  f[kLightEffect] = 16;
  f[kLightValueA] = 100;
  f[kLightValueB] = 60;
  f[kLightValueC] = 7;
  f[kLightOption] = 1;
  return f;
}

SettingsModel::Profile SettingsModel::FreshProfile(uint8_t number) {
  Profile p;
  p.lighting = DefaultLighting(number);
  return p;
}

SettingsModel::State SettingsModel::FreshState() {
  State s;
  for (int i = 0; i < kProfiles; ++i) s.profiles[i] = FreshProfile(static_cast<uint8_t>(i + 1));
  return s;
}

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
  for (const auto& [code_sub, handler] : slots) {
    mouse_.SetSubHandler(A1, cmd::kProfileSlot, code_sub, on(command, handler));
  }
}

// ---- the firmware's side of each command ------------------------------------

Reply SettingsModel::VersionQuery(const uint8_t*) {
  uint8_t b[4];
  device::PutLe16(b, state_.firmware_version);
  device::PutLe16(b + 2, state_.boot_loader_version);
  return Answer({b[0], b[1], b[2], b[3]});
}

Reply SettingsModel::SetParameter(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  Profile& profile = state_.profiles[p - 1];
  uint8_t* field = nullptr;
  switch (SubByte(f)) {
    case sub::kReportRate: field = &profile.rate_code; break;
    case sub::kResponseTime: field = &profile.response_time; break;
    case sub::kAngleSnapping: field = &profile.angle_snapping; break;
    case sub::kLiftOffDistance: field = &profile.lod; break;
    default: return Refused();
  }
  *field = ValueByte(f);
  return Accepted();
}

Reply SettingsModel::SwitchLeds(const uint8_t* f) {
  const uint8_t which = SubByte(f);
  if (which != sub::kLedOn && which != sub::kLedOff) return Refused();
  state_.led_on = which == sub::kLedOn;
  return Accepted();
}

Reply SettingsModel::ResetProfile(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  state_.profiles[p - 1] = FreshProfile(p);
  return Accepted();
}

Reply SettingsModel::SyncProfile(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (p < 1 || p > kHighestSyncProfile) return Refused();
  state_.synced.push_back(p);
  return Accepted();
}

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
  state_.added.push_back(p);
  return Accepted();
}

Reply SettingsModel::DeleteProfile(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  state_.deleted.push_back(p);
  return Accepted();
}

Reply SettingsModel::ProfileCount(const uint8_t*) { return Answer({state_.profile_count}); }

// Byte 5's profile is copied over byte 6's, the stored lighting frame
// included as it was received.
Reply SettingsModel::CopyProfile(const uint8_t* f) {
  const uint8_t from = ProfileByte(f), to = ValueByte(f);
  if (!IsProfile(from) || !IsProfile(to)) return Refused();
  state_.profiles[to - 1] = state_.profiles[from - 1];
  return Accepted();
}

// Everything back to a new mouse's state except the firmware it runs.
Reply SettingsModel::FactoryReset(const uint8_t*) {
  const uint16_t firmware = state_.firmware_version;
  const uint16_t boot_loader = state_.boot_loader_version;
  state_ = FreshState();
  state_.firmware_version = firmware;
  state_.boot_loader_version = boot_loader;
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
  Profile& profile = state_.profiles[p - 1];
  profile.rate_code = perf.rate_code;
  profile.response_time = perf.response_time;
  profile.lod = perf.lod;
  profile.performance = perf;
  return Accepted();
}

Reply SettingsModel::StoreLighting(const uint8_t* f) {
  const uint8_t p = ProfileByte(f);
  if (!IsProfile(p)) return Refused();
  std::copy(f, f + protocol::kCommandReportSize, state_.profiles[p - 1].lighting.begin());
  return Accepted();
}

Reply SettingsModel::PreviewLighting(const uint8_t* f) {
  if (!IsProfile(ProfileByte(f))) return Refused();
  LightingFrame shown{};
  std::copy(f, f + protocol::kCommandReportSize, shown.begin());
  state_.preview = shown;
  return Accepted();
}

// ---- accessors --------------------------------------------------------------

uint16_t SettingsModel::firmware_version() const {
  Lock lock(mouse_.mutex());
  return state_.firmware_version;
}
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
  return state_.profiles.at(static_cast<size_t>(number - 1));
}
void SettingsModel::set_profile(int number, const Profile& profile) {
  Lock lock(mouse_.mutex());
  state_.profiles.at(static_cast<size_t>(number - 1)) = profile;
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
int SettingsModel::factory_resets() const {
  Lock lock(mouse_.mutex());
  return factory_resets_;
}
bool SettingsModel::led_on() const {
  Lock lock(mouse_.mutex());
  return state_.led_on;
}
std::optional<SettingsModel::LightingFrame> SettingsModel::preview() const {
  Lock lock(mouse_.mutex());
  return state_.preview;
}

}  // namespace orvin::sim
