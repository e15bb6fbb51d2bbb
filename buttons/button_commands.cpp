// SPDX-License-Identifier: MIT
#include "buttons/button_commands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "buttons/macro_block.h"
#include "buttons/macro_data.h"
#include "core/command_frame.h"
#include "device/exchange.h"
#include "orvin_dll.h"
#include "profile/profile_image.h"
#include "profile/profile_record.h"

namespace orvin::buttons {

namespace {

// Pauses after the all-buttons image, after a one-button command, and after
// the two launch commands; retry pause and busy step of the paced
// all-buttons exchange.
constexpr uint32_t kAllButtonsPauseMs = 50;
constexpr uint32_t kAllButtonsStepMs = 10;
constexpr uint32_t kOneButtonPauseMs = 50;
constexpr uint32_t kRunProgramPauseMs = 50;
constexpr uint32_t kRunBrowserPauseMs = 80;
// The launch commands serve the first six buttons.
constexpr int32_t kLastLaunchButton = 6;

std::atomic<bool> g_fail_next_allocation{false};

using MacroBuffer = std::array<uint8_t, kMacroDataSize>;

// The 18 macro buffers of Set_all_button_settings, cleared, in one block.
std::vector<MacroBuffer> AllocateMacroBuffers() {
  if (g_fail_next_allocation.exchange(false)) throw std::bad_alloc();
  return std::vector<MacroBuffer>(ORVIN_BUTTON_COUNT);
}

uint8_t RunLaunch(const LaunchSetting* launch, uint8_t code, uint32_t pause_ms) {
  return core::LockedCommand(
      [&] {
        // A target longer than a block, or bytes promised behind a null
        // pointer, would be read beyond the host's buffer: refused.
        return launch != nullptr && core::IsProfile(launch->profileNumber) &&
               launch->targetLength <= protocol::kBlockSize &&
               (launch->target != nullptr || launch->targetLength == 0);
      },
      [&]() -> uint8_t {
        if (launch->buttonNumber < 1 || launch->buttonNumber > kLastLaunchButton) {
          return RESULT_INVALID_ARGUMENT;
        }
        const uint8_t profile = static_cast<uint8_t>(launch->profileNumber);
        const uint8_t button = static_cast<uint8_t>(launch->buttonNumber);
        MacroBlock block{};
        if (launch->targetLength > 0) {
          std::memcpy(block.data(), launch->target, launch->targetLength);
        }

        device::CommandReport frame = device::MakeCommandReport(protocol::cmd::kButton);
        frame[protocol::kProfileOffset] = profile;
        frame[protocol::kButtonIndexOffset] = button;
        frame[protocol::kButtonCodeOffset] = code;
        device::PutLe16(&frame[protocol::kLaunchLengthOffset], launch->targetLength);
        device::ExchangeSteps steps;
        steps.pause_ms = pause_ms;
        device::CommandReport ack{};
        if (!device::Exchange(frame.data(), frame.size(), steps, ack.data(), ack.size())
                 .accepted) {
          return RESULT_FAILED;
        }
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

void FailNextMacroBufferAllocationForTests() { g_fail_next_allocation = true; }

}  // namespace orvin::buttons

using orvin::core::LockedCommand;
namespace buttons = orvin::buttons;
namespace device = orvin::device;
namespace profile = orvin::profile;
namespace protocol = orvin::protocol;

ORVIN_API(uint8_t) Set_all_button_settings(uint32_t profileNumber, const ButtonSetting* settings) {
  return LockedCommand(
      [&] { return orvin::core::IsProfile(profileNumber) && settings != nullptr; },
      [&]() -> uint8_t {
        const uint8_t number = static_cast<uint8_t>(profileNumber);
        // bad_alloc leaves through the command frame as 20.
        std::vector<buttons::MacroBuffer> macros = buttons::AllocateMacroBuffers();
        profile::DeviceProfile converted;
        profile::FillDefaultProfile(converted);
        for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
          buttons::EncodeButton(settings[k], converted.buttons[k], macros[k].data());
        }
        profile::ProfileImage image{};
        profile::EncodeProfileImage(converted, image);
        device::DataReport frame = device::MakeDataReport(protocol::cmd::kButton);
        frame[protocol::kSubOffset] = protocol::sub::kAllButtons;
        frame[protocol::kProfileOffset] = number;
        std::copy(image.begin(), image.end(), frame.begin() + protocol::kPayloadOffset);

        device::ExchangeSteps steps;
        steps.send = device::SendVariant::kPaced;
        steps.send_pause_ms = buttons::kAllButtonsStepMs;
        steps.pause_ms = buttons::kAllButtonsPauseMs;
        steps.pause_before_send_check = true;
        steps.receive = device::ReceiveVariant::kPaced;
        steps.receive_step_ms = buttons::kAllButtonsStepMs;
        steps.require_receive_ok = true;
        device::CommandReport ack{};
        if (!device::Exchange(frame.data(), frame.size(), steps, ack.data(), ack.size())
                 .accepted) {
          return RESULT_FAILED;
        }
        // The buttons are set; a block that does not go through leaves its
        // macro without events but does not fail the command.
        for (size_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
          const buttons::DeviceButton& entry = converted.buttons[k];
          if (entry.code.c1 != buttons::action::kMacro) continue;
          buttons::WriteMacroBlockWithRetries(buttons::MacroBlockFromData(macros[k].data()),
                                              number, entry.index);
        }
        return RESULT_OK;
      });
}

ORVIN_API(uint8_t) Set_button_settings(uint32_t profileNumber, const ButtonSetting* setting) {
  return LockedCommand(
      [&] { return orvin::core::IsProfile(profileNumber) && setting != nullptr; },
      [&]() -> uint8_t {
        const uint8_t number = static_cast<uint8_t>(profileNumber);
        std::array<uint8_t, buttons::kMacroDataSize> macro{};
        buttons::DeviceButton entry{};
        buttons::EncodeButton(*setting, entry, macro.data());

        device::CommandReport frame = buttons::MakeOneButtonFrame(number, entry);
        device::ExchangeSteps steps;
        steps.pause_ms = buttons::kOneButtonPauseMs;
        device::CommandReport ack{};
        if (!device::Exchange(frame.data(), frame.size(), steps, ack.data(), ack.size())
                 .accepted) {
          return RESULT_FAILED;
        }
        if (entry.code.c1 != buttons::action::kMacro) return RESULT_OK;
        return buttons::WriteMacroBlockWithRetries(buttons::MacroBlockFromData(macro.data()),
                                                   number, entry.index)
                   ? RESULT_OK
                   : RESULT_FAILED;
      });
}

ORVIN_API(uint8_t) Set_button_run_program(const LaunchSetting* launch) {
  return buttons::RunLaunch(launch, buttons::action::kRunProgram, buttons::kRunProgramPauseMs);
}

ORVIN_API(uint8_t) Set_button_run_browser(const LaunchSetting* launch) {
  return buttons::RunLaunch(launch, buttons::action::kRunBrowser, buttons::kRunBrowserPauseMs);
}
