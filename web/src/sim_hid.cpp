// SPDX-License-Identifier: MIT
// The simulated mouse inside the page (?simulate): the same simulated
// mouse as the native library's tests, behind web/js/sim_device.js, a
// stand-in for the browser's HID device objects. The library reaches it
// exactly as it reaches a real mouse: its WebHID backend asks the page,
// the page calls the stand-in, the stand-in calls these functions on the
// page's thread.
//
// The library's pauses run the mouse's virtual clock, as in the native
// simulated library, so a scheduled change (the boot loader that appears
// after the restart) happens when the library has waited for it. A pace
// above 0 also lets real time pass (that percentage of each pause), so a
// person sees a firmware update's progress move.
#include <emscripten.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device/protocol.h"
#include "orvin_dll.h"
#include "platform/web/platform_web.h"
#include "sim/sim_mouse.h"
#include "sim/state_file.h"
#include "web/src/wire_log.h"

namespace {

using orvin::sim::SimMouse;
namespace protocol = orvin::protocol;

std::atomic<int32_t> g_pace_percent{0};
std::atomic<uint64_t> g_log_since_ms{0};
// Device changes told to the stand-in, and those it has passed on.
std::atomic<int32_t> g_changes_posted{0};
std::atomic<int32_t> g_changes_forwarded{0};
// Longest real time a pause waits for the page and the listener.
constexpr auto kSettleLimit = std::chrono::milliseconds(500);

SimMouse& TheMouse() {
  // Never destroyed: library threads may still pause on its clock.
  static SimMouse* mouse = new SimMouse();
  return *mouse;
}

// In the native simulated library a device change is handled on the
// thread that paused, before the pause ends. Here it travels through the
// page to the listener's thread, so the pause waits (within a limit) for
// the page to pass it on and the listener to handle it: the library then
// sees the same order of events as natively.
void Settle() {
  const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
  while ((g_changes_forwarded.load() < g_changes_posted.load() ||
          !orvin::device::web::DeviceChangesSettled()) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The mouse logs every transfer and pause; a page may stay open for
// hours (a capture pauses 12 times a second), so a log grown past any
// test's length is dropped now and then.
constexpr uint32_t kLogCheckEvery = 4096;
constexpr size_t kLogLimit = 50000;
std::atomic<uint32_t> g_sleeps{0};

void VirtualSleep(uint32_t ms, bool settle) {
  SimMouse& mouse = TheMouse();
  if (g_sleeps.fetch_add(1) % kLogCheckEvery == kLogCheckEvery - 1 &&
      (mouse.Sleeps().size() > kLogLimit || mouse.Transfers().size() > kLogLimit)) {
    mouse.ClearLog();
  }
  mouse.clock().Sleep(ms);
  mouse.TryDeliverDeviceChanges();
  if (settle) Settle();
  const int32_t pace = g_pace_percent.load();
  if (pace > 0 && ms > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t{ms} * pace * 10));
  }
}

// The listed interface with this interface number and collection (1..),
// in the mouse's current mode; false when the mouse has none.
bool FindInterface(int32_t interface_number, int32_t collection,
                   orvin::device::HidInterfaceInfo* out) {
  SimMouse& mouse = TheMouse();
  int32_t seen = 0;
  int32_t last_interface = -1;
  for (const orvin::device::HidInterfaceInfo& info : mouse.Interfaces()) {
    if (info.interface_number != last_interface) {
      last_interface = info.interface_number;
      seen = 0;
    }
    ++seen;
    if (info.interface_number == interface_number && seen == collection) {
      *out = info;
      return true;
    }
  }
  return false;
}

int32_t Transfer(bool set, int32_t interface_number, int32_t collection, uint8_t* buf,
                 int32_t len) {
  orvin::device::HidInterfaceInfo info;
  if (!FindInterface(interface_number, collection, &info) || len <= 0) {
    return static_cast<int32_t>(orvin::device::hid_error::kDeviceNotConnected);
  }
  SimMouse& mouse = TheMouse();
  const orvin::device::HidResult r = set ? mouse.SetFeature(info, buf, static_cast<size_t>(len))
                                         : mouse.GetFeature(info, buf, static_cast<size_t>(len));
  return r.ok ? 0 : static_cast<int32_t>(r.error);
}

}  // namespace

// Makes the simulated mouse (plugged in, application mode), runs the
// library's pauses on its clock, and tells the stand-in of every change.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_enable(int32_t pace_percent) {
  try {
    g_pace_percent.store(pace_percent);
    SimMouse& mouse = TheMouse();
    mouse.SetDeviceChangeSink([](const orvin::device::DeviceChangeEvent&) {
      const int32_t n = g_changes_posted.fetch_add(1) + 1;
      MAIN_THREAD_ASYNC_EM_ASM({ Module["orvinSimChanged"]($0); }, n);
    });
    orvin::device::web::SetSleeper(&VirtualSleep);
    if (mouse.mode() == SimMouse::Mode::kAbsent) mouse.Plug(SimMouse::Mode::kApplication);
    return 1;
  } catch (...) {
    return 0;
  }
}

