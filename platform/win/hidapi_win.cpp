// SPDX-License-Identifier: MIT
#include "platform/win/hidapi_win.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "device/error_text.h"
#include "device/never_destroyed.h"
#include "device/thread_annotations.h"
#include "platform/win/hid_class.h"

// An open device: an overlapped handle and the collection's report lengths,
// which the system wants every transfer buffer to have.
struct hid_device_ {
  orvin::platform::win::ScopedHandle handle;
  bool blocking = true;
  size_t input_report_length = 0;
  size_t output_report_length = 0;
  size_t feature_report_length = 0;
  std::wstring last_error;  // empty: nothing failed yet
};

namespace orvin::platform::win {
namespace {

constexpr wchar_t kSuccess[] = L"Success";
// Longest wait for a written output report before it is cancelled.
constexpr DWORD kWriteTimeoutMs = 1000;
// The HID class reads at most this many bytes of one string.
constexpr size_t kMaxStringChars = 4093 / sizeof(wchar_t);

// Error of the calls made without a device (enumeration, opening). Never
// destroyed: a library thread or the host may still set it during exit.
Mutex g_global_error_mutex;
NeverDestroyed<std::wstring> g_global_error ORVIN_GUARDED_BY(g_global_error_mutex);

// "<what>: <the system's text for error>".
std::wstring DescribeError(const wchar_t* what, DWORD error) {
  std::wstring text = what;
  wchar_t* message = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  text += L": ";
  if (n > 0 && message != nullptr) {
    std::wstring system_text(message, n);
    while (!system_text.empty() && (system_text.back() == L'\n' || system_text.back() == L'\r' ||
                                    system_text.back() == L' ')) {
      system_text.pop_back();
    }
    text += system_text;
  } else {
    text += L"error " + std::to_wstring(error);
  }
  if (message != nullptr) LocalFree(message);
  return text;
}

void SetGlobalError(const wchar_t* what, DWORD error) noexcept {
  try {
    std::wstring text = DescribeError(what, error);
    MutexLock lock(g_global_error_mutex);
    g_global_error.get() = std::move(text);
  } catch (...) {
  }
}

void ClearGlobalError() noexcept {
  MutexLock lock(g_global_error_mutex);
  g_global_error->clear();
}

void SetError(hid_device* dev, const wchar_t* what, DWORD error) noexcept {
  try {
    dev->last_error = DescribeError(what, error);
  } catch (...) {
  }
}

wchar_t* CopyString(const wchar_t* text) {
  const size_t n = std::wcslen(text);
  auto* copy = new wchar_t[n + 1];
  std::wmemcpy(copy, text, n + 1);
  return copy;
}

char* CopyString(const std::string& text) {
  auto* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// "&MI_xx" of a composite device's interface path (either case), else -1.
int InterfaceNumberFromPath(const std::wstring& path) {
  for (size_t i = 0; i + 6 <= path.size(); ++i) {
    if (path[i] == L'&' && towupper(path[i + 1]) == L'M' && towupper(path[i + 2]) == L'I' &&
        path[i + 3] == L'_' && iswxdigit(path[i + 4]) && iswxdigit(path[i + 5])) {
      return static_cast<int>(std::wcstol(path.substr(i + 4, 2).c_str(), nullptr, 16));
    }
  }
  return -1;
}

// One HidD_Get*String call. The system refuses a buffer shorter than the
// string, so it reads into one of the longest size and the caller gets as
// much as fits, always terminated.
using StringCall = BOOLEAN(NTAPI*)(HANDLE, PVOID, ULONG);

int CopyOut(const wchar_t* from, wchar_t* string, size_t maxlen) {
  size_t n = 0;
  while (n + 1 < maxlen && from[n] != L'\0') {
    string[n] = from[n];
    ++n;
  }
  string[n] = L'\0';
  return 0;
}

int ReadString(hid_device* dev, StringCall call, const wchar_t* what, wchar_t* string,
               size_t maxlen) noexcept {
  if (dev == nullptr || string == nullptr || maxlen == 0) return -1;
  wchar_t buf[kMaxStringChars + 1] = {};
  if (!call(dev->handle.get(), buf, kMaxStringChars * sizeof(wchar_t))) {
    SetError(dev, what, GetLastError());
    return -1;
  }
  dev->last_error.clear();
  return CopyOut(buf, string, maxlen);
}

std::wstring ReadDeviceString(HANDLE h, StringCall call) {
  wchar_t buf[kMaxStringChars + 1] = {};
  if (!call(h, buf, kMaxStringChars * sizeof(wchar_t))) return {};
  return buf;
}

// One entry of the enumeration, from the interface opened for queries
// only (no read or write access), which the system grants even for the
// devices it keeps for itself. null when the interface cannot be asked or
// does not match.
hid_device_info* DescribeInterface(const std::wstring& path, unsigned short vendor_id,
                                   unsigned short product_id) {
  ScopedHandle h = OpenHidPath(path.c_str(), 0, false);
  if (!h.valid()) return nullptr;
  uint16_t vid = 0, pid = 0, release = 0;
  if (!ReadAttributes(h.get(), &vid, &pid, &release)) return nullptr;
  if ((vendor_id != 0 && vid != vendor_id) || (product_id != 0 && pid != product_id)) {
    return nullptr;
  }
  CollectionCaps caps;
  if (!ReadCollectionCaps(h.get(), &caps)) return nullptr;
  auto* info = new hid_device_info();
  try {
    info->path = CopyString(WideToUtf8(path.c_str()));
    info->vendor_id = vid;
    info->product_id = pid;
    info->release_number = release;
    info->serial_number = CopyString(ReadDeviceString(h.get(), HidD_GetSerialNumberString).c_str());
    info->manufacturer_string =
        CopyString(ReadDeviceString(h.get(), HidD_GetManufacturerString).c_str());
    info->product_string = CopyString(ReadDeviceString(h.get(), HidD_GetProductString).c_str());
    info->usage_page = caps.usage_page;
    info->usage = caps.usage;
    info->interface_number = InterfaceNumberFromPath(path);
    // The HID class does not say which bus carries the device.
    info->bus_type = HID_API_BUS_UNKNOWN;
  } catch (...) {
    HidFreeEnumeration(info);
    throw;
  }
  return info;
}

// Runs an overlapped transfer to its end: waits up to timeout_ms, then
// cancels it and waits for the cancellation, so the buffer is free on
// return. false with *error set when it failed or was cancelled.
bool FinishOverlapped(HANDLE h, OVERLAPPED* ov, BOOL started, DWORD timeout_ms, DWORD* done,
                      DWORD* error) {
  if (!started) {
    *error = GetLastError();
    if (*error != ERROR_IO_PENDING) return false;
    if (WaitForSingleObject(ov->hEvent, timeout_ms) != WAIT_OBJECT_0) CancelIoEx(h, ov);
  }
  if (!GetOverlappedResult(h, ov, done, TRUE)) {
    *error = GetLastError();
    return false;
  }
  return true;
}

}  // namespace

int HidInit() noexcept {
  ClearGlobalError();
  return 0;
}

// Nothing is kept process-wide: devices stay valid until hid_close.
int HidExit() noexcept { return 0; }

hid_device_info* HidEnumerate(unsigned short vendor_id, unsigned short product_id) noexcept {
  hid_device_info* head = nullptr;
  hid_device_info** tail = &head;
  try {
    std::vector<std::wstring> paths;
    if (!ListHidInterfacePaths(&paths)) {
      SetGlobalError(L"SetupDiGetClassDevs", GetLastError());
      return nullptr;
    }
    for (const std::wstring& path : paths) {
      hid_device_info* info = DescribeInterface(path, vendor_id, product_id);
      if (info == nullptr) continue;
      *tail = info;
      tail = &info->next;
    }
  } catch (...) {
    HidFreeEnumeration(head);
    SetGlobalError(L"hid_enumerate", ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (head == nullptr) {
    SetGlobalError(L"hid_enumerate: no matching device", ERROR_FILE_NOT_FOUND);
  } else {
    ClearGlobalError();
  }
  return head;
}

void HidFreeEnumeration(hid_device_info* devs) noexcept {
  while (devs != nullptr) {
    hid_device_info* next = devs->next;
    delete[] devs->path;
    delete[] devs->serial_number;
    delete[] devs->manufacturer_string;
    delete[] devs->product_string;
    delete devs;
    devs = next;
  }
}

hid_device* HidOpenPath(const char* path) noexcept {
  if (path == nullptr) {
    SetGlobalError(L"hid_open_path", ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    const std::wstring wide = Utf8ToWide(path);
    ScopedHandle h = OpenHidPath(wide.c_str(), GENERIC_READ | GENERIC_WRITE, true);
    if (!h.valid()) {
      SetGlobalError(L"CreateFile", GetLastError());
      return nullptr;
    }
    CollectionCaps caps;
    if (!ReadCollectionCaps(h.get(), &caps)) {
      SetGlobalError(L"HidD_GetPreparsedData", GetLastError());
      return nullptr;
    }
    auto* dev = new hid_device_();
    dev->handle = std::move(h);
    dev->input_report_length = caps.input_report_length;
    dev->output_report_length = caps.output_report_length;
    dev->feature_report_length = caps.feature_report_length;
    ClearGlobalError();
    return dev;
  } catch (...) {
    SetGlobalError(L"hid_open_path", ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

int HidWrite(hid_device* dev, const unsigned char* data, size_t length) noexcept {
  if (dev == nullptr || data == nullptr || length == 0) return -1;
  try {
    // A shorter report is padded with zeros to the collection's length.
    std::vector<unsigned char> report(
        length > dev->output_report_length ? length : dev->output_report_length);
    std::memcpy(report.data(), data, length);
    ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.valid()) {
      SetError(dev, L"CreateEvent", GetLastError());
      return -1;
    }
    OVERLAPPED ov = {};
    ov.hEvent = event.get();
    DWORD written = 0, error = 0;
    const BOOL started = WriteFile(dev->handle.get(), report.data(),
                                   static_cast<DWORD>(report.size()), nullptr, &ov);
    if (!FinishOverlapped(dev->handle.get(), &ov, started, kWriteTimeoutMs, &written, &error)) {
      SetError(dev, L"WriteFile", error);
      return -1;
    }
    dev->last_error.clear();
    return static_cast<int>(length);
  } catch (...) {
    SetError(dev, L"hid_write", ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

int HidReadTimeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) noexcept {
  if (dev == nullptr || data == nullptr) return -1;
  try {
    DWORD error = 0;
    const int got = ReadInputReport(dev->handle.get(), true, dev->input_report_length, data, length,
                                    milliseconds, &error);
    if (got < 0) {
      SetError(dev, L"ReadFile", error);
      return -1;
    }
    dev->last_error.clear();
    return got;
  } catch (...) {
    SetError(dev, L"hid_read", ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

int HidRead(hid_device* dev, unsigned char* data, size_t length) noexcept {
  if (dev == nullptr) return -1;
  return HidReadTimeout(dev, data, length, dev->blocking ? -1 : 0);
}

int HidSetNonblocking(hid_device* dev, int nonblock) noexcept {
  if (dev == nullptr) return -1;
  dev->blocking = nonblock == 0;
  return 0;
}

int HidSendFeatureReport(hid_device* dev, const unsigned char* data, size_t length) noexcept {
  if (dev == nullptr || data == nullptr || length == 0) return -1;
  try {
    std::vector<unsigned char> report(
        length > dev->feature_report_length ? length : dev->feature_report_length);
    std::memcpy(report.data(), data, length);
    if (!HidD_SetFeature(dev->handle.get(), report.data(), static_cast<ULONG>(report.size()))) {
      SetError(dev, L"HidD_SetFeature", GetLastError());
      return -1;
    }
    dev->last_error.clear();
    return static_cast<int>(length);
  } catch (...) {
    SetError(dev, L"hid_send_feature_report", ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

int HidGetFeatureReport(hid_device* dev, unsigned char* data, size_t length) noexcept {
  if (dev == nullptr || data == nullptr || length == 0) return -1;
  try {
    // The system fills a buffer of the whole report; the caller gets as
    // much of it as fits.
    std::vector<unsigned char> report(
        length > dev->feature_report_length ? length : dev->feature_report_length);
    report[0] = data[0];
    if (!HidD_GetFeature(dev->handle.get(), report.data(), static_cast<ULONG>(report.size()))) {
      SetError(dev, L"HidD_GetFeature", GetLastError());
      return -1;
    }
    const size_t report_length =
        dev->feature_report_length != 0 ? dev->feature_report_length : report.size();
    const size_t n = report_length < length ? report_length : length;
    std::memcpy(data, report.data(), n);
    dev->last_error.clear();
    return static_cast<int>(n);
  } catch (...) {
    SetError(dev, L"hid_get_feature_report", ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

void HidClose(hid_device* dev) noexcept { delete dev; }

int HidGetManufacturerString(hid_device* dev, wchar_t* string, size_t maxlen) noexcept {
  return ReadString(dev, HidD_GetManufacturerString, L"HidD_GetManufacturerString", string, maxlen);
}

int HidGetProductString(hid_device* dev, wchar_t* string, size_t maxlen) noexcept {
  return ReadString(dev, HidD_GetProductString, L"HidD_GetProductString", string, maxlen);
}

int HidGetSerialNumberString(hid_device* dev, wchar_t* string, size_t maxlen) noexcept {
  return ReadString(dev, HidD_GetSerialNumberString, L"HidD_GetSerialNumberString", string, maxlen);
}

int HidGetIndexedString(hid_device* dev, int string_index, wchar_t* string,
                        size_t maxlen) noexcept {
  if (dev == nullptr || string == nullptr || maxlen == 0) return -1;
  wchar_t buf[kMaxStringChars + 1] = {};
  if (!HidD_GetIndexedString(dev->handle.get(), static_cast<ULONG>(string_index), buf,
                             kMaxStringChars * sizeof(wchar_t))) {
    SetError(dev, L"HidD_GetIndexedString", GetLastError());
    return -1;
  }
  dev->last_error.clear();
  return CopyOut(buf, string, maxlen);
}

const wchar_t* HidError(hid_device* dev) noexcept {
  // The texts are replaced by the next failing call (any thread's, for the
  // process-wide one): the caller gets its own thread's copy.
  if (dev != nullptr) {
    return device::CopyForThisThread(dev->last_error.empty() ? kSuccess : dev->last_error.c_str());
  }
  MutexLock lock(g_global_error_mutex);
  return device::CopyForThisThread(g_global_error->empty() ? kSuccess : g_global_error->c_str());
}

}  // namespace orvin::platform::win
