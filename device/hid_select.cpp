// SPDX-License-Identifier: MIT
#include "device/hid_select.h"

#include <cwchar>

namespace orvin::device {

hid_device* OpenFirstCollection(const HidEnumerationCalls& calls, uint16_t vendor_id,
                                uint16_t product_id, const wchar_t* serial_number,
                                uint16_t usage_page, uint16_t usage) noexcept {
  hid_device_info* list = calls.enumerate(vendor_id, product_id);
  hid_device* opened = nullptr;
  for (const hid_device_info* info = list; info != nullptr; info = info->next) {
    if (info->vendor_id != vendor_id || info->product_id != product_id) continue;
    if (serial_number != nullptr &&
        (info->serial_number == nullptr || std::wcscmp(serial_number, info->serial_number) != 0)) {
      continue;
    }
    if (info->usage_page != usage_page || info->usage != usage) continue;
    // Opened while the list is alive: the path belongs to the list. Only the
    // first match is tried, as with the layer's own hid_open.
    if (info->path != nullptr) opened = calls.open_path(info->path);
    break;
  }
  if (list != nullptr) calls.free_enumeration(list);
  return opened;
}

}  // namespace orvin::device
