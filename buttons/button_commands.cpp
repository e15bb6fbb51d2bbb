// SPDX-License-Identifier: MIT
#include "buttons/button_commands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "buttons/macro_block.h"
#include "buttons/macro_data.h"
#include "core/command_frame.h"
#include "device/exchange.h"
#include "image/profile_image.h"
#include "orvin_dll.h"

namespace orvin::buttons {

namespace {

namespace steps = device::command_steps;

// The launch commands serve the first six buttons.
constexpr int32_t kLastLaunchButton = 6;

// The macro data of all 18 buttons, kept until the image is acknowledged.
using MacroBuffers = std::array<std::array<uint8_t, kMacroDataSize>, ORVIN_BUTTON_COUNT>;

// Reads exactly ORVIN_BUTTON_COUNT entries and stops at the first that does not fit, so settings
// must already be known to be non-null.
bool AllButtonsFit(const ButtonSetting* settings) {
  return std::all_of(settings, settings + ORVIN_BUTTON_COUNT, ButtonFits);
}

// Folds an exchange into a result code and drops the acknowledgement bytes. It takes no lock and
// opens nothing itself: call it from a LockedCommand body.
uint8_t Exchanged(device::CommandReport& frame, const device::ExchangeSteps& s) {
  device::CommandReport ack{};
  return device::Exchange(frame.data(), frame.size(), s, ack.data(), ack.size()).accepted
             ? RESULT_OK
             : RESULT_FAILED;
}

// Two exchanges in a fixed order: the button command announces the code and the target's length,
// then the target itself follows as the button's block. Unlike the macro paths, the block gets a
// single attempt.
uint8_t RunLaunch(const LaunchSetting* launch, uint8_t code, const device::ExchangeSteps& s) {
  return core::LockedCommand(
      [&] {
        // A target longer than a block, or bytes promised behind a null
        // pointer, would be read beyond the host's buffer: refused.
        return launch != nullptr && core::IsProfile(launch->profileNumber) &&
               launch->targetLength <= protocol::kBlockSize &&
               (launch->target != nullptr || launch->targetLength == 0);
      },
      [&]() -> uint8_t {
        // This check runs after the device has been opened: button 7 gives RESULT_INVALID_ARGUMENT
        // with the mouse present, but RESULT_FAILED without it.
        if (launch->buttonNumber < 1 || launch->buttonNumber > kLastLaunchButton) {
          return RESULT_INVALID_ARGUMENT;
        }
        const uint8_t profile = core::LowByte(launch->profileNumber);
        const uint8_t button = static_cast<uint8_t>(launch->buttonNumber);
        // Zeroed, so the bytes behind a short target go out, and count in the block sum, as zeros.
        MacroBlock block{};
        // A null target is accepted with length 0, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (launch->targetLength > 0) {
          std::memcpy(block.data(), launch->target, launch->targetLength);
        }

        device::CommandReport frame = device::MakeCommandReport(protocol::cmd::kButton);
        frame[protocol::kProfileOffset] = profile;
        frame[protocol::kButtonIndexOffset] = button;
        frame[protocol::kButtonCodeOffset] = code;
        // A length of 300 (0x012C) goes out as 0x2C, 0x01.
        device::PutLe16(&frame[protocol::kLaunchLengthOffset], launch->targetLength);
        if (Exchanged(frame, s) != RESULT_OK) return RESULT_FAILED;
        // WriteMacroBlock returns RESULT_INVALID_ARGUMENT when the frame could not be sent;
        // folding it into RESULT_FAILED keeps that code for bad arguments.
        return WriteMacroBlock(block, profile, button) == RESULT_OK ? RESULT_OK : RESULT_FAILED;
      });
}

}  // namespace

device::CommandReport MakeOneButtonFrame(uint8_t profile, const DeviceButton& entry) {
  device::CommandReport frame = device::MakeCommandReport(protocol::cmd::kButton);
  frame[protocol::kProfileOffset] = profile;
  frame[protocol::kButtonIndexOffset] = entry.index;
  PutButtonCode(&frame[protocol::kButtonCodeOffset], entry.code);
  return frame;
}

}  // namespace orvin::buttons

