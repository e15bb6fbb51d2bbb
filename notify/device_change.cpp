// SPDX-License-Identifier: MIT
#include "notify/device_change.h"

#include <string_view>

#include "core/arrival_notice.h"
#include "core/state.h"
#include "device/lifetime.h"
#include "device/protocol.h"
#include "device/thread_annotations.h"
#include "orvin_dll.h"

namespace orvin::notify {
namespace {

using Kind = device::DeviceChangeEvent::Kind;

// The production platform's listener runs once per process: a second
// Start_device_listener would otherwise report every change (and close
// the link on every removal) once more. A substituted platform (tests,
// --simulate) keeps one sink and replaces it, so it is started every time.
Mutex g_listener_mutex;
bool g_production_listener_started ORVIN_GUARDED_BY(g_listener_mutex) = false;

void Report(uint8_t code) {
  uint8_t byte = code;  // the callback may only read it during the call
  if (DeviceChangeCallback callback = core::g_device_change_callback.load()) callback(&byte);
}

}  // namespace

PathFacts ReadPathFacts(const std::string& path) {
  // The path ends at its first terminator, as a notification's does.
  const std::string_view p(path.c_str());
  auto has = [&p](const char* text) { return p.find(text) != std::string_view::npos; };
  PathFacts facts;
  facts.vendor = has(protocol::kPathVendor);
  facts.application = has(protocol::kPathApplication);
  facts.interface0 = has(protocol::kPathInterface0);
  facts.boot_loader = has(protocol::kPathBootLoader);
  return facts;
}

DeviceChangeDecision DecideDeviceChange(Kind kind, bool is_device_interface,
                                        const std::string& path) {
  if (kind == Kind::kChangedElsewhere) return {DEVICE_CHANGED, false};
  if (!is_device_interface || path.c_str()[0] == '\0') return {};
  const PathFacts f = ReadPathFacts(path);
  switch (kind) {
    case Kind::kArrival:
      if (!f.vendor) return {};
      if (f.application && f.interface0) return {DEVICE_ARRIVED, false};
      if (f.boot_loader) return {DEVICE_ARRIVED_BOOT_LOADER, false};
      return {};
    case Kind::kRemoveComplete:
      if ((f.vendor && f.application && f.interface0) || f.boot_loader) {
        return {DEVICE_REMOVED, true};
      }
      return {};
    case Kind::kChangedElsewhere:
    case Kind::kOther: break;
  }
  return {};
}

int HandleDeviceChange(Kind kind, bool is_device_interface, const std::string& path) {
  const DeviceChangeDecision decision = DecideDeviceChange(kind, is_device_interface, path);
  if (decision.code != 0) Report(decision.code);
  // A wait for the mouse's return hears of it here (the firmware update's).
  if (decision.code != 0) core::Arrivals().Note(decision.code);
  if (decision.close_link) Close_device();
  return 0;
}

void HandleDeviceChangeEvent(const device::DeviceChangeEvent& event) {
  HandleDeviceChange(event.kind, event.device_interface, event.path);
}

}  // namespace orvin::notify

ORVIN_API(int32_t) Device_change_message(DeviceChangeCallback callback) {
  if (callback == nullptr) return RESULT_FAILED;
  orvin::core::g_device_change_callback.store(callback);
  return RESULT_OK;
}

ORVIN_API(int32_t) Start_device_listener(void) {
  using namespace orvin::notify;
  try {
    orvin::device::Platform& platform = orvin::device::CurrentPlatform();
    const bool production = &platform == &orvin::device::ProductionPlatform();
    orvin::MutexLock lock(g_listener_mutex);
    if (production && g_production_listener_started) return RESULT_OK;
    // The listener's thread runs until the process ends: its code must
    // outlast a host's unload of the library. (If the system refuses, the
    // listener still starts, as it always did.)
    if (production) orvin::device::KeepLibraryLoaded();
    // The sink holds the token: the listener runs while the platform keeps it.
    auto token = orvin::core::Arrivals().ListenerToken(&platform);
    if (!platform.StartDeviceNotifications(
            [token](const orvin::device::DeviceChangeEvent& e) { HandleDeviceChangeEvent(e); })) {
      return RESULT_FAILED;
    }
    if (production) g_production_listener_started = true;
    return RESULT_OK;
  } catch (...) {
    return RESULT_FAILED;
  }
}
