// SPDX-License-Identifier: MIT
// The selection behind the exported hid_open: among the interfaces hidapi
// enumerates for a vendor and product ID (and a serial number, when one is
// given), the first one in enumeration order whose top-level collection is
// the given usage page and usage, opened by its path. Platform-neutral: the
// caller passes the HID layer's own entry points, never the library's
// exported names.
#pragma once

#include <cstdint>

#include "device/hid_api.h"

namespace orvin::device {

struct HidEnumerationCalls {
  hid_device_info* (*enumerate)(unsigned short vendor_id, unsigned short product_id);
  void (*free_enumeration)(hid_device_info* devs);
  hid_device* (*open_path)(const char* path);
};

// null when no such interface is listed or it cannot be opened. The
// enumeration is freed on every way out.
hid_device* OpenFirstCollection(const HidEnumerationCalls& calls, uint16_t vendor_id,
                                uint16_t product_id, const wchar_t* serial_number,
                                uint16_t usage_page, uint16_t usage) noexcept;

}  // namespace orvin::device
