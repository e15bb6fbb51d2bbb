// SPDX-License-Identifier: MIT
// Soak: threads call random exports, with valid and invalid arguments, on
// the simulated mouse while another thread injects faults (retryable and
// final transfer errors, busy and garbage statuses, scribbled buffers,
// unplug and replug, the boot loader appearing) and firmware updates,
// captures and listener starts run among the commands. Every result and
// every callback code must be one the interface documents; a watchdog ends
// the process if nothing completes for a long time (a hang).
//
// Size: ORVIN_SOAK_TRANSFERS transfers (default a few thousand, which the
// sanitizer builds run in seconds); scripts/soak.sh runs 100,000.
// ORVIN_SOAK_SEED picks the random seed (default 13).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "device/link.h"
#include "device/platform.h"
#include "firmware/update.h"
#include "orvin_dll.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using sim::SimMouse;

size_t EnvSize(const char* name, size_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return static_cast<size_t>(std::strtoull(text, nullptr, 10));
}

// What went wrong, collected from every thread; the first few are kept.
class Findings {
 public:
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    if (kept_.size() < 20) kept_.push_back(what);
  }
  int count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  std::string Text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const std::string& s : kept_) out += s + "\n";
    return out;
  }

 private:
  mutable std::mutex mutex_;
  int count_ = 0;
  std::vector<std::string> kept_;
};

Findings* g_findings = nullptr;

void Check(bool ok, const char* what, int result) {
  if (!ok) g_findings->Add(std::string(what) + " gave " + std::to_string(result));
}

std::atomic<size_t> g_updates_done{0}, g_updates_failed{0};

void ORVIN_CALL OnProgress(uint8_t* code, int32_t* value) {
  const uint8_t c = *code;
  if (c == FW_DONE_VERSION) ++g_updates_done;
  if (c >= FW_ERR_NO_IMAGE && c <= FW_ERR_NO_RETURN) ++g_updates_failed;
  const bool ok = (c == FW_PROGRESS && *value >= 0 && *value <= 100) ||
                  (c >= FW_ERR_NO_IMAGE && c <= FW_ERR_NO_RETURN) || c == FW_DONE_VERSION;
  Check(ok, "firmware progress code", c);
}
void ORVIN_CALL OnDeviceChange(uint8_t* code) {
  Check(*code == DEVICE_ARRIVED || *code == DEVICE_ARRIVED_BOOT_LOADER || *code == DEVICE_REMOVED,
        "device-change code", *code);
}
void ORVIN_CALL OnCapture(uint8_t* code, uint8_t*) {
  const uint8_t c = *code;
  Check((c >= 1 && c <= 6) || c == 35 || c == 36, "captured event code", c);
}

std::atomic<size_t> g_done{0};  // device results of 1: the soak reaches the mouse

bool IsDeviceResult(uint8_t r) {
  if (r == RESULT_OK) ++g_done;
  return r == RESULT_OK || r == RESULT_FAILED;
}

// One export called with arguments drawn from random; checks its result.
using Call = std::function<void(std::mt19937&)>;

