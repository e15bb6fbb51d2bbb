// SPDX-License-Identifier: MIT
// The hidapi entry points the library exports, in the Windows build. They
// forward to the library's own implementation over the HID class driver
// (hidapi_win.h). The one that differs is hid_open: it opens only the
// event collection (usage page 0xFF02, usage 1) of the given vendor and
// product ID.
#include "device/hid_api.h"
#include "device/hid_select.h"
#include "device/protocol.h"
#include "platform/win/hidapi_win.h"

ORVIN_HID_EXPORT int hid_init(void) { return orvin::platform::win::HidInit(); }

ORVIN_HID_EXPORT int hid_exit(void) { return orvin::platform::win::HidExit(); }

ORVIN_HID_EXPORT hid_device_info* hid_enumerate(unsigned short vendor_id,
                                                unsigned short product_id) {
  return orvin::platform::win::HidEnumerate(vendor_id, product_id);
}

ORVIN_HID_EXPORT void hid_free_enumeration(hid_device_info* devs) {
  orvin::platform::win::HidFreeEnumeration(devs);
}

ORVIN_HID_EXPORT hid_device* hid_open(unsigned short vendor_id, unsigned short product_id,
                                      const wchar_t* serial_number) {
  const orvin::device::HidEnumerationCalls calls{orvin::platform::win::HidEnumerate,
                                                 orvin::platform::win::HidFreeEnumeration,
                                                 orvin::platform::win::HidOpenPath};
  return orvin::device::OpenFirstCollection(calls, vendor_id, product_id, serial_number,
                                            orvin::protocol::kEventUsagePage,
                                            orvin::protocol::kEventUsage);
}

ORVIN_HID_EXPORT hid_device* hid_open_path(const char* path) {
  return orvin::platform::win::HidOpenPath(path);
}

ORVIN_HID_EXPORT int hid_write(hid_device* dev, const unsigned char* data, size_t length) {
  return orvin::platform::win::HidWrite(dev, data, length);
}

ORVIN_HID_EXPORT int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                      int milliseconds) {
  return orvin::platform::win::HidReadTimeout(dev, data, length, milliseconds);
}

ORVIN_HID_EXPORT int hid_read(hid_device* dev, unsigned char* data, size_t length) {
  return orvin::platform::win::HidRead(dev, data, length);
}

ORVIN_HID_EXPORT int hid_set_nonblocking(hid_device* dev, int nonblock) {
  return orvin::platform::win::HidSetNonblocking(dev, nonblock);
}

ORVIN_HID_EXPORT int hid_send_feature_report(hid_device* dev, const unsigned char* data,
                                             size_t length) {
  return orvin::platform::win::HidSendFeatureReport(dev, data, length);
}

ORVIN_HID_EXPORT int hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length) {
  return orvin::platform::win::HidGetFeatureReport(dev, data, length);
}

ORVIN_HID_EXPORT void hid_close(hid_device* dev) { orvin::platform::win::HidClose(dev); }

ORVIN_HID_EXPORT int hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  return orvin::platform::win::HidGetManufacturerString(dev, string, maxlen);
}

ORVIN_HID_EXPORT int hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  return orvin::platform::win::HidGetProductString(dev, string, maxlen);
}

ORVIN_HID_EXPORT int hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  return orvin::platform::win::HidGetSerialNumberString(dev, string, maxlen);
}

ORVIN_HID_EXPORT int hid_get_indexed_string(hid_device* dev, int string_index, wchar_t* string,
                                            size_t maxlen) {
  return orvin::platform::win::HidGetIndexedString(dev, string_index, string, maxlen);
}

ORVIN_HID_EXPORT const wchar_t* hid_error(hid_device* dev) {
  return orvin::platform::win::HidError(dev);
}