using orvin::core::LockedCommand;
namespace buttons = orvin::buttons;
namespace device = orvin::device;
namespace image = orvin::image;
namespace protocol = orvin::protocol;

ORVIN_API(uint8_t) Set_all_button_settings(uint32_t profileNumber, const ButtonSetting* settings) {
  return LockedCommand(
      [&] {
        // The order matters: AllButtonsFit dereferences settings, so the null test comes first.
        return orvin::core::IsProfile(profileNumber) && settings != nullptr &&
               buttons::AllButtonsFit(settings);
      },
      [&]() -> uint8_t {
        const uint8_t number = orvin::core::LowByte(profileNumber);
        // EncodeButton expects cleared macro buffers and leaves those of other button types
        // untouched.
        buttons::MacroBuffers macros{};
        image::DeviceProfile converted;
        // The image is encoded from a whole profile, so the defaults go in first and the loop then
        // overwrites the button entries.
        image::FillDefaultProfile(converted);
        for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
          buttons::EncodeButton(settings[k], converted.buttons[k], macros[k].data());
        }
        image::ProfileImage image{};
        image::EncodeProfileImage(converted, image);
        device::DataReport frame = device::MakeDataReport(protocol::cmd::kButton);
        frame[protocol::kSubOffset] = protocol::sub::kAllButtons;
        frame[protocol::kProfileOffset] = number;
        std::copy(image.begin(), image.end(), frame.begin() + protocol::kPayloadOffset);

        device::CommandReport ack{};
        if (!device::Exchange(frame.data(), frame.size(), buttons::steps::kAllButtons, ack.data(),
                              ack.size())
                 .accepted) {
          return RESULT_FAILED;
        }
        // Every macro button gets its block, whatever became of the ones
        // before it; one that does not go through fails the command.
        bool all_written = true;
        for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
          const buttons::DeviceButton& entry = converted.buttons[k];
          if (entry.code.c1 != buttons::action::kMacro) continue;
          // The &= evaluates the call even after a failure, where && would skip it. The block is
          // addressed by the entry's own index, not by k. A button that fails all four attempts
          // holds the API lock for at least 550 ms (four 100 ms pauses after sending, plus 0, 50
          // and 100 ms between attempts).
          all_written &= buttons::WriteMacroBlockWithRetries(
              buttons::MacroBlockFromData(macros[k].data()), number, entry.index);
        }
        return all_written ? RESULT_OK : RESULT_FAILED;
      });
}

ORVIN_API(uint8_t) Set_button_settings(uint32_t profileNumber, const ButtonSetting* setting) {
  return LockedCommand(
      [&] {
        return orvin::core::IsProfile(profileNumber) && setting != nullptr &&
               buttons::ButtonFits(*setting);
      },
      [&]() -> uint8_t {
        const uint8_t number = orvin::core::LowByte(profileNumber);
        std::array<uint8_t, buttons::kMacroDataSize> macro{};
        buttons::DeviceButton entry{};
        buttons::EncodeButton(*setting, entry, macro.data());

        device::CommandReport frame = buttons::MakeOneButtonFrame(number, entry);
        if (buttons::Exchanged(frame, buttons::steps::kOneButton) != RESULT_OK) {
          return RESULT_FAILED;
        }
        // Tests the encoded device code, not the host's type; other buttons are complete after one
        // exchange.
        if (entry.code.c1 != buttons::action::kMacro) return RESULT_OK;
        // The assignment is already acknowledged here, so a failure reports RESULT_FAILED without
        // taking it back.
        return buttons::WriteMacroBlockWithRetries(buttons::MacroBlockFromData(macro.data()),
                                                   number, entry.index)
                   ? RESULT_OK
                   : RESULT_FAILED;
      });
}

ORVIN_API(uint8_t) Set_button_run_program(const LaunchSetting* launch) {
  return buttons::RunLaunch(launch, buttons::action::kRunProgram, buttons::steps::kRunProgram);
}

ORVIN_API(uint8_t) Set_button_run_browser(const LaunchSetting* launch) {
  return buttons::RunLaunch(launch, buttons::action::kRunBrowser, buttons::steps::kRunBrowser);
}