std::vector<Call> Calls() {
  // A profile number and whether it is in range (1..3).
  auto profile = [](std::mt19937& r, bool* valid) {
    static const uint32_t kChoices[] = {1, 2, 3, 1, 2, 3, 0, 4, 0xFFFFFFFFu};
    const uint32_t p = kChoices[r() % 9];
    *valid = p >= 1 && p <= 3;
    return p;
  };
  // The result of a locked command: 2 exactly when an argument is out of
  // range, otherwise done or failed.
  auto expect = [](const char* name, bool valid, uint8_t r) {
    Check(valid ? IsDeviceResult(r) : r == RESULT_INVALID_ARGUMENT, name, r);
  };
  std::vector<Call> calls = {
      [](std::mt19937&) {
        uint16_t v = 0;
        const int32_t r = Get_dll_version(&v);
        Check(r == RESULT_OK && v == 50, "Get_dll_version", r);
      },
      [](std::mt19937&) {
        uint16_t status = 0;
        const uint8_t r = Get_device_status(&status);
        Check((r == RESULT_OK && status == 1) || (r == RESULT_FAILED && status == 255),
              "Get_device_status", r);
      },
      [](std::mt19937& rnd) {
        const int32_t r = rnd() % 2 ? Open_q7_device() : Open_q7bl_device();
        Check(r == 0 || r == 1, "Open_q7(bl)_device", r);
      },
      [](std::mt19937&) { Check(Close_q7_device() == 1, "Close_q7_device", 0); },
      [](std::mt19937&) { Check(Close_device() == RESULT_OK, "Close_device", 0); },
      [](std::mt19937& rnd) {
        uint16_t v = 0;
        const uint8_t r = rnd() % 2 ? Get_fw_version(&v) : Get_bl_version(&v);
        Check(IsDeviceResult(r), "Get_fw/bl_version", r);
      },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint32_t p = profile(rnd, &valid);
        expect("Set_polling_rate", valid, Set_polling_rate(p, rnd() % 2 ? 500 : -7));
      },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint32_t p = profile(rnd, &valid);
        const uint8_t time = static_cast<uint8_t>(rnd() % 20);
        expect("Set_button_response_time", valid && time % 2 == 0 && time <= 16,
               Set_button_response_time(p, time));
      },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint32_t p = profile(rnd, &valid);
        const uint32_t v = rnd() % 3;
        expect("Set_lod/angle", valid && v <= 1,
               rnd() % 2 ? Set_lod(p, v) : Set_angle_snapping(p, v));
      },
      [](std::mt19937& rnd) {
        const uint8_t r = rnd() % 2 ? Set_led_on() : Set_led_off();
        Check(IsDeviceResult(r), "Set_led", r);
      },
      [](std::mt19937&) { Check(Set_dpi_settings() == RESULT_FAILED, "Set_dpi_settings", 0); },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint32_t p = profile(rnd, &valid);
        switch (rnd() % 4) {
          case 0: expect("Reset_profile_default", valid, Reset_profile_default(p)); break;
          case 1: expect("Set_current_profile_id", valid, Set_current_profile_id(p)); break;
          case 2: expect("Add_profile", valid, Add_profile(p)); break;
          default: expect("Delete_profile", valid, Delete_profile(p)); break;
        }
      },
      [=](std::mt19937& rnd) {
        const uint32_t p = rnd() % 8;
        expect("Sync_profile", p >= 1 && p <= 6, Sync_profile(p));
      },
      [=](std::mt19937& rnd) {
        bool first_valid = false, second_valid = false;
        const uint32_t a = profile(rnd, &first_valid), b = profile(rnd, &second_valid);
        expect("Copy_profile_data", first_valid && second_valid, Copy_profile_data(a, b));
      },
      [](std::mt19937& rnd) {
        uint8_t out = 0;
        const uint8_t r =
            rnd() % 2 ? Get_current_profile_id(&out) : Get_number_of_profiles_in_mouse(&out);
        Check(IsDeviceResult(r), "Get_current_profile_id/number", r);
      },
      [](std::mt19937& rnd) {
        if (rnd() % 8 == 0) Check(IsDeviceResult(Reset_factory_default()), "Reset_factory", 0);
      },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint32_t p = profile(rnd, &valid);
        DpiStages stages = {};
        stages.stageCount = 6;
        stages.activeStage = 2;
        for (DpiStage& s : stages.stage) s = DpiStage{800, 800, 1, 2, 3, 0};
        expect("Set_performance_settings", valid, Set_performance_settings(p, 1000, 10, 0, stages));
      },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint32_t p = profile(rnd, &valid);
        LightingSettings l = {};
        l.effect = 1;
        l.effectOption = 1;
        expect(
            "Update_lighting", valid,
            rnd() % 2 ? Update_lighting_settings(p, &l) : Update_lighting_settings_dont_save(p, l));
      },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint32_t p = profile(rnd, &valid);
        auto data = std::make_unique<ProfileData>();
        std::memset(data.get(), 0, sizeof *data);
        for (uint32_t k = 0; k < 18; ++k) {
          data->buttons[k].buttonNumber = k + 1;
          data->buttons[k].actionType = 19;
          data->buttons[k].actionByte = 1;
        }
        ButtonSetting& macro = data->buttons[rnd() % 9];
        macro.actionType = 17;
        macro.eventCount = static_cast<uint16_t>(rnd() % 80);  // above 72 now and then
        // A macro longer than its event list is refused on the way out.
        const bool fits = macro.eventCount <= ORVIN_MAX_MACRO_EVENTS;
        auto paths = std::make_unique<ProfilePathArea>();
        switch (rnd() % 3) {
          case 0:
            expect("Write_profile_data", valid && fits, Write_profile_data(p, data.get()));
            break;
          case 1: expect("Read_profile_data", valid, Read_profile_data(p, data.get())); break;
          default:
            expect("Read_profile_data_path", valid,
                   Read_profile_data_path(p, data.get(), paths.get()));
        }
      },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint32_t p = profile(rnd, &valid);
        std::vector<ButtonSetting> buttons(18);
        for (uint32_t k = 0; k < 18; ++k) {
          std::memset(&buttons[k], 0, sizeof buttons[k]);
          buttons[k].buttonNumber = k + 1;
          buttons[k].actionType = static_cast<int32_t>(10 + rnd() % 14);
        }
        expect("Set_button_settings", valid,
               rnd() % 2 ? Set_all_button_settings(p, buttons.data())
                         : Set_button_settings(p, &buttons[rnd() % 18]));
      },
      [=](std::mt19937& rnd) {
        bool valid = false;
        const uint8_t target[] = {'r', 'u', 'n', '.', 'e', 'x', 'e'};
        LaunchSetting launch = {};
        launch.profileNumber = profile(rnd, &valid);
        launch.buttonNumber = static_cast<int32_t>(rnd() % 8);
        launch.target = target;
        launch.targetLength = rnd() % 4 ? sizeof target : 1025;
        valid = valid && launch.targetLength <= 1024;
        const bool button_valid = launch.buttonNumber >= 1 && launch.buttonNumber <= 6;
        const uint8_t r =
            rnd() % 2 ? Set_button_run_program(&launch) : Set_button_run_browser(&launch);
        if (valid && !button_valid) {
          // The button is checked once the mouse is open.
          Check(r == RESULT_INVALID_ARGUMENT || r == RESULT_FAILED, "Set_button_run_*", r);
        } else {
          expect("Set_button_run_*", valid, r);
        }
      },
      [](std::mt19937& rnd) {
        // An update now and then; a second one while one runs gets 20.
        if (rnd() % 16 != 0) return;
        Check(Firmware_update_progress(&OnProgress) == RESULT_OK, "Firmware_update_progress", 0);
        const bool too_big = rnd() % 4 == 0;
        std::vector<uint8_t> image(too_big ? 102401 : 1 + rnd() % 3000, 0x5A);
        const uint8_t r = Update_firmware(static_cast<uint32_t>(image.size()), image.data());
        Check(too_big ? r == RESULT_INVALID_ARGUMENT : r == RESULT_OK || r == RESULT_FAILED,
              "Update_firmware", r);
      },
      [](std::mt19937&) {
        Check(Device_change_message(&OnDeviceChange) == RESULT_OK, "Device_change_message", 0);
        const int32_t r = Start_device_listener();
        Check(r == RESULT_OK, "Start_device_listener", r);
      },
      [](std::mt19937&) {
        const int32_t r = Capture_cb_data(&OnCapture);
        Check(r == RESULT_CAPTURE_STARTED || r == RESULT_NO_DEVICE, "Capture_cb_data", r);
      },
  };
  return calls;
}

