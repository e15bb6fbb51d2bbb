// SPDX-License-Identifier: MIT
#include "device/link.h"

#include <atomic>
#include <memory>
#include <vector>

#include "device/log.h"
#include "device/protocol.h"
#include "device/thread_annotations.h"
#include "device/trace.h"
#include "orvin_diag.h"

namespace orvin::device {
namespace {

// The handle lock: guards the configuration handle and the open flag. Held
// for one transfer, one close or the start and end of a search, never
// across a pause or a search's walk over the interfaces.
Mutex g_handle_mutex;
// Raw pointers on purpose: unloading the library leaves the link alone
// (the host closes it with Close_device), so no static destructor runs.
HidDevice* g_config_handle ORVIN_GUARDED_BY(g_handle_mutex) = nullptr;
bool g_open_flag ORVIN_GUARDED_BY(g_handle_mutex) = false;
HidDevice* g_event_handle ORVIN_GUARDED_BY(g_handle_mutex) = nullptr;
// Closes of the link so far: a search that a close overtook keeps nothing.
uint64_t g_closes ORVIN_GUARDED_BY(g_handle_mutex) = 0;
// Written by each configuration search, read by anyone without a lock.
std::atomic<int32_t> g_search_reason{ORVIN_SEARCH_NOT_YET};

void DropConfigHandleLocked() ORVIN_REQUIRES(g_handle_mutex) {
  delete g_config_handle;
  g_config_handle = nullptr;
  g_open_flag = false;
}

// Each transfer's outcome on the handle; the handle lock is held. A device
// that is gone never answers again on this handle.
HidResult CloseIfGoneLocked(HidResult r) ORVIN_REQUIRES(g_handle_mutex) {
  if (!r.ok && r.error == hid_error::kDeviceNotConnected) DropConfigHandleLocked();
  return r;
}

}  // namespace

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
    // So does a listing that names another collection of the mouse: under
    // hidraw every collection of a USB interface is the same node, and one
    // open of it per search is enough (a firmware update opens the mouse
    // once per mode). What the listing names is still checked on the
    // opened interface below.
    if (info.usage_page != 0 && (info.usage_page != usage_page || info.usage != usage)) continue;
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

std::unique_ptr<HidDevice> OpenEventCollection() {
  int32_t reason = ORVIN_SEARCH_NO_DEVICE;  // the event search leaves the reason alone
  return FindInterface(protocol::kProductApplication, protocol::kEventUsagePage,
                       protocol::kEventUsage, OpenMode::kOverlapped, &reason);
}

static const char* SearchReasonText(int32_t reason) {
  switch (reason) {
    case ORVIN_SEARCH_FOUND: return "opened";
    case ORVIN_SEARCH_NO_HIDAPI: return "no HID layer";
    case ORVIN_SEARCH_NO_DEVICE: return "no node of the mouse";
    case ORVIN_SEARCH_NO_PERMISSION: return "no permission to open its node";
    case ORVIN_SEARCH_OPEN_FAILED: return "its node could not be opened";
    default: return "not searched";
  }
}

static bool SearchAndOpen(uint16_t product_id) {
  uint64_t closes_before = 0;
  {
    // Every search starts from the closed state; a handle still held is
    // closed rather than dropped.
    MutexLock lock(g_handle_mutex);
    DropConfigHandleLocked();
    closes_before = g_closes;
  }
  // The walk opens and asks every interface of the mouse; transfers on
  // other threads are not held up meanwhile, as the handle lock is not
  // held across it.
  int32_t reason = ORVIN_SEARCH_NO_DEVICE;
  std::unique_ptr<HidDevice> dev =
      FindInterface(product_id, protocol::kConfigUsagePage, protocol::kConfigUsage,
                    OpenMode::kSynchronous, &reason);
  g_search_reason.store(reason);
  if (!dev) return false;
  MutexLock lock(g_handle_mutex);
  // A close that ran during the walk wins: the link stays closed, and the
  // interface found is closed again outside the lock.
  if (g_closes != closes_before) {
    lock.Unlock();
    dev.reset();
    return false;
  }
  // A concurrent search that finished first loses its handle to this one.
  DropConfigHandleLocked();
  g_config_handle = dev.release();
  g_open_flag = true;
  return true;
}

bool OpenConfigInterface(uint16_t product_id) {
  ORVIN_LOG(ORVIN_LOG_INFO, "search for the configuration interface of %04X:%04X",
            protocol::kVendorId, product_id);
  const bool opened = SearchAndOpen(product_id);
  ORVIN_LOG(ORVIN_LOG_INFO, "search for %04X:%04X: %s", protocol::kVendorId, product_id,
            opened ? "opened" : SearchReasonText(g_search_reason.load()));
  return opened;
}

int32_t LastSearchReason() { return g_search_reason.load(); }

bool LinkIsOpen() {
  MutexLock lock(g_handle_mutex);
  return g_open_flag && g_config_handle != nullptr;
}

bool EnsureDeviceOpen() {
  if (LinkIsOpen()) return true;
  return OpenConfigInterface(protocol::kProductApplication);
}

void CloseConfigLink() {
  bool was_open = false;
  {
    MutexLock lock(g_handle_mutex);
    ++g_closes;
    was_open = g_config_handle != nullptr;
    DropConfigHandleLocked();
  }
  if (was_open) ORVIN_LOG(ORVIN_LOG_INFO, "configuration link closed");
}

// The trace of each transfer is handed out after the handle lock is released.
HidResult ConfigSetFeature(uint8_t* buf, size_t len) {
  HidResult r{false, hid_error::kInvalidHandle};
  {
    MutexLock lock(g_handle_mutex);
    if (g_config_handle != nullptr) r = CloseIfGoneLocked(g_config_handle->SetFeature(buf, len));
  }
  TraceWritten(buf, len, r);
  return r;
}

HidResult ConfigGetFeature(uint8_t* buf, size_t len) {
  HidResult r{false, hid_error::kInvalidHandle};
  {
    MutexLock lock(g_handle_mutex);
    if (g_config_handle != nullptr) r = CloseIfGoneLocked(g_config_handle->GetFeature(buf, len));
  }
  TraceRead(buf, len, r);
  return r;
}

bool OpenEventCollectionHandle() {
  std::unique_ptr<HidDevice> dev = OpenEventCollection();
  if (!dev) return false;
  MutexLock lock(g_handle_mutex);
  delete g_event_handle;
  g_event_handle = dev.release();
  return true;
}

void ReleaseEventCollectionHandleForTests() {
  MutexLock lock(g_handle_mutex);
  delete g_event_handle;
  g_event_handle = nullptr;
}

}  // namespace orvin::device
