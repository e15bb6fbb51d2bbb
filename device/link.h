// SPDX-License-Identifier: MIT
// The configuration link: the configuration handle and its open flag, the
// search for the mouse's configuration interface, and the single HID
// transfers on that handle.
//
// Locks: the handle lock (private to link.cpp, non-recursive) guards the
// handle and the open flag. It is held for each single transfer, for a
// close, and for the start and the end of a search, never across a pause
// or across a search's walk over the interfaces (which opens each of
// them), so a close on another thread (listener, firmware update, host)
// waits for the transfer in flight and never frees the handle under it,
// and transfers on other threads are not stalled by a search. A close
// that runs during a search's walk wins: that search keeps nothing. The
// API lock (core) is the coarser lock that keeps whole commands apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "device/platform.h"

namespace orvin::device {

// The one search over the present HID interfaces: walks them in the
// system's order and returns the first one of the mouse (vendor 0x3F1C,
// product_id) whose top-level collection is usage_page/usage, opened in
// mode. An entry the listing names as another device or another
// collection is not opened; every other opened interface is closed again.
// *reason says why nothing was found (an ORVIN_SEARCH_ code); only a
// failed open of an entry that the listing names as the sought interface
// counts, as an unnamed entry that cannot be opened may be anything. Takes
// no lock of the link.
std::unique_ptr<HidDevice> FindInterface(uint16_t product_id, uint16_t usage_page, uint16_t usage,
                                         OpenMode mode, int32_t* reason);
// The event collection (0xFF02/1) of the application-mode mouse, opened
// for overlapped input; null when there is none or it cannot be opened.
// The search of Open_q7Compliant_device and of the capture.
std::unique_ptr<HidDevice> OpenEventCollection();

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

// The open handle's shared lock (device/process_lock.h), one attempt
// without waiting, under the handle lock. shared: the handle has one
// (false: nothing to keep apart, or no handle); busy: another program, or
// another thread of this one (here), holds it.
struct LinkLock {
  bool shared = false;
  bool busy = false;
  bool here = false;
  uint64_t handle = 0;  // which kept handle the lock belongs to
};
LinkLock TryLockConfigLink();
// Releases what TryLockConfigLink took, if its handle is still the link's
// (a handle that went took its lock along). Returns the change stamp to
// write when a report that changes the mouse went out since the last
// one was handed out, else "".
std::string UnlockConfigLink(const LinkLock& taken);
// The process that holds the link's shared lock, as far as the system
// tells; 0 when unknown.
int32_t ConfigLinkLockHolder();
// The search reason says "another program is using the mouse" (busy), or
// no longer says it once the lock was had (!busy).
void NoteMouseBusy(bool busy);

// The event-collection search of Open_q7Compliant_device: keeps the first
// 0xFF02/1 interface of the application-mode mouse open (overlapped) until
// Close_device, or until the library is unloaded. Leaves the configuration
// link untouched.
bool OpenEventCollectionHandle();
// Closes the kept event-collection handle, if one is held (Close_device).
void CloseEventCollectionHandle();

}  // namespace orvin::device