// One fault, injected into the mouse between commands.
void InjectFault(SimMouse& mouse, std::mt19937& rnd) {
  static const uint32_t kErrors[] = {
      device::hid_error::kNotReady,       device::hid_error::kCrc,
      device::hid_error::kWriteFault,     device::hid_error::kInvalidParameter,
      device::hid_error::kFunctionFailed, device::hid_error::kGenFailure,
      device::hid_error::kInvalidHandle,  device::hid_error::kDeviceNotConnected};
  const uint32_t error = kErrors[rnd() % 8];
  switch (rnd() % 12) {
    case 0: mouse.FailNextSets(1 + static_cast<int>(rnd() % 4), error); break;
    case 1: mouse.FailNextGets(1 + static_cast<int>(rnd() % 4), error); break;
    case 2: mouse.ScriptStatuses({3, 4, 1}); break;  // busy, then accepted
    case 3: mouse.ScriptStatuses({static_cast<uint8_t>(rnd() % 256)}); break;  // garbage
    case 4: mouse.ScriptGetFailures({0, error, 0}); break;
    case 5: mouse.ScribbleOnFailure(rnd() % 2 == 0); break;
    // (The mouse's own delayed arrivals only queue their notifications, as
    // a system does; a plug run from the virtual clock would hand them to
    // the listener inside another thread's pause, which no system does.)
    case 6:  // gone, and back a little later on the virtual clock
      mouse.SwitchMode(SimMouse::Mode::kApplication, 50 + rnd() % 300);
      break;
    case 7: mouse.Plug(SimMouse::Mode::kApplication); break;
    case 8: mouse.SwitchMode(SimMouse::Mode::kBootLoader, rnd() % 200); break;
    case 9: mouse.Unplug(); break;
    default: {
      std::vector<uint8_t> report(9, 0);
      report[0] = 3;
      report[1] = static_cast<uint8_t>(rnd() % 40);
      mouse.PushInputReport(report);
    }
  }
}

