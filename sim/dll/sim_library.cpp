// SPDX-License-Identifier: MIT
// The simulated library: the library's exports over a simulated mouse,
// for host developers with no mouse at hand, plus the small control
// interface of orvin_sim.h.
//
// Loading installs a platform whose mouse is made on first use, so loading
// still opens nothing and starts no thread. At first use the mouse also
// follows the state file that ORVIN_SIM_STATE names, if any. The mouse and
// its platform live until the process ends: a detached library thread
// (listener, capture) may still hold them at exit.
#include "orvin_sim.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/platform.h"
#include "device/process_lock.h"
#include "device/protocol.h"
#include "device/transport.h"
#include "notify/change_stamp.h"
#include "sim/sim_mouse.h"
#include "sim/state_file.h"

namespace {

using orvin::sim::SimMouse;
using orvin::sim::SimPlatform;
using orvin::sim::StateFile;
namespace hid_error = orvin::device::hid_error;

// The simulated mouse records every transfer and sleep for the tests'
// assertions; a host may run for hours, so the records are dropped now
// and then.
class LongRunningSimPlatform : public SimPlatform {
 public:
  explicit LongRunningSimPlatform(SimMouse& mouse) : SimPlatform(mouse) {}

  bool ListInterfaces(std::vector<orvin::device::HidInterfaceInfo>* out) override {
    Trim();
    return SimPlatform::ListInterfaces(out);
  }
  void SleepMs(uint32_t ms) override {
    const double pace = pace_.load();
    if (pace > 0 && ms > 0) {
      std::this_thread::sleep_for(
          std::chrono::microseconds(static_cast<int64_t>(ms * pace * 1000)));
    }
    SimPlatform::SleepMs(ms);
    Trim();
  }
  void SetPace(double pace) { pace_.store(pace); }

 private:
  void Trim() {
    if (++calls_ % 512 != 0) return;
    mouse().ClearLog();
    ClearOpened();
  }
  std::atomic<uint32_t> calls_{0};
  std::atomic<double> pace_{0};  // real time per virtual millisecond
};

struct Simulation {
  Simulation() : platform(mouse), state(mouse) {
    mouse.Plug(SimMouse::Mode::kApplication);
    const char* path = std::getenv("ORVIN_SIM_STATE");
    if (path != nullptr && *path != '\0') {
      try {
        state.Use(path);
      } catch (...) {
        // A path the system cannot even represent: the mouse stays fresh.
      }
    }
  }
  SimMouse mouse;
  LongRunningSimPlatform platform;
  StateFile state;
};

Simulation& TheSimulation() {
  // Never destroyed: see the file comment.
  static Simulation* simulation = new Simulation();
  return *simulation;
}

// Forwards every call to the simulation, made on the first call.
class LazyPlatform : public orvin::device::Platform {
 public:
  bool ListInterfaces(std::vector<orvin::device::HidInterfaceInfo>* out) override {
    return Real().ListInterfaces(out);
  }
  std::unique_ptr<orvin::device::HidDevice> OpenExplained(
      const orvin::device::HidInterfaceInfo& info, orvin::device::OpenMode mode,
      orvin::device::OpenFailure* why) override {
    return Real().OpenExplained(info, mode, why);
  }
  bool StartDeviceNotifications(orvin::device::DeviceChangeSink sink) override {
    // Another process's changes to the same state file come as a notice,
    // watched once per process.
    const std::string path = TheSimulation().state.path();
    if (!path.empty()) {
      static std::once_flag watching;
      std::call_once(watching, [&] {
        orvin::notify::StartStampFileWatch(orvin::device::PlacesFor("file:" + path).stamp_file,
                                           sink);
      });
    }
    return Real().StartDeviceNotifications(std::move(sink));
  }
  void SleepMs(uint32_t ms) override { Real().SleepMs(ms); }
  // Every process that follows the same state file has the same mouse:
  // its commands are kept apart, and its changes announced, over that
  // file (device/process_lock.h). A mouse of this process alone shares
  // nothing.
  std::string SharedIdentity(const orvin::device::HidDevice&) override {
    const std::string path = TheSimulation().state.path();
    return path.empty() ? std::string() : "file:" + path;
  }

 private:
  static orvin::device::Platform& Real() { return TheSimulation().platform; }
};

LazyPlatform g_lazy_platform;

// Installs the simulated platform when the library is loaded; nothing
// else happens then.
[[maybe_unused]] const bool g_installed = [] {
  orvin::device::SetPlatform(&g_lazy_platform);
  return true;
}();

}  // namespace

