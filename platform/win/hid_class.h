// SPDX-License-Identifier: MIT
// The Windows HID class and SetupAPI calls shared by the platform backend
// and the hidapi-compatible entry points: listing the HID interface paths,
// opening one, reading its attributes and top-level collection, and the
// UTF-16/UTF-8 conversions of paths.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The HID class headers of MinGW-w64 declare C functions without C linkage
// of their own.
extern "C" {
#include <hidsdi.h>  // brings hidpi.h in its own order
}

#include <cstdint>
#include <string>
#include <vector>

namespace orvin::platform::win {

// Owns one handle from CreateFileW; closes it on destruction.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE h) : h_(h) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : h_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      h_ = other.Release();
    }
    return *this;
  }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  HANDLE Release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void Reset();

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

std::string WideToUtf8(const wchar_t* text);
std::wstring Utf8ToWide(const char* text);

// Every present interface of the HID class, in the order SetupAPI lists
// them: the device paths. false when the list cannot be had.
bool ListHidInterfacePaths(std::vector<std::wstring>* out);

// CreateFileW on a HID interface path: shared for reading and writing,
// existing device; access is GENERIC_READ | GENERIC_WRITE or 0 (attributes
// and strings only). Invalid handle on failure, GetLastError set.
ScopedHandle OpenHidPath(const wchar_t* path, DWORD access, bool overlapped);

// HidD_GetAttributes: vendor, product, release number.
bool ReadAttributes(HANDLE h, uint16_t* vendor_id, uint16_t* product_id, uint16_t* release);

// Top-level collection and report lengths from the preparsed data.
struct CollectionCaps {
  uint16_t usage_page = 0;
  uint16_t usage = 0;
  uint16_t input_report_length = 0;
  uint16_t output_report_length = 0;
  uint16_t feature_report_length = 0;
};
bool ReadCollectionCaps(HANDLE h, CollectionCaps* caps);

// Reads one input report: an overlapped ReadFile waited on for timeout_ms
// (< 0: without limit); a read still pending then is cancelled and waited
// for, so no report is lost and the buffer is never written after return.
// The system wants a buffer of the collection's whole input report length
// (report_length); at most len bytes are copied to buf. A report ID 0 (a
// device without numbered reports) is dropped, as hidraw does. Returns the
// bytes copied, 0 when nothing arrived in time, -1 on error (*error set).
// A handle opened without overlapping can only block: a bounded wait on it
// fails with ERROR_INVALID_FUNCTION. cancel, when given, is an event whose
// signal ends an overlapped wait early, as a timeout does (result 0).
int ReadInputReport(HANDLE h, bool overlapped, size_t report_length, uint8_t* buf, size_t len,
                    int timeout_ms, DWORD* error, HANDLE cancel = nullptr);

}  // namespace orvin::platform::win
