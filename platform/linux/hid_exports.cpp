// SPDX-License-Identifier: MIT
// The hidapi entry points the library exports. Each forwards to hidapi's
// function of the same name through the pointers loaded at run time, never
// through these names themselves. The one that differs is hid_open: it
// opens only the event collection (usage page 0xFF02, usage 1) of the given
// vendor and product ID.
//
// Without hidapi installed every call fails the way hidapi reports a
// failure: -1, or null.
#include "device/hid_api.h"
#include "device/hid_select.h"
#include "device/protocol.h"
#include "platform/linux/hidapi_loader.h"

namespace {

using orvin::device::Hidapi;
using orvin::device::HidapiCalls;

const wchar_t kHidapiMissing[] = L"hidapi (libhidapi-hidraw.so.0) is not available";

}  // namespace

ORVIN_HID_EXPORT int hid_init(void) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->init() : -1;
}

ORVIN_HID_EXPORT int hid_exit(void) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->exit() : 0;
}

ORVIN_HID_EXPORT hid_device_info* hid_enumerate(unsigned short vendor_id,
                                                unsigned short product_id) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->enumerate(vendor_id, product_id) : nullptr;
}

ORVIN_HID_EXPORT void hid_free_enumeration(hid_device_info* devs) {
  const HidapiCalls* api = Hidapi();
  if (api != nullptr) api->free_enumeration(devs);
}

ORVIN_HID_EXPORT hid_device* hid_open(unsigned short vendor_id, unsigned short product_id,
                                      const wchar_t* serial_number) {
  const HidapiCalls* api = Hidapi();
  if (api == nullptr) return nullptr;
  const orvin::device::HidEnumerationCalls calls{api->enumerate, api->free_enumeration,
                                                 api->open_path};
  return orvin::device::OpenFirstCollection(calls, vendor_id, product_id, serial_number,
                                            orvin::protocol::kEventUsagePage,
                                            orvin::protocol::kEventUsage);
}

ORVIN_HID_EXPORT hid_device* hid_open_path(const char* path) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->open_path(path) : nullptr;
}

ORVIN_HID_EXPORT int hid_write(hid_device* dev, const unsigned char* data, size_t length) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->write(dev, data, length) : -1;
}

ORVIN_HID_EXPORT int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                      int milliseconds) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->read_timeout(dev, data, length, milliseconds) : -1;
}

ORVIN_HID_EXPORT int hid_read(hid_device* dev, unsigned char* data, size_t length) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->read(dev, data, length) : -1;
}

ORVIN_HID_EXPORT int hid_set_nonblocking(hid_device* dev, int nonblock) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->set_nonblocking(dev, nonblock) : -1;
}

ORVIN_HID_EXPORT int hid_send_feature_report(hid_device* dev, const unsigned char* data,
                                             size_t length) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->send_feature_report(dev, data, length) : -1;
}

ORVIN_HID_EXPORT int hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->get_feature_report(dev, data, length) : -1;
}

ORVIN_HID_EXPORT void hid_close(hid_device* dev) {
  const HidapiCalls* api = Hidapi();
  if (api != nullptr) api->close(dev);
}

ORVIN_HID_EXPORT int hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->get_manufacturer_string(dev, string, maxlen) : -1;
}

ORVIN_HID_EXPORT int hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->get_product_string(dev, string, maxlen) : -1;
}

ORVIN_HID_EXPORT int hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->get_serial_number_string(dev, string, maxlen) : -1;
}

ORVIN_HID_EXPORT int hid_get_indexed_string(hid_device* dev, int string_index, wchar_t* string,
                                            size_t maxlen) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->get_indexed_string(dev, string_index, string, maxlen) : -1;
}

ORVIN_HID_EXPORT const wchar_t* hid_error(hid_device* dev) {
  const HidapiCalls* api = Hidapi();
  return api != nullptr ? api->error(dev) : kHidapiMissing;
}
