// SPDX-License-Identifier: MIT
// The configuration link: the configuration handle and its open flag, the
// search for the mouse's configuration interface, and the single HID
// transfers on that handle.
//
// Locks: the handle lock (private to link.cpp, non-recursive) guards the
// handle and the open flag. It is held for each single transfer and for
// every search or close, never across a pause, so a close on another
// thread (listener, firmware update, host) waits for the transfer in
// flight and never frees the handle under it. The API lock (core) is the
// coarser lock that keeps whole commands apart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/platform.h"

namespace orvin::device {

// Searches the present HID interfaces for vendor 0x3F1C, the given product
// ID and the configuration collection (0xFF01/2); keeps the first match as
// the configuration handle. Starts from the closed state.
bool OpenConfigInterface(uint16_t product_id);
// Why the last OpenConfigInterface ended as it did: one of the
// ORVIN_SEARCH_ codes of orvin_diag.h.
int32_t LastSearchReason();
// true when the link is open, else OpenConfigInterface(application).
bool EnsureDeviceOpen();
// The open flag is set and a handle is held.
bool LinkIsOpen();
// Closes the handle if one is held; clears the handle and the open flag.
void CloseConfigLink();

// One set-feature / get-feature on the configuration handle, under the
// handle lock. With no handle the call fails without I/O
// (hid_error::kInvalidHandle). A call that fails with
// hid_error::kDeviceNotConnected closes the link: the handle belongs to a
// device that is gone, and a mouse plugged in again is a new device that
// only a new search finds.
HidResult ConfigSetFeature(uint8_t* buf, size_t len);
HidResult ConfigGetFeature(uint8_t* buf, size_t len);

// The event-collection search of Open_q7Compliant_device: keeps the first
// 0xFF02/1 interface of the application-mode mouse open (overlapped) for
// the life of the process. Leaves the configuration link untouched.
bool OpenEventCollectionHandle();
// Internal, for tests: closes the kept event-collection handle.
void ReleaseEventCollectionHandleForTests();

}  // namespace orvin::device