ORVIN_API(int32_t) Sim_plug(int32_t mode) {
  try {
    if (mode == MODE_APPLICATION) {
      TheSimulation().mouse.Plug(SimMouse::Mode::kApplication);
    } else if (mode == MODE_BOOT_LOADER) {
      TheSimulation().mouse.Plug(SimMouse::Mode::kBootLoader);
    } else {
      return RESULT_INVALID_ARGUMENT;
    }
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}

ORVIN_API(int32_t) Sim_unplug(void) {
  try {
    TheSimulation().mouse.Unplug();
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}

ORVIN_API(int32_t) Sim_get_mode(void) {
  try {
    switch (TheSimulation().mouse.mode()) {
      case SimMouse::Mode::kApplication: return MODE_APPLICATION;
      case SimMouse::Mode::kBootLoader: return MODE_BOOT_LOADER;
      case SimMouse::Mode::kAbsent: break;
    }
  } catch (...) {
  }
  return MODE_NONE;
}

ORVIN_API(int32_t) Sim_inject_event(uint8_t code, uint8_t value) {
  namespace protocol = orvin::protocol;
  try {
    SimMouse& mouse = TheSimulation().mouse;
    if (mouse.mode() != SimMouse::Mode::kApplication) return RESULT_FAILED;
    std::vector<uint8_t> report(protocol::kEventReportSize, 0);
    report[0] = protocol::kEventReportIdInitial;
    report[protocol::kEventCodeOffset] = code;
    report[protocol::kEventValueOffset] = value;
    mouse.PushInputReport(std::move(report));
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}

ORVIN_API(uint64_t) Sim_virtual_time_ms(void) {
  try {
    return TheSimulation().mouse.clock().NowMs();
  } catch (...) {
    return 0;
  }
}

ORVIN_API(int32_t) Sim_set_pace(double pace) {
  try {
    if (!std::isfinite(pace) || pace < 0 || pace > 10) return RESULT_INVALID_ARGUMENT;
    TheSimulation().platform.SetPace(pace);
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}

namespace {

// Copies text into a host's buffer, cut to size and NUL-terminated;
// returns the text's whole length.
uint32_t CopyOut(const std::string& text, char* out, uint32_t size) {
  if (out != nullptr && size > 0) {
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return static_cast<uint32_t>(text.size());
}

// One change of the simulated mouse by a control: the state file it
// follows is locked and read again first and written after (the change
// applies to what other processes left there); RESULT_FAILED when the
// file could not be written, the mouse then as it was.
template <typename Function>
int32_t Change(Function change) {
  SimMouse& mouse = TheSimulation().mouse;
  bool kept = false;
  {
    SimMouse::ChangeScope scope(&mouse);
    change(mouse);
    mouse.NoteChange();
    kept = scope.Finish();
  }
  // Device changes made by the control (a reset that plugs the mouse in)
  // go out now that no lock of the mouse is held.
  mouse.DeliverUnlessInCommand();
  return kept ? RESULT_OK : RESULT_FAILED;
}

}  // namespace

ORVIN_API(int32_t) Sim_use_state_file(const char* path) {
  try {
    return TheSimulation().state.Use(path == nullptr ? std::string() : std::string(path))
               ? RESULT_OK
               : RESULT_FAILED;
  } catch (...) {
    return RESULT_FAILED;
  }
}

ORVIN_API(uint32_t) Sim_state_file(char* out, uint32_t size) {
  try {
    return CopyOut(TheSimulation().state.path(), out, size);
  } catch (...) {
    return CopyOut("", out, size);
  }
}

ORVIN_API(uint32_t) Sim_last_message(char* out, uint32_t size) {
  try {
    return CopyOut(TheSimulation().state.message(), out, size);
  } catch (...) {
    return CopyOut("", out, size);
  }
}

ORVIN_API(int32_t) Sim_reset(void) {
  try {
    return Change([](SimMouse& mouse) { orvin::sim::ResetToFactoryFresh(mouse); });
  } catch (...) {
    return RESULT_FAILED;
  }
}

ORVIN_API(int32_t) Sim_refuse_commands(int32_t count) {
  if (count < 0) return RESULT_INVALID_ARGUMENT;
  try {
    return Change([count](SimMouse& mouse) { mouse.RefuseNextCommands(count); });
  } catch (...) {
    return RESULT_FAILED;
  }
}

ORVIN_API(int32_t) Sim_set_unresponsive(int32_t on) {
  if (on != 0 && on != 1) return RESULT_INVALID_ARGUMENT;
  try {
    return Change([on](SimMouse& mouse) { mouse.SetUnresponsive(on == 1); });
  } catch (...) {
    return RESULT_FAILED;
  }
}

ORVIN_API(int32_t) Sim_fail_transfers(int32_t count, int32_t kind) {
  if (count < 0 || (kind != SIM_FAIL_RETRYABLE && kind != SIM_FAIL_FINAL)) {
    return RESULT_INVALID_ARGUMENT;
  }
  try {
    return Change([count, kind](SimMouse& mouse) {
      mouse.FailNextSets(
          count, kind == SIM_FAIL_RETRYABLE ? hid_error::kNotReady : hid_error::kGenFailure);
    });
  } catch (...) {
    return RESULT_FAILED;
  }
}

ORVIN_API(int32_t)
Sim_pending_faults(int32_t* refusals, int32_t* unresponsive, int32_t* failures,
                   int32_t* failure_kind) {
  try {
    const SimMouse::Faults f = TheSimulation().mouse.faults();
    if (refusals != nullptr) *refusals = f.refuse;
    if (unresponsive != nullptr) *unresponsive = f.unresponsive ? 1 : 0;
    if (failures != nullptr) *failures = f.fail_sets;
    if (failure_kind != nullptr) {
      *failure_kind = f.fail_sets == 0                                    ? 0
                      : orvin::device::IsRetryableError(f.fail_set_error) ? SIM_FAIL_RETRYABLE
                                                                          : SIM_FAIL_FINAL;
    }
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}