using SoakTest = SimTest;

TEST_F(SoakTest, RandomExportsUnderRandomFaultsGiveOnlyDocumentedResults) {
  const size_t transfers_wanted = EnvSize("ORVIN_SOAK_TRANSFERS", 10000);
  const uint32_t seed = static_cast<uint32_t>(EnvSize("ORVIN_SOAK_SEED", 13));
  SCOPED_TRACE("seed " + std::to_string(seed));
  Findings findings;
  g_findings = &findings;
  const std::vector<Call> calls = Calls();
  std::atomic<size_t> transfers{0};
  std::atomic<size_t> completed{0};
  std::atomic<bool> stop{false};

  // The watchdog: no completed call for this long is a hang.
  std::thread watchdog([&] {
    size_t last = completed.load();
    auto since = std::chrono::steady_clock::now();
    while (!stop.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const size_t now = completed.load();
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(60)) {
        std::fprintf(stderr, "soak: no call completed for 60 s after %zu calls (seed %u)\n", now,
                     seed);
        std::abort();
      }
    }
  });

  std::vector<std::thread> workers;
  for (uint32_t t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937 rnd(seed * 31 + t);
      while (!stop.load()) {
        calls[rnd() % calls.size()](rnd);
        ++completed;
      }
    });
  }
  // The faults, and the count of transfers (the log is emptied as it goes,
  // so a long run keeps little of it).
  std::thread faults([&] {
    std::mt19937 rnd(seed);
    while (transfers.load() < transfers_wanted) {
      InjectFault(mouse(), rnd);
      std::this_thread::sleep_for(std::chrono::microseconds(200 + rnd() % 800));
      transfers += mouse().Transfers().size();
      mouse().ClearLog();
    }
    stop.store(true);
  });
  faults.join();
  for (std::thread& w : workers) w.join();

  // Let a running update end (with the mouse back, it ends quickly).
  mouse().Plug(SimMouse::Mode::kApplication);
  for (int i = 0; i < 30000 && firmware::FirmwareUpdateRunning(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(firmware::FirmwareUpdateRunning());
  watchdog.join();

  EXPECT_EQ(findings.count(), 0) << findings.Text();
  // Everything taken is given back.
  Close_device();
  device::CloseEventCollectionHandle();
  EXPECT_EQ(platform().open_handles(), 0);
  std::printf("soak: %zu transfers, %zu calls, %zu commands done, updates: %zu done, %zu failed\n",
              transfers.load(), completed.load(), g_done.load(), g_updates_done.load(),
              g_updates_failed.load());
  g_findings = nullptr;
}

}  // namespace
}  // namespace orvin::test
