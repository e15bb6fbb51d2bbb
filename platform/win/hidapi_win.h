// SPDX-License-Identifier: MIT
// The hidapi entry points of the Windows build, implemented over the HID
// class driver and SetupAPI (there is no hidapi for Windows here). Same
// contracts as hidapi's functions of the same names (device/hid_api.h);
// the library's exported hid_* names forward to these.
#pragma once

#include "device/hid_api.h"

namespace orvin::platform::win {

int HidInit() noexcept;
int HidExit() noexcept;
hid_device_info* HidEnumerate(unsigned short vendor_id, unsigned short product_id) noexcept;
void HidFreeEnumeration(hid_device_info* devs) noexcept;
hid_device* HidOpenPath(const char* path) noexcept;
int HidWrite(hid_device* dev, const unsigned char* data, size_t length) noexcept;
int HidReadTimeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) noexcept;
int HidRead(hid_device* dev, unsigned char* data, size_t length) noexcept;
int HidSetNonblocking(hid_device* dev, int nonblock) noexcept;
int HidSendFeatureReport(hid_device* dev, const unsigned char* data, size_t length) noexcept;
int HidGetFeatureReport(hid_device* dev, unsigned char* data, size_t length) noexcept;
void HidClose(hid_device* dev) noexcept;
int HidGetManufacturerString(hid_device* dev, wchar_t* string, size_t maxlen) noexcept;
int HidGetProductString(hid_device* dev, wchar_t* string, size_t maxlen) noexcept;
int HidGetSerialNumberString(hid_device* dev, wchar_t* string, size_t maxlen) noexcept;
int HidGetIndexedString(hid_device* dev, int string_index, wchar_t* string, size_t maxlen) noexcept;
const wchar_t* HidError(hid_device* dev) noexcept;

}  // namespace orvin::platform::win
