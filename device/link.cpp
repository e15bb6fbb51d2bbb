// SPDX-License-Identifier: MIT
#include "device/link.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "device/protocol.h"
#include "orvin_diag.h"

namespace orvin::device {
namespace {

// The handle lock: guards the configuration handle and the open flag. Held
// for one transfer or one search/close at a time, never across a pause.
std::mutex g_handle_mutex;
// Raw pointers on purpose: unloading the library leaves the link alone
// (the host closes it with Close_device), so no static destructor runs.
HidDevice* g_config_handle = nullptr;  // guarded by g_handle_mutex
bool g_open_flag = false;              // guarded by g_handle_mutex
HidDevice* g_event_handle = nullptr;   // guarded by g_handle_mutex
// Written by each configuration search, read by anyone without a lock.
std::atomic<int32_t> g_search_reason{ORVIN_SEARCH_NOT_YET};

void DropConfigHandleLocked() {
  delete g_config_handle;
  g_config_handle = nullptr;
  g_open_flag = false;
}

// Walks the present HID interfaces in the system's order and returns the
// first one of the mouse (vendor, product_id) whose top-level collection is
// usage_page/usage, opened in mode. Every other opened interface is closed.
// *reason says why nothing was found (an ORVIN_SEARCH_ code). Only a failed
// open of an entry that the listing already names as the sought interface
// counts: an unnamed entry that cannot be opened may be anything.
std::unique_ptr<HidDevice> FindInterface(uint16_t product_id, uint16_t usage_page, uint16_t usage,
                                         OpenMode mode, int32_t* reason) {
  Platform& platform = CurrentPlatform();
  std::vector<HidInterfaceInfo> interfaces;
  if (!platform.ListInterfaces(&interfaces)) {
    *reason = ORVIN_SEARCH_NO_HIDAPI;
    return nullptr;
  }
  bool denied = false, failed = false;
  for (const HidInterfaceInfo& info : interfaces) {
    // A listing that already names another device spares opening it.
    if (info.vendor_id != 0 &&
        (info.vendor_id != protocol::kVendorId || info.product_id != product_id)) {
      continue;
    }
    OpenFailure why = OpenFailure::kNone;
    std::unique_ptr<HidDevice> dev = platform.OpenExplained(info, mode, &why);
    if (!dev) {
      const bool sought =
          info.vendor_id != 0 &&
          (info.usage_page == 0 || (info.usage_page == usage_page && info.usage == usage));
      if (sought && why == OpenFailure::kNoPermission) denied = true;
      if (sought && why != OpenFailure::kNoPermission) failed = true;
      continue;
    }
    uint16_t vid = 0, pid = 0;
    if (!dev->GetAttributes(&vid, &pid)) continue;
    if (vid != protocol::kVendorId || pid != product_id) continue;
    uint16_t page = 0, use = 0;
    if (!dev->GetCaps(&page, &use)) continue;
    if (page == usage_page && use == usage) {
      *reason = ORVIN_SEARCH_FOUND;
      return dev;
    }
  }
  *reason = denied   ? ORVIN_SEARCH_NO_PERMISSION
            : failed ? ORVIN_SEARCH_OPEN_FAILED
                     : ORVIN_SEARCH_NO_DEVICE;
  return nullptr;
}

// Each transfer's outcome on the handle; the handle lock is held. A device
// that is gone never answers again on this handle.
HidResult CloseIfGoneLocked(HidResult r) {
  if (!r.ok && r.error == hid_error::kDeviceNotConnected) DropConfigHandleLocked();
  return r;
}

}  // namespace

bool OpenConfigInterface(uint16_t product_id) {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  // Every search starts from the closed state; a handle still held is
  // closed rather than dropped.
  DropConfigHandleLocked();
  int32_t reason = ORVIN_SEARCH_NO_DEVICE;
  std::unique_ptr<HidDevice> dev =
      FindInterface(product_id, protocol::kConfigUsagePage, protocol::kConfigUsage,
                    OpenMode::kSynchronous, &reason);
  g_search_reason.store(reason);
  if (!dev) return false;
  g_config_handle = dev.release();
  g_open_flag = true;
  return true;
}

int32_t LastSearchReason() { return g_search_reason.load(); }

bool LinkIsOpen() {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  return g_open_flag && g_config_handle != nullptr;
}

bool EnsureDeviceOpen() {
  if (LinkIsOpen()) return true;
  return OpenConfigInterface(protocol::kProductApplication);
}

void CloseConfigLink() {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  DropConfigHandleLocked();
}

HidResult ConfigSetFeature(uint8_t* buf, size_t len) {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  if (g_config_handle == nullptr) return HidResult{false, hid_error::kInvalidHandle};
  return CloseIfGoneLocked(g_config_handle->SetFeature(buf, len));
}

HidResult ConfigGetFeature(uint8_t* buf, size_t len) {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  if (g_config_handle == nullptr) return HidResult{false, hid_error::kInvalidHandle};
  return CloseIfGoneLocked(g_config_handle->GetFeature(buf, len));
}

bool OpenEventCollectionHandle() {
  int32_t reason = ORVIN_SEARCH_NO_DEVICE;  // the event search leaves the reason alone
  std::unique_ptr<HidDevice> dev =
      FindInterface(protocol::kProductApplication, protocol::kEventUsagePage, protocol::kEventUsage,
                    OpenMode::kOverlapped, &reason);
  if (!dev) return false;
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  delete g_event_handle;
  g_event_handle = dev.release();
  return true;
}

void ReleaseEventCollectionHandleForTests() {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  delete g_event_handle;
  g_event_handle = nullptr;
}

}  // namespace orvin::device
