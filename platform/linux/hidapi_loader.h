// SPDX-License-Identifier: MIT
// hidapi reached at run time: the library exports hidapi's names itself, so
// it never links hidapi and never calls those names. It loads the hidraw
// build by its soname on first use and calls it through the pointers below.
// Loading the library therefore opens nothing; without hidapi installed the
// library still loads, finds no device and its device commands return 20.
#pragma once

#include "device/hid_api.h"

namespace orvin::device {

// The hidapi entry points the library uses and forwards. (hidapi's own
// hid_open is not among them: the exported hid_open makes its own
// selection.)
struct HidapiCalls {
  decltype(&::hid_init) init;
  decltype(&::hid_exit) exit;
  decltype(&::hid_enumerate) enumerate;
  decltype(&::hid_free_enumeration) free_enumeration;
  decltype(&::hid_open_path) open_path;
  decltype(&::hid_write) write;
  decltype(&::hid_read_timeout) read_timeout;
  decltype(&::hid_read) read;
  decltype(&::hid_set_nonblocking) set_nonblocking;
  decltype(&::hid_send_feature_report) send_feature_report;
  decltype(&::hid_get_feature_report) get_feature_report;
  decltype(&::hid_close) close;
  decltype(&::hid_get_manufacturer_string) get_manufacturer_string;
  decltype(&::hid_get_product_string) get_product_string;
  decltype(&::hid_get_serial_number_string) get_serial_number_string;
  decltype(&::hid_get_indexed_string) get_indexed_string;
  decltype(&::hid_error) error;
};

// The soname loaded.
constexpr const char kHidapiSoname[] = "libhidapi-hidraw.so.0";

// Loads hidapi on the first call (thread-safe) and keeps it loaded for the
// life of the process. null when it is not installed or lacks an entry
// point. The calls that touch hidapi's process-wide state (init, exit,
// enumerate, free_enumeration, open_path, error of no device) are
// serialised by one mutex of the HID layer: every caller, the exported
// hid_* names included, gets them through this table.
const HidapiCalls* Hidapi() noexcept;
// The same without loading: null until Hidapi() has loaded it.
const HidapiCalls* HidapiIfLoaded() noexcept;

}  // namespace orvin::device
