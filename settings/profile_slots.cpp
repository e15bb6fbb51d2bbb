// SPDX-License-Identifier: MIT
// The profile-slot commands (command 0x0B: byte 2 selects the operation,
// byte 5 a profile, byte 6 a second one) and the factory reset. Each is
// one command report.
#include "core/command_frame.h"
#include "device/protocol.h"
#include "settings/simple_command.h"

namespace {

using namespace orvin;
namespace cmd = protocol::cmd;
namespace sub = protocol::sub;

// Gives each export the same shape: core::LockedCommand receives an argument check and the
// exchange to run, and settings::Result turns the outcome into the return code. Commands that name
// one profile share ProfileCommand, the two getters share QueryByte, and the copy and the factory
// reset fill in their fields directly. Nothing is remembered here between calls.
constexpr uint32_t kLastSyncProfile = 6;
constexpr uint8_t kFewestProfiles = 1;
constexpr uint8_t kMostProfiles = 5;

// One profile number in byte 5, checked against 1..last.
uint8_t ProfileCommand(uint8_t which, uint32_t profile,
                       const device::ExchangeSteps& steps = device::command_steps::kProfileSlot,
                       uint32_t last = core::kLastProfile) {
  // The full 32-bit number is compared before LowByte narrows it: with last = 6, 257 is refused
  // instead of going out as profile 1.
  return core::LockedCommand([&] { return profile >= core::kFirstProfile && profile <= last; },
                             [&] {
                               return settings::Result(settings::RunCommand(
                                   {cmd::kProfileSlot, which, settings::LowByte(profile)}, steps));
                             });
}

// A mouse holds 1 to 5 profiles, and its active profile is one of them.
bool IsCount(const device::CommandReport& ack) {
  const uint8_t count = ack[protocol::kAnswerOffset];
  return count >= kFewestProfiles && count <= kMostProfiles;
}

}  // namespace

ORVIN_API(uint8_t) Reset_profile_default(uint32_t profile) {
  return ProfileCommand(sub::kResetProfile, profile);
}

ORVIN_API(uint8_t) Sync_profile(uint32_t profile) {
  // The steps are the usual ones, named only because last comes after them in the parameter list.
  // The limit of 6 is one above kMostProfiles.
  return ProfileCommand(sub::kSyncProfile, profile, device::command_steps::kProfileSlot,
                        kLastSyncProfile);
}

ORVIN_API(uint8_t) Set_current_profile_id(uint32_t profile) {
  return ProfileCommand(sub::kSetCurrentProfile, profile,
                        device::command_steps::kSetCurrentProfile);
}

ORVIN_API(uint8_t) Add_profile(uint32_t profile) {
  return ProfileCommand(sub::kAddProfile, profile);
}

ORVIN_API(uint8_t) Delete_profile(uint32_t profile) {
  return ProfileCommand(sub::kDeleteProfile, profile);
}

// Byte 16 of the answer, when it names a profile a mouse can have; the
// output is left alone otherwise. Which profiles this mouse has would take
// a second query (the count); every profile number past the most a mouse
// holds, and 0, cannot be right.
ORVIN_API(uint8_t) Get_current_profile_id(uint8_t* profile) {
  return core::LockedCommand(core::NoArguments, [&] {
    device::CommandReport ack{};
    if (!settings::RunQuery({cmd::kProfileSlot, sub::kGetCurrentProfile},
                            device::command_steps::kProfileSlot, ack, "the active profile",
                            IsCount)) {
      return RESULT_FAILED;
    }
    *profile = ack[protocol::kAnswerOffset];
    return RESULT_OK;
  });
}

// The count is written even when it is outside 1..5 (read again and asked
// once more first); the result is 20 then.
ORVIN_API(uint8_t) Get_number_of_profiles_in_mouse(uint8_t* count) {
  return core::LockedCommand(core::NoArguments, [&] {
    device::CommandReport ack{};
    const bool right =
        settings::RunQuery({cmd::kProfileSlot, sub::kProfileCount},
                           device::command_steps::kProfileCount, ack, "the profile count", IsCount);
    if (right || ack[protocol::kStatusOffset] == protocol::kStatusAccepted) {
      *count = ack[protocol::kAnswerOffset];
    }
    return settings::Result(right);
  });
}

ORVIN_API(uint8_t) Copy_profile_data(uint32_t first, uint32_t second) {
  return core::LockedCommand(
      [&] { return settings::IsProfile(first) && settings::IsProfile(second); },
      [&] {
        // The first number travels in byte 5 and the second in byte 6. Equal numbers pass the
        // check and are sent.
        return settings::Result(
            settings::RunCommand({cmd::kProfileSlot, sub::kCopyProfile, settings::LowByte(first),
                                  settings::LowByte(second)},
                                 device::command_steps::kProfileSlot));
      });
}

ORVIN_API(uint8_t) Reset_factory_default(void) {
  return core::LockedCommand(core::NoArguments, [&] {
    // Only the code is given; sub, profile and value keep their default of 0.
    return settings::Result(
        settings::RunCommand({cmd::kFactoryReset}, device::command_steps::kFactoryReset));
  });
}
