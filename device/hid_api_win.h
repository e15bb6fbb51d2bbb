// SPDX-License-Identifier: MIT
// hidapi's public interface (the 0.13 API) for the Windows build, where no
// hidapi is installed: the library implements these entry points itself
// over the HID class driver (platform/win/hidapi_win.cpp) and exports them.
// Declared from hidapi's documented API, with its types and signatures, so
// a host written against hidapi calls them unchanged; the calling
// convention is the C one.
#pragma once

#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

// An open HID device; opaque to the caller.
struct hid_device_;
typedef struct hid_device_ hid_device;

typedef enum {
  HID_API_BUS_UNKNOWN = 0x00,
  HID_API_BUS_USB = 0x01,
  HID_API_BUS_BLUETOOTH = 0x02,
  HID_API_BUS_I2C = 0x03,
  HID_API_BUS_SPI = 0x04,
} hid_bus_type;

// One enumerated top-level collection; hid_enumerate returns a list of
// them that hid_free_enumeration frees.
struct hid_device_info {
  char* path;  // UTF-8 device path, the argument of hid_open_path
  unsigned short vendor_id;
  unsigned short product_id;
  wchar_t* serial_number;
  unsigned short release_number;  // device release in binary-coded decimal
  wchar_t* manufacturer_string;
  wchar_t* product_string;
  unsigned short usage_page;
  unsigned short usage;
  int interface_number;  // USB interface, -1 when the path names none
  struct hid_device_info* next;
  hid_bus_type bus_type;
};

// 0 on success, -1 on error.
int hid_init(void);
int hid_exit(void);
// vendor_id / product_id 0 match any. null when none or on error.
struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id);
void hid_free_enumeration(struct hid_device_info* devs);
hid_device* hid_open(unsigned short vendor_id, unsigned short product_id,
                     const wchar_t* serial_number);
hid_device* hid_open_path(const char* path);
// Byte 0 of data is the report ID (0 for a device without numbered
// reports). Return the bytes written / read, -1 on error; the reads return
// 0 when no report arrived in time (milliseconds -1 waits without limit).
int hid_write(hid_device* dev, const unsigned char* data, size_t length);
int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds);
int hid_read(hid_device* dev, unsigned char* data, size_t length);
int hid_set_nonblocking(hid_device* dev, int nonblock);
int hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length);
int hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length);
void hid_close(hid_device* dev);
// The strings: 0 on success, -1 on error; maxlen counts wide characters,
// the terminator included.
int hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen);
int hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen);
int hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen);
int hid_get_indexed_string(hid_device* dev, int string_index, wchar_t* string, size_t maxlen);
// The last error on dev, or of the last call without a device when dev is
// null; "Success" when nothing failed. Valid until the next call.
const wchar_t* hid_error(hid_device* dev);

#ifdef __cplusplus
}
#endif
