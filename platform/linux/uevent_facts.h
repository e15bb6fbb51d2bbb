// SPDX-License-Identifier: MIT
// What a Linux hotplug event of a hidraw node says about the mouse.
//
// The kernel announces every HID interface through its hidraw node. The
// listener reads from each event the node's device path and, when they
// can still be read, the properties of the HID device it belongs to
// (HID_ID, HID_PHYS) and the bInterfaceNumber of its USB interface. From
// them come the four facts the device-change decisions need (vendor,
// application or boot-loader product, interface 0), written as a
// device-interface path ("HID#VID_3F1C&PID_2A17&MI_00#hidraw3") so that the
// same decisions apply as on every platform. No libudev here: this part is
// tested without a device.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "device/platform.h"

namespace orvin::platform::udev {

// One hotplug event as received, reduced to what the decisions need.
struct UeventInfo {
  std::string action;      // "add", "remove", "bind", "change", ...
  std::string subsystem;   // "hidraw" for the events that count
  std::string devpath;     // DEVPATH, e.g. /devices/.../1-2:1.0/0003:3F1C:2A17.0005/hidraw/hidraw3
  std::string hid_id;      // HID_ID of the HID device ("0003:00003F1C:00002A17"), empty if unread
  std::string hid_phys;    // HID_PHYS ("usb-0000:00:14.0-2/input0"), empty if unread
  int usb_interface = -1;  // bInterfaceNumber of the USB interface, -1 if unread
};

struct HidFacts {
  bool ids_known = false;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  int interface_number = -1;  // -1: unknown
};

// Vendor and product from HID_ID, else from the HID device's name in the
// device path ("BBBB:VVVV:PPPP.NNNN"). Interface number from
// bInterfaceNumber, else from the USB interface's name in the device path
// ("1-2.4:1.0": configuration 1, interface 0), else from HID_PHYS's
// "/inputN".
HidFacts DeriveHidFacts(const UeventInfo& info);

// The device-interface path for the facts; the interface text is left out
// when the interface is unknown. node is the last part of the device path.
std::string InterfacePathFor(const HidFacts& facts, const std::string& node);

// Turns hidraw add/remove events into device-change events. A removal
// whose facts can no longer be read in full (its HID device is already
// gone) uses what the node's arrival showed, or what Remember learnt of a
// node that was already there when the listener started.
class UeventTranslator {
 public:
  // A node present before the first event, read from the system as it
  // stands (info.action is not looked at).
  void Remember(const UeventInfo& present);
  // Empty for events of other subsystems and for nodes of unknown identity.
  std::optional<device::DeviceChangeEvent> Translate(const UeventInfo& info);

 private:
  std::map<std::string, HidFacts> arrived_;  // by device path, until removal
};

}  // namespace orvin::platform::udev
