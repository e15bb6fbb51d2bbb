// SPDX-License-Identifier: MIT
#include "platform/win/hid_class.h"

#include <setupapi.h>

#include <memory>

namespace orvin::platform::win {

void ScopedHandle::Reset() {
  if (valid()) CloseHandle(h_);
  h_ = INVALID_HANDLE_VALUE;
}

std::string WideToUtf8(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));  // drop the terminator
  return out;
}

std::wstring Utf8ToWide(const char* text) {
  if (text == nullptr || *text == '\0') return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

namespace {

// The device information set of one listing; destroyed on every way out.
struct DeviceInfoSet {
  HDEVINFO set = INVALID_HANDLE_VALUE;
  ~DeviceInfoSet() {
    if (set != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set);
  }
};

}  // namespace

bool ListHidInterfacePaths(std::vector<std::wstring>* out) {
  out->clear();
  GUID hid_guid;
  HidD_GetHidGuid(&hid_guid);
  DeviceInfoSet info;
  info.set =
      SetupDiGetClassDevsW(&hid_guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (info.set == INVALID_HANDLE_VALUE) return false;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA iface = {};
    iface.cbSize = sizeof(iface);
    if (!SetupDiEnumDeviceInterfaces(info.set, nullptr, &hid_guid, index, &iface)) break;
    // First call only learns the size of the detail record.
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(info.set, &iface, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    // DWORD storage keeps the record's alignment.
    std::unique_ptr<DWORD[]> storage(new DWORD[(size + sizeof(DWORD) - 1) / sizeof(DWORD)]());
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.get());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(info.set, &iface, detail, size, nullptr, nullptr)) {
      continue;
    }
    // The record's size bounds the path even if the system left it
    // unterminated.
    const size_t max_chars =
        (size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(wchar_t);
    size_t len = 0;
    while (len < max_chars && detail->DevicePath[len] != L'\0') ++len;
    if (len == 0) continue;
    out->emplace_back(detail->DevicePath, len);
  }
  return true;
}

ScopedHandle OpenHidPath(const wchar_t* path, DWORD access, bool overlapped) {
  return ScopedHandle(CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr));
}

bool ReadAttributes(HANDLE h, uint16_t* vendor_id, uint16_t* product_id, uint16_t* release) {
  HIDD_ATTRIBUTES attributes = {};
  attributes.Size = sizeof(attributes);
  if (!HidD_GetAttributes(h, &attributes)) return false;
  if (vendor_id) *vendor_id = attributes.VendorID;
  if (product_id) *product_id = attributes.ProductID;
  if (release) *release = attributes.VersionNumber;
  return true;
}

bool ReadCollectionCaps(HANDLE h, CollectionCaps* caps) {
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  if (!HidD_GetPreparsedData(h, &preparsed)) return false;
  HIDP_CAPS hid_caps = {};
  const bool ok = HidP_GetCaps(preparsed, &hid_caps) == HIDP_STATUS_SUCCESS;
  HidD_FreePreparsedData(preparsed);
  if (!ok) return false;
  caps->usage_page = hid_caps.UsagePage;
  caps->usage = hid_caps.Usage;
  caps->input_report_length = hid_caps.InputReportByteLength;
  caps->output_report_length = hid_caps.OutputReportByteLength;
  caps->feature_report_length = hid_caps.FeatureReportByteLength;
  return true;
}

int ReadInputReport(HANDLE h, bool overlapped, size_t report_length, uint8_t* buf, size_t len,
                    int timeout_ms, DWORD* error, HANDLE cancel) {
  *error = ERROR_SUCCESS;
  std::vector<uint8_t> report(report_length > len ? report_length : len);
  if (report.empty()) {
    *error = ERROR_INVALID_PARAMETER;
    return -1;
  }
  const DWORD size = static_cast<DWORD>(report.size());
  DWORD got = 0;
  if (!overlapped) {
    if (timeout_ms >= 0) {
      *error = ERROR_INVALID_FUNCTION;
      return -1;
    }
    if (!ReadFile(h, report.data(), size, &got, nullptr)) {
      *error = GetLastError();
      return -1;
    }
  } else {
    ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.valid()) {
      *error = GetLastError();
      return -1;
    }
    OVERLAPPED ov = {};
    ov.hEvent = event.get();
    if (!ReadFile(h, report.data(), size, nullptr, &ov)) {
      const DWORD e = GetLastError();
      if (e != ERROR_IO_PENDING) {
        *error = e;
        return -1;
      }
      const DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
      // The read's event first: a report that is in already is not lost to
      // a cancel raised at the same moment.
      const HANDLE events[2] = {ov.hEvent, cancel};
      const DWORD count = cancel != nullptr ? 2 : 1;
      if (WaitForMultipleObjects(count, events, FALSE, wait) != WAIT_OBJECT_0) {
        CancelIoEx(h, &ov);
      }
    }
    // Waits for the read's end: done, cancelled or failed.
    if (!GetOverlappedResult(h, &ov, &got, TRUE)) {
      const DWORD e = GetLastError();
      if (e == ERROR_OPERATION_ABORTED) return 0;
      *error = e;
      return -1;
    }
  }
  const uint8_t* from = report.data();
  if (got > 0 && from[0] == 0) {
    ++from;
    --got;
  }
  const size_t n = got < len ? got : len;
  for (size_t i = 0; i < n; ++i) buf[i] = from[i];
  return static_cast<int>(n);
}

}  // namespace orvin::platform::win