// The mouse's collections: per entry interface number, collection (1..),
// usage page, usage, vendor ID, product ID (six i32). Returns the count.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_collections(int32_t* out, int32_t capacity) {
  try {
    int32_t n = 0, seen = 0, last_interface = -1;
    for (const orvin::device::HidInterfaceInfo& info : TheMouse().Interfaces()) {
      if (info.interface_number != last_interface) {
        last_interface = info.interface_number;
        seen = 0;
      }
      ++seen;
      if (n >= capacity) break;
      int32_t* e = out + 6 * n++;
      e[0] = info.interface_number;
      e[1] = seen;
      e[2] = info.usage_page;
      e[3] = info.usage;
      e[4] = info.vendor_id;
      e[5] = info.product_id;
    }
    return n;
  } catch (...) {
    return 0;
  }
}

// The stand-in has passed on every change up to number n.
extern "C" EMSCRIPTEN_KEEPALIVE void orvin_sim_changes_forwarded(int32_t n) {
  if (n > g_changes_forwarded.load()) g_changes_forwarded.store(n);
}

// Changes on every plug, unplug and mode switch.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_generation() {
  return static_cast<int32_t>(TheMouse().generation());
}

// A feature report to or from one collection; 0, or the failed call's
// error code.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_set_feature(int32_t interface_number,
                                                              int32_t collection, uint8_t* buf,
                                                              int32_t len) {
  try {
    return Transfer(true, interface_number, collection, buf, len);
  } catch (...) {
    return static_cast<int32_t>(orvin::device::hid_error::kGenFailure);
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_get_feature(int32_t interface_number,
                                                              int32_t collection, uint8_t* buf,
                                                              int32_t len) {
  try {
    return Transfer(false, interface_number, collection, buf, len);
  } catch (...) {
    return static_cast<int32_t>(orvin::device::hid_error::kGenFailure);
  }
}

// The next queued input report (bytes), or 0 when none waits.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_take_input(uint8_t* buf, int32_t len) {
  try {
    return TheMouse().ReadInputReport(buf, static_cast<size_t>(len), 0);
  } catch (...) {
    return 0;
  }
}

// MODE_APPLICATION or MODE_BOOT_LOADER plugs in (again), MODE_NONE unplugs.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_plug(int32_t mode) {
  try {
    SimMouse& mouse = TheMouse();
    if (mode == MODE_APPLICATION) {
      mouse.Plug(SimMouse::Mode::kApplication);
    } else if (mode == MODE_BOOT_LOADER) {
      mouse.Plug(SimMouse::Mode::kBootLoader);
    } else if (mode == MODE_NONE) {
      mouse.Unplug();
    } else {
      return RESULT_INVALID_ARGUMENT;
    }
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_mode() {
  switch (TheMouse().mode()) {
    case SimMouse::Mode::kApplication: return MODE_APPLICATION;
    case SimMouse::Mode::kBootLoader: return MODE_BOOT_LOADER;
    case SimMouse::Mode::kAbsent: break;
  }
  return MODE_NONE;
}

// Queues one event report (a button press the capture passes on).
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_inject(int32_t code, int32_t value) {
  try {
    SimMouse& mouse = TheMouse();
    if (mouse.mode() != SimMouse::Mode::kApplication) return RESULT_FAILED;
    std::vector<uint8_t> report(protocol::kEventReportSize, 0);
    report[0] = protocol::kEventReportIdInitial;
    report[protocol::kEventCodeOffset] = static_cast<uint8_t>(code);
    report[protocol::kEventValueOffset] = static_cast<uint8_t>(value);
    mouse.PushInputReport(std::move(report));
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE double orvin_sim_time_ms() {
  return static_cast<double>(TheMouse().clock().NowMs());
}

// The wire log since the last clear, as a string the caller frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* orvin_sim_wire_log() {
  try {
    const std::string log = orvin::web::FormatWireLog(TheMouse(), g_log_since_ms.load());
    char* out = static_cast<char*>(std::malloc(log.size() + 1));
    if (out != nullptr) std::memcpy(out, log.c_str(), log.size() + 1);
    return out;
  } catch (...) {
    return nullptr;
  }
}

// Starts the wire log afresh; its times count from now.
extern "C" EMSCRIPTEN_KEEPALIVE void orvin_sim_clear_log() {
  SimMouse& mouse = TheMouse();
  mouse.ClearLog();
  g_log_since_ms.store(mouse.clock().NowMs());
}

// The mouse's whole state as the text of the native state file, a string
// the caller frees; the page keeps it in the browser's storage.
extern "C" EMSCRIPTEN_KEEPALIVE char* orvin_sim_state() {
  try {
    const std::string text = orvin::sim::SerializeState(TheMouse());
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  } catch (...) {
    return nullptr;
  }
}

// Replaces the mouse's state with a kept one. Returns 1 loaded, 0 when
// the text is damaged or newer (the mouse is then left as it was).
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_sim_load_state(const char* text) {
  try {
    std::string why;
    return orvin::sim::DeserializeState(TheMouse(), text, &why) == orvin::sim::LoadResult::kLoaded
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}
