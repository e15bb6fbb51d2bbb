// SPDX-License-Identifier: MIT
// The production platform of the Windows build: the HID class driver and
// SetupAPI for listing, opening and feature reports, the listener window
// for device changes, Sleep for the pauses.
#include <memory>
#include <string>
#include <vector>

#include "device/platform.h"
#include "device/win/hid_class.h"
#include "notify/win/listener_win.h"

namespace orvin::device {
namespace {

class WinHidDevice : public HidDevice {
 public:
  WinHidDevice(win::ScopedHandle handle, bool overlapped)
      : handle_(std::move(handle)),
        overlapped_(overlapped),
        cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  bool GetAttributes(uint16_t* vendor_id, uint16_t* product_id) override {
    return win::ReadAttributes(handle_.get(), vendor_id, product_id, nullptr);
  }

  bool GetCaps(uint16_t* usage_page, uint16_t* usage) override {
    win::CollectionCaps caps;
    if (!win::ReadCollectionCaps(handle_.get(), &caps)) return false;
    *usage_page = caps.usage_page;
    *usage = caps.usage;
    input_report_length_ = caps.input_report_length;
    have_caps_ = true;
    return true;
  }

  HidResult SetFeature(uint8_t* buf, size_t len) override {
    if (HidD_SetFeature(handle_.get(), buf, static_cast<ULONG>(len))) return {true, 0};
    return {false, static_cast<uint32_t>(GetLastError())};
  }

  HidResult GetFeature(uint8_t* buf, size_t len) override {
    if (HidD_GetFeature(handle_.get(), buf, static_cast<ULONG>(len))) return {true, 0};
    return {false, static_cast<uint32_t>(GetLastError())};
  }

  int ReadInput(uint8_t* buf, size_t len, int timeout_ms) override {
    if (cancel_.valid() && WaitForSingleObject(cancel_.get(), 0) == WAIT_OBJECT_0) return 0;
    if (!have_caps_) {
      uint16_t page = 0, usage = 0;
      if (!GetCaps(&page, &usage)) return -1;
    }
    DWORD error = 0;
    return win::ReadInputReport(handle_.get(), overlapped_, input_report_length_, buf, len,
                                timeout_ms, &error, cancel_.valid() ? cancel_.get() : nullptr);
  }

  // The cancel event stays set: the overlapped wait in progress ends (its
  // read is cancelled and waited for), and so does every later one.
  void CancelReads() override {
    if (cancel_.valid()) SetEvent(cancel_.get());
  }

 private:
  win::ScopedHandle handle_;
  bool overlapped_;
  win::ScopedHandle cancel_;  // manual-reset; set by CancelReads
  bool have_caps_ = false;
  size_t input_report_length_ = 0;
};

class WinPlatform : public Platform {
 public:
  // Only the paths are filled: the search opens each interface and asks
  // it for its attributes and collection, which is how Windows tells them.
  bool ListInterfaces(std::vector<HidInterfaceInfo>* out) override {
    out->clear();
    std::vector<std::wstring> paths;
    if (!win::ListHidInterfacePaths(&paths)) return false;
    for (const std::wstring& path : paths) {
      HidInterfaceInfo info;
      info.path = win::WideToUtf8(path.c_str());
      out->push_back(std::move(info));
    }
    return true;
  }

  std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info, OpenMode mode) override {
    const bool overlapped = mode == OpenMode::kOverlapped;
    const std::wstring path = win::Utf8ToWide(info.path.c_str());
    win::ScopedHandle handle =
        win::OpenHidPath(path.c_str(), GENERIC_READ | GENERIC_WRITE, overlapped);
    if (!handle.valid()) return nullptr;
    return std::make_unique<WinHidDevice>(std::move(handle), overlapped);
  }

  bool StartDeviceNotifications(DeviceChangeSink sink) override {
    return notify::win::StartListenerThread(std::move(sink));
  }

  void SleepMs(uint32_t ms) override { Sleep(ms); }
};

}  // namespace

Platform& ProductionPlatform() {
  static WinPlatform platform;
  return platform;
}

}  // namespace orvin::device
