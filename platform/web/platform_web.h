// SPDX-License-Identifier: MIT
// The WebHID backend's hooks for the page that hosts the WebAssembly
// build (web/README.md).
//
// Every HID call of a library thread is carried to the page's thread,
// which owns navigator.hid, and the thread waits on a futex in shared
// memory until the page has written the answer back. The page's side is
// web/js/hid_bridge.js; the record below is what the two share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvin::device::web {

// One HID call in flight, read and written by the page through the
// module's shared heap at these offsets (4-byte fields).
struct HidCall {
  int32_t done;     // 0: 0 while pending; the page stores 1 and wakes the waiter
  int32_t op;       // 4: HidOp
  int32_t device;   // 8: the page's id of a granted device
  int32_t buf;      // 12: address of the buffer in the module's heap
  int32_t len;      // 16: its length
  int32_t timeout;  // 20: read: ms, < 0 blocks
  int32_t result;   // 24: op's result (bytes, entries, 1/0)
  int32_t error;    // 28: a failed transfer's HidError
};
static_assert(sizeof(HidCall) == 32, "HidCall is 32 bytes");
static_assert(offsetof(HidCall, error) == 28, "HidCall.error at 28");

enum HidOp : int32_t {
  kOpList = 1,  // buf: kListEntrySize records; result: entries written
  kOpOpen = 2,  // result 1 opened, 0 refused, 2 refused this user
  kOpClose = 3,
  kOpSetFeature = 4,  // buf[0] is the report ID; result 1 ok / 0 with error
  kOpGetFeature = 5,  // the same; buf filled from offset 0 with the report ID
  kOpReadInput = 6,   // result: bytes, 0 nothing within timeout
};

// What a failed transfer was, as the page tells it: the WebHID exception's
// name sorted into these.
enum HidError : int32_t {
  kErrNone = 0,
  kErrGone = 1,      // the device was disconnected or closed
  kErrFailed = 2,    // the transfer failed (a stall, an I/O error)
  kErrArgument = 3,  // the browser refused the arguments
};

// One listed collection as the page writes it: vendor u16, product u16,
// usage page u16, usage u16, device id i32, and 1 when the collection's
// device carries the mouse's vendor collections (else 0) as i32.
constexpr size_t kListEntrySize = 16;
constexpr size_t kMaxListEntries = 64;

// A sleep taken over by the host: the simulated page runs the simulated
// mouse's virtual clock. settle: the pause may also wait for the device
// changes it caused to be handled (not in pauses that a device change's
// handling may itself wait for, such as the capture reader's). nullptr:
// real sleeps.
using Sleeper = void (*)(uint32_t ms, bool settle);
void SetSleeper(Sleeper sleeper);

// true when every device change handed to the listener so far has been
// handled, and always on the listener's own thread.
bool DeviceChangesSettled();

// Interface path of a granted device, in the form the device-change
// decisions search: "WEBHID#VID_3F1C&PID_2A17&MI_00#<device id>".
// WebHID tells no interface number: the device that carries the mouse's
// vendor collections is its interface 0, any other interface 1.
std::string DevicePath(uint16_t vendor_id, uint16_t product_id, bool vendor_interface,
                       int32_t device);

}  // namespace orvin::device::web

// Called by the page (its thread) for every connect and disconnect of a
// device it was granted: kind 1 connect, 2 disconnect.
extern "C" void orvin_web_device_change(int32_t kind, int32_t vendor_id, int32_t product_id,
                                        int32_t vendor_interface, int32_t device);
