#include "device/link.h"

#include <memory>
#include <mutex>
#include <vector>

#include "device/protocol.h"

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

void DropConfigHandleLocked() {
  delete g_config_handle;
  g_config_handle = nullptr;
  g_open_flag = false;
}

// Walks the present HID interfaces in the system's order and returns the
// first one of the mouse (vendor, product_id) whose top-level collection is
// usage_page/usage, opened in mode. Every other opened interface is closed.
std::unique_ptr<HidDevice> FindInterface(uint16_t product_id, uint16_t usage_page,
                                         uint16_t usage, OpenMode mode) {
  Platform& platform = CurrentPlatform();
  std::vector<HidInterfaceInfo> interfaces;
  if (!platform.ListInterfaces(&interfaces)) return nullptr;
  for (const HidInterfaceInfo& info : interfaces) {
    // A listing that already names another device spares opening it.
    if (info.vendor_id != 0 &&
        (info.vendor_id != protocol::kVendorId || info.product_id != product_id)) {
      continue;
    }
    std::unique_ptr<HidDevice> dev = platform.Open(info, mode);
    if (!dev) continue;
    uint16_t vid = 0, pid = 0;
    if (!dev->GetAttributes(&vid, &pid)) continue;
    if (vid != protocol::kVendorId || pid != product_id) continue;
    uint16_t page = 0, use = 0;
    if (!dev->GetCaps(&page, &use)) continue;
    if (page == usage_page && use == usage) return dev;
  }
  return nullptr;
}

}  // namespace

bool OpenConfigInterface(uint16_t product_id) {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  // Every search starts from the closed state; a handle still held is
  // closed rather than dropped.
  DropConfigHandleLocked();
  std::unique_ptr<HidDevice> dev = FindInterface(product_id, protocol::kConfigUsagePage,
                                                 protocol::kConfigUsage, OpenMode::kSynchronous);
  if (!dev) return false;
  g_config_handle = dev.release();
  g_open_flag = true;
  return true;
}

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
  return g_config_handle->SetFeature(buf, len);
}

HidResult ConfigGetFeature(uint8_t* buf, size_t len) {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  if (g_config_handle == nullptr) return HidResult{false, hid_error::kInvalidHandle};
  return g_config_handle->GetFeature(buf, len);
}

bool OpenEventCollectionHandle() {
  std::unique_ptr<HidDevice> dev =
      FindInterface(protocol::kProductApplication, protocol::kEventUsagePage,
                    protocol::kEventUsage, OpenMode::kOverlapped);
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
