// SPDX-License-Identifier: MIT
#include "profile/profile_transfer.h"

#include <algorithm>

#include "buttons/button_codes.h"
#include "buttons/macro_block.h"
#include "core/command_frame.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/link.h"
#include "device/log.h"
#include "device/platform.h"
#include "device/transport.h"
#include "orvin_dll.h"
#include "profile/profile_image.h"
#include "profile/profile_record.h"
#include "settings/simple_command.h"

namespace orvin::profile {

namespace {

namespace steps = device::command_steps;

// Read_profile_data_path fetches the blocks of the first six buttons.
constexpr size_t kPathButtons = 6;
// Values that travel as one byte.
constexpr uint32_t kMaxByte = 0xFF;

// Whether Write_profile_data can send data as it is: the values that
// travel as one byte fit it, and buttons 1 to 9 (the only ones sent) fit
// their codes.
bool ProfileFits(const ProfileData& data) {
  if (data.profileId > kMaxByte || data.liftOffDistance > kMaxByte) return false;
  return std::all_of(data.buttons, data.buttons + kConvertedButtons, buttons::ButtonFits);
}

// The image part of an answer.
ProfileImage ImageIn(const device::DataReport& answer) {
  ProfileImage image;
  std::copy_n(answer.begin() + protocol::kPayloadOffset, image.size(), image.begin());
  return image;
}

// An accepted answer that can be a profile image at all: an answer to
// another command that reached us instead (another program's get-feature
// took ours) carries its value at byte 0 and zeros after it, which
// passes the profile-number check when its value is the profile asked
// for.
bool IsImage(const device::DataReport& answer) {
  return answer[protocol::kStatusOffset] == protocol::kStatusAccepted &&
         image::CouldBeProfileImage(ImageIn(answer));
}

// An answer with nothing after its first byte: another command's value
// (which profile is active, how many there are), never a slot's image,
// which holds at least its report-rate code.
bool IsBareAnswer(const device::DataReport& answer) {
  const auto payload = answer.begin() + protocol::kPayloadOffset;
  return std::all_of(payload + 1, payload + ProfileImage{}.size(),
                     [](uint8_t b) { return b == 0; });
}

// An image answer is the asked profile's when it is an image and its
// byte 0, the profile number, is that profile's.
bool ImageOf(const device::DataReport& answer, uint8_t profile) {
  return IsImage(answer) && answer[protocol::kPayloadOffset] == profile;
}

// Says in the log why an answer is not the asked profile's image.
void LogWrongImage(const device::DataReport& answer, uint8_t profile, const char* then) {
  if (!IsImage(answer)) {
    ORVIN_LOG(ORVIN_LOG_INFO,
              "the answer asked for as profile %u's image cannot be a profile image (its "
              "stage colour records lack their constant bytes): %s",
              profile, then);
  } else {
    ORVIN_LOG(ORVIN_LOG_INFO, "the image asked for as profile %u names profile %u: %s", profile,
              answer[protocol::kPayloadOffset], then);
  }
}

// An answer that is not the asked profile's image may be another
// program's answer (a get-feature of theirs between our request and our
// read): it is read again as any answer that cannot be right is
// (settings::RereadUntilRight: after 30, 60 and 90 ms). One that is still
// not is asked for once more; only when that request returns the very
// same image is it the slot's own (a host may
// have written the slot with another profile number, which the mouse
// keeps, and a slot may lack the constant bytes the library writes, which
// are the device's). A bare answer (a value and zeros) is never taken.
bool RequestImage(uint8_t profile, device::DataReport& answer) {
  device::CommandReport request = device::MakeCommandReport(protocol::cmd::kProfileSlot);
  request[protocol::kSubOffset] = protocol::sub::kRequestImage;
  request[protocol::kProfileOffset] = profile;
  answer.fill(0);
  return device::Exchange(request.data(), request.size(), steps::kImage, answer.data(),
                          answer.size())
      .accepted;
}

// Requests the image of a profile slot and decodes it into out; out is
// written only when the mouse answered with status 1 and the image is the
// slot's (see above).
uint8_t ReadImageInto(uint32_t profile, ProfileData& out) {
  const uint8_t number = core::LowByte(profile);
  device::DataReport answer{};
  if (!RequestImage(number, answer)) return RESULT_FAILED;
  if (!ImageOf(answer, number)) {
    const device::DataReport first = answer;
    LogWrongImage(answer, number, "read again");
    if (!settings::RereadUntilRight(
            answer, [number](const device::DataReport& a) { return ImageOf(a, number); })) {
      if (!RequestImage(number, answer)) return RESULT_FAILED;
      if (!ImageOf(answer, number) && (answer != first || IsBareAnswer(answer))) {
        LogWrongImage(answer, number,
                      "asked for once more, and still not the image: the command fails");
        return RESULT_FAILED;
      }
    }
  }
  DecodeProfileImage(ImageIn(answer), out);
  BoundCountsToRecord(out);
  return RESULT_OK;
}

bool IsLaunchButton(const ButtonSetting& b) {
  return b.actionType == buttons::type::kApplication &&
         (b.actionByte == buttons::kAppRunProgram || b.actionByte == buttons::kAppRunBrowser);
}

}  // namespace

void BoundCountsToRecord(ProfileData& record) {
  constexpr uint8_t kStages = sizeof record.stages.stage / sizeof record.stages.stage[0];
  DpiStages& stages = record.stages;
  stages.stageCount = std::clamp<uint8_t>(stages.stageCount, 1, kStages);
  stages.activeStage = std::clamp<uint8_t>(stages.activeStage, 1, stages.stageCount);
  for (ButtonSetting& b : record.buttons) {
    if (b.actionType != buttons::type::kMacro) continue;
    b.eventCount = static_cast<uint16_t>(std::min<size_t>(b.eventCount, buttons::kMaxMacroEvents));
  }
}

uint8_t ReadMacroBlock(uint8_t buttonIndex, uint8_t profile, buttons::MacroBlock& destination) {
  if (!device::EnsureDeviceOpen()) return RESULT_FAILED;
  device::CommandReport request = device::MakeCommandReport(protocol::cmd::kReadMacroBlock);
  request[protocol::kBlockButtonOffset] = buttonIndex;
  request[protocol::kProfileOffset] = profile;
  device::DataReport answer{};
  const device::ExchangeResult r = device::Exchange(
      request.data(), request.size(), steps::kBlockRequest, answer.data(), answer.size());
  if (!r.accepted) return RESULT_FAILED;
  std::copy_n(answer.begin() + protocol::kPayloadOffset, destination.size(), destination.begin());
  return RESULT_OK;
}

}  // namespace orvin::profile

