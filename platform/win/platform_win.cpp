// SPDX-License-Identifier: MIT
// The production platform of the Windows build: the HID class driver and
// SetupAPI for listing, opening and feature reports, Sleep for the pauses.
// Device changes come from the source the notification layer installs
// (its listener window).
#include <memory>
#include <string>
#include <vector>

#include "device/never_destroyed.h"
#include "device/platform.h"
#include "notify/system_listener.h"
#include "platform/win/hid_class.h"

namespace orvin::device {
namespace {

class WinHidDevice : public HidDevice {
 public:
  WinHidDevice(platform::win::ScopedHandle handle, bool overlapped, std::string path)
      : handle_(std::move(handle)),
        overlapped_(overlapped),
        path_(std::move(path)),
        cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  bool GetAttributes(uint16_t* vendor_id, uint16_t* product_id) override {
    return platform::win::ReadAttributes(handle_.get(), vendor_id, product_id, nullptr);
  }

  bool GetCaps(uint16_t* usage_page, uint16_t* usage) override {
    platform::win::CollectionCaps caps;
    if (!platform::win::ReadCollectionCaps(handle_.get(), &caps)) return false;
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
    return platform::win::ReadInputReport(handle_.get(), overlapped_, input_report_length_, buf,
                                          len, timeout_ms, &error,
                                          cancel_.valid() ? cancel_.get() : nullptr);
  }

  // The cancel event stays set: the overlapped wait in progress ends (its
  // read is cancelled and waited for), and so does every later one.
  void CancelReads() override {
    if (cancel_.valid()) SetEvent(cancel_.get());
  }

  // The interface path every program of the mouse opens.
  std::string SharedIdentity() const override { return path_; }

 private:
  platform::win::ScopedHandle handle_;
  bool overlapped_;
  std::string path_;
  platform::win::ScopedHandle cancel_;  // manual-reset; set by CancelReads
  bool have_caps_ = false;
  size_t input_report_length_ = 0;
};

class WinPlatform : public Platform {
 public:
  // Each interface is asked for its identity and collection through a
  // query-only open (no read or write access), which neither disturbs
  // transfers of other programs nor needs the rights a read-write open
  // does; only the sought interface is then opened for reading and
  // writing. An interface that cannot even be asked is listed by its path
  // alone, and the search opens it to ask.
  bool ListInterfaces(std::vector<HidInterfaceInfo>* out) override {
    out->clear();
    std::vector<std::wstring> paths;
    if (!platform::win::ListHidInterfacePaths(&paths)) return false;
    for (const std::wstring& path : paths) {
      HidInterfaceInfo info;
      info.path = platform::win::WideToUtf8(path.c_str());
      platform::win::ScopedHandle query = platform::win::OpenHidPath(path.c_str(), 0, false);
      uint16_t vid = 0, pid = 0;
      platform::win::CollectionCaps caps;
      if (query.valid() && platform::win::ReadAttributes(query.get(), &vid, &pid, nullptr) &&
          platform::win::ReadCollectionCaps(query.get(), &caps)) {
        info.vendor_id = vid;
        info.product_id = pid;
        info.usage_page = caps.usage_page;
        info.usage = caps.usage;
      }
      out->push_back(std::move(info));
    }
    return true;
  }

  std::unique_ptr<HidDevice> OpenExplained(const HidInterfaceInfo& info, OpenMode mode,
                                           OpenFailure* why) override {
    const bool overlapped = mode == OpenMode::kOverlapped;
    const std::wstring path = platform::win::Utf8ToWide(info.path.c_str());
    platform::win::ScopedHandle handle =
        platform::win::OpenHidPath(path.c_str(), GENERIC_READ | GENERIC_WRITE, overlapped);
    if (!handle.valid()) {
      *why =
          GetLastError() == ERROR_ACCESS_DENIED ? OpenFailure::kNoPermission : OpenFailure::kOther;
      return nullptr;
    }
    *why = OpenFailure::kNone;
    return std::make_unique<WinHidDevice>(std::move(handle), overlapped, info.path);
  }

  // The system's listener of this build (a udev monitor, or the hidden
  // window) delivers the arrivals and removals.
  bool StartDeviceNotifications(DeviceChangeSink sink) override {
    return notify::StartSystemListener(std::move(sink));
  }

  void SleepMs(uint32_t ms) override { Sleep(ms); }
};

}  // namespace

Platform& ProductionPlatform() {
  // Never destroyed: the listener, update and reader threads may still
  // use it while the process's static destructors run.
  static NeverDestroyed<WinPlatform> platform;
  return platform.get();
}

}  // namespace orvin::device
