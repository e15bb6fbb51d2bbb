// SPDX-License-Identifier: MIT
#include "device/link.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "device/log.h"
#include "device/process_lock.h"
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
// Raw pointers on purpose: no static destructor of their own runs while
// another thread may still use them; what the host left open is closed at
// unload by HandlesLeftAtUnload below.
HidDevice* g_config_handle ORVIN_GUARDED_BY(g_handle_mutex) = nullptr;
bool g_open_flag ORVIN_GUARDED_BY(g_handle_mutex) = false;
// Whether each handle came from the production backend: only those are
// closed at unload (a test's simulated mouse may be gone by then).
bool g_config_production ORVIN_GUARDED_BY(g_handle_mutex) = false;
HidDevice* g_event_handle ORVIN_GUARDED_BY(g_handle_mutex) = nullptr;
bool g_event_production ORVIN_GUARDED_BY(g_handle_mutex) = false;
// Closes of the link so far: a search that a close overtook keeps nothing.
uint64_t g_closes ORVIN_GUARDED_BY(g_handle_mutex) = 0;
// The handle's shared lock (process_lock.h), made with it and dropped
// with it, so that a node that goes takes its lock along; and the count
// of handles kept so far, which tells a lock's holder whether the lock it
// took is still the link's.
ProcessLock* g_config_lock ORVIN_GUARDED_BY(g_handle_mutex) = nullptr;
uint64_t g_handles_kept ORVIN_GUARDED_BY(g_handle_mutex) = 0;
// A report that changes the mouse was written since the last change
// stamp was handed out.
bool g_change_pending ORVIN_GUARDED_BY(g_handle_mutex) = false;
// Written by each configuration search, read by anyone without a lock.
std::atomic<int32_t> g_search_reason{ORVIN_SEARCH_NOT_YET};

void DropConfigHandleLocked() ORVIN_REQUIRES(g_handle_mutex) {
  delete g_config_lock;
  g_config_lock = nullptr;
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

bool FromProductionPlatform() { return &CurrentPlatform() == &ProductionPlatform(); }

// A host that unloads the library without Close_device (or after
// Open_q7Compliant_device alone) leaves handles open that nothing can reach
// any more: each is a descriptor and a device of the HID layer, and a host
// that reloads the library would run out of them. They are closed when
// the library's static objects are destroyed, at unload or at the
// process's exit. Only when the handle lock is free: at exit another
// thread may be inside a transfer (or, on Windows, may have been ended
// while holding it), and a handle is better left to the system than waited
// for there.
class HandlesLeftAtUnload {
 public:
  HandlesLeftAtUnload() = default;
  HandlesLeftAtUnload(const HandlesLeftAtUnload&) = delete;
  HandlesLeftAtUnload& operator=(const HandlesLeftAtUnload&) = delete;
  ~HandlesLeftAtUnload() ORVIN_NO_THREAD_SAFETY_ANALYSIS {
    if (!g_handle_mutex.try_lock()) return;
    if (g_event_production) {
      delete g_event_handle;
      g_event_handle = nullptr;
    }
    if (g_config_production) DropConfigHandleLocked();
    g_handle_mutex.unlock();
  }
};
HandlesLeftAtUnload g_handles_left_at_unload;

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
  // A device that shares nothing gets no lock: nothing to keep apart.
  const std::string identity = CurrentPlatform().SharedIdentity(*dev);
  std::unique_ptr<ProcessLock> shared_lock;
  if (!identity.empty()) shared_lock = std::make_unique<ProcessLock>(PlacesFor(identity));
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
  g_config_production = FromProductionPlatform();
  g_config_lock = shared_lock.release();
  ++g_handles_kept;
  g_open_flag = true;
  return true;
}

bool OpenConfigInterface(uint16_t product_id) {
  ORVIN_LOG(ORVIN_LOG_INFO, "search for the configuration interface of %04X:%04X",
            protocol::kVendorId, product_id);
  const bool opened = SearchAndOpen(product_id);
  ORVIN_LOG(ORVIN_LOG_INFO, "search for %04X:%04X: %s", protocol::kVendorId, product_id,
            opened ? "opened" : orvin_search_reason_text(g_search_reason.load()));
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
    if (r.ok && protocol::ChangesTheMouse(buf, len)) g_change_pending = true;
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

LinkLock TryLockConfigLink() {
  MutexLock lock(g_handle_mutex);
  if (g_config_handle == nullptr || g_config_lock == nullptr) return LinkLock{};
  LinkLock taken;
  taken.shared = true;
  taken.handle = g_handles_kept;
  const LockTry result = g_config_lock->TryLock();
  taken.busy = result != LockTry::kTaken;
  taken.here = result == LockTry::kBusyHere;
  return taken;
}

std::string UnlockConfigLink(const LinkLock& taken) {
  MutexLock lock(g_handle_mutex);
  if (!taken.shared || taken.busy) return std::string();
  // A lock whose handle has gone was dropped with it.
  if (g_config_lock == nullptr || g_handles_kept != taken.handle) return std::string();
  g_config_lock->Unlock();
  if (!g_change_pending) return std::string();
  g_change_pending = false;
  return g_config_lock->places().stamp_file;
}

int32_t ConfigLinkLockHolder() {
  std::unique_ptr<ProcessLock> probe;
  {
    MutexLock lock(g_handle_mutex);
    if (g_config_lock == nullptr) return 0;
    probe = std::make_unique<ProcessLock>(g_config_lock->places());
  }
  return probe->HolderPid();
}

void NoteMouseBusy(bool busy) {
  if (busy) {
    g_search_reason.store(ORVIN_SEARCH_BUSY);
    return;
  }
  int32_t expected = ORVIN_SEARCH_BUSY;
  g_search_reason.compare_exchange_strong(expected, ORVIN_SEARCH_FOUND);
}

bool OpenEventCollectionHandle() {
  std::unique_ptr<HidDevice> dev = OpenEventCollection();
  if (!dev) return false;
  const bool production = FromProductionPlatform();
  HidDevice* previous = nullptr;
  {
    MutexLock lock(g_handle_mutex);
    previous = g_event_handle;
    g_event_handle = dev.release();
    g_event_production = production;
  }
  delete previous;
  return true;
}

void CloseEventCollectionHandle() {
  HidDevice* held = nullptr;
  {
    MutexLock lock(g_handle_mutex);
    held = std::exchange(g_event_handle, nullptr);
    g_event_production = false;
  }
  // Nothing transfers on this handle: it is closed outside the lock.
  delete held;
}

}  // namespace orvin::device