using orvin::core::LockedCommand;
namespace buttons = orvin::buttons;
namespace device = orvin::device;
namespace profile = orvin::profile;
namespace protocol = orvin::protocol;

ORVIN_API(uint8_t) Write_profile_data(uint32_t profileNumber, const ProfileData* data) {
  return LockedCommand(
      [&] {
        return orvin::core::IsProfile(profileNumber) && data != nullptr &&
               profile::ProfileFits(*data);
      },
      [&]() -> uint8_t {
        const uint8_t number = static_cast<uint8_t>(profileNumber);
        profile::DeviceProfile converted;
        profile::FillDefaultProfile(converted);
        profile::MacroAreas areas{};
        profile::ConvertProfile(converted, areas, *data);

        device::DataReport frame = device::MakeDataReport(protocol::cmd::kProfileSlot);
        frame[protocol::kSubOffset] = protocol::sub::kWriteImage;
        frame[protocol::kProfileOffset] = number;
        profile::ProfileImage image{};
        profile::EncodeProfileImage(converted, image);
        std::copy(image.begin(), image.end(), frame.begin() + protocol::kPayloadOffset);

        device::CommandReport ack{};
        if (!device::Exchange(frame.data(), frame.size(), profile::steps::kImage, ack.data(),
                              ack.size())
                 .accepted) {
          return RESULT_FAILED;
        }

        // Every macro button among the first nine gets its block, whatever
        // became of the ones before it; one that does not go through fails
        // the command.
        bool all_written = true;
        for (size_t k = 0; k < profile::kConvertedButtons; ++k) {
          const buttons::DeviceButton& entry = converted.buttons[k];
          if (entry.code.c1 != buttons::action::kMacro) continue;
          all_written &= buttons::WriteMacroBlockWithRetries(areas[k], number, entry.index);
        }
        return all_written ? RESULT_OK : RESULT_FAILED;
      });
}

ORVIN_API(uint8_t) Read_profile_data(uint32_t profileNumber, ProfileData* out) {
  return LockedCommand([&] { return orvin::core::IsProfile(profileNumber) && out != nullptr; },
                       [&] { return profile::ReadImageInto(profileNumber, *out); });
}

ORVIN_API(uint8_t)
Read_profile_data_path(uint32_t profileNumber, ProfileData* out, ProfilePathArea* paths) {
  return LockedCommand(
      [&] { return orvin::core::IsProfile(profileNumber) && out != nullptr && paths != nullptr; },
      [&]() -> uint8_t {
        const uint8_t status = profile::ReadImageInto(profileNumber, *out);
        if (status != RESULT_OK) return status;
        const uint8_t number = static_cast<uint8_t>(profileNumber);
        // Every block is fetched, whatever became of the ones before it; one
        // that could not be read fails the call, its slot or events then
        // coming from a cleared block.
        bool all_read = true;
        for (size_t k = 0; k < profile::kPathButtons; ++k) {
          ButtonSetting& b = out->buttons[k];
          const uint8_t index = static_cast<uint8_t>(b.buttonNumber & 0xFF);
          if (profile::IsLaunchButton(b)) {
            buttons::MacroBlock block{};
            all_read &= profile::ReadMacroBlock(index, number, block) == RESULT_OK;
            std::copy(block.begin(), block.end(), paths->pathSlot[k]);
            paths->pathWord[k] = b.actionValue;
          } else if (b.actionType == buttons::type::kMacro) {
            buttons::MacroBlock block{};
            all_read &= profile::ReadMacroBlock(index, number, block) == RESULT_OK;
            b.actionByteCopy = b.actionByte;
            b.macroParam = static_cast<uint8_t>(b.actionValue & 0xFF);
            // The count comes from the mouse: DecodeMacroEvents decodes no
            // more than a ButtonSetting holds, which is fewer than a block
            // holds.
            buttons::DecodeMacroEvents(block, b);
          }
        }
        return all_read ? RESULT_OK : RESULT_FAILED;
      });
}
