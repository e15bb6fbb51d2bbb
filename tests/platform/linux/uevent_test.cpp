// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "notify/device_change.h"
#include "orvin_dll.h"
#include "platform/linux/uevent_facts.h"
#include "platform/linux/uevent_merger.h"

namespace orvin::test {
namespace {

using notify::DecideDeviceChange;
using platform::udev::DeriveHidFacts;
using platform::udev::HidFacts;
using platform::udev::UeventInfo;
using platform::udev::UeventMerger;
using platform::udev::UeventTranslator;
using Kind = device::DeviceChangeEvent::Kind;

const char kAppInterface0[] =
    "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:3F1C:2A17.0005/hidraw/hidraw3";
const char kAppInterface1[] =
    "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:3F1C:2A17.0006/hidraw/hidraw4";
const char kBootLoaderBehindHub[] =
    "/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1.4/3-1.4.2/3-1.4.2:1.0/0003:3F1C:2A16.000A/"
    "hidraw/hidraw0";
const char kVirtual[] = "/devices/virtual/misc/uhid/0003:3F1C:2A17.0007/hidraw/hidraw5";

UeventInfo Info(const char* action, const char* devpath) {
  UeventInfo info;
  info.action = action;
  info.subsystem = "hidraw";
  info.devpath = devpath;
  return info;
}

TEST(UeventFacts, DerivedFromPropertiesOrThePath) {
  struct Case {
    const char* what;
    UeventInfo info;
    bool ids_known;
    uint16_t vendor, product;
    int interface_number;
  };
  UeventInfo props = Info("add", "/devices/virtual/misc/uhid/hidraw/hidraw9");
  props.hid_id = "0003:00003F1C:00002A16";
  props.usb_interface = 2;
  UeventInfo phys = Info("add", kVirtual);
  phys.hid_phys = "usb-0000:00:14.0-2/input1";
  UeventInfo props_win = Info("add", kAppInterface1);
  props_win.hid_id = "0003:00001234:00005678";  // the properties win over the path
  props_win.usb_interface = 0;
  UeventInfo lower = Info("remove", "/devices/x/1-2:1.0/0003:3f1c:2a17.0001/hidraw/hidraw1");
  UeventInfo bad_id = Info("add", "/devices/x/hidraw/hidraw1");
  bad_id.hid_id = "0003:3F1C:2A17";
  const Case cases[] = {
      {"usb path, interface 0", Info("add", kAppInterface0), true, 0x3F1C, 0x2A17, 0},
      {"usb path, interface 1", Info("remove", kAppInterface1), true, 0x3F1C, 0x2A17, 1},
      {"port chain behind a hub", Info("add", kBootLoaderBehindHub), true, 0x3F1C, 0x2A16, 0},
      {"no usb interface in the path", Info("add", kVirtual), true, 0x3F1C, 0x2A17, -1},
      {"HID_ID and bInterfaceNumber", props, true, 0x3F1C, 0x2A16, 2},
      {"interface from HID_PHYS", phys, true, 0x3F1C, 0x2A17, 1},
      {"properties before the path", props_win, true, 0x1234, 0x5678, 0},
      {"hex digits in either case", lower, true, 0x3F1C, 0x2A17, 0},
      {"malformed HID_ID, nothing in the path", bad_id, false, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HidFacts f = DeriveHidFacts(c.info);
    EXPECT_EQ(f.ids_known, c.ids_known);
    if (c.ids_known) {
      EXPECT_EQ(f.vendor_id, c.vendor);
      EXPECT_EQ(f.product_id, c.product);
    }
    EXPECT_EQ(f.interface_number, c.interface_number);
  }
}

// The translated event, run through the same decisions as every platform's.
int Decide(const std::optional<device::DeviceChangeEvent>& e) {
  if (!e) return 0;
  return DecideDeviceChange(e->kind, e->device_interface, e->path).code;
}

TEST(UeventTranslator, EventsReachTheDecisionsAsDeviceInterfacePaths) {
  UeventTranslator t;
  EXPECT_EQ(t.Translate(Info("add", kAppInterface0))->path, "HID#VID_3F1C&PID_2A17&MI_00#hidraw3");
  EXPECT_EQ(Decide(t.Translate(Info("add", kAppInterface0))), DEVICE_ARRIVED);
  EXPECT_EQ(Decide(t.Translate(Info("add", kAppInterface1))), 0);
  EXPECT_EQ(Decide(t.Translate(Info("add", kBootLoaderBehindHub))), DEVICE_ARRIVED_BOOT_LOADER);
  EXPECT_EQ(Decide(t.Translate(Info("remove", kBootLoaderBehindHub))), DEVICE_REMOVED);
  EXPECT_EQ(Decide(t.Translate(Info("remove", kAppInterface1))), 0);
  EXPECT_EQ(Decide(t.Translate(Info("remove", kAppInterface0))), DEVICE_REMOVED);
  // Other actions and subsystems are not device-interface arrivals or removals.
  EXPECT_FALSE(t.Translate(Info("bind", kAppInterface0)));
  EXPECT_FALSE(t.Translate(Info("change", kAppInterface0)));
  UeventInfo hid = Info("add", "/devices/x/1-2:1.0/0003:3F1C:2A17.0005");
  hid.subsystem = "hid";
  EXPECT_FALSE(t.Translate(hid));
}

TEST(UeventTranslator, RemovalUsesWhatTheArrivalShowed) {
  // A virtual node's interface is known only from its HID device's
  // properties, which are gone by the time it is removed.
  UeventTranslator t;
  UeventInfo arrival = Info("add", kVirtual);
  arrival.hid_phys = "usb-dummy/input0";
  EXPECT_EQ(Decide(t.Translate(arrival)), DEVICE_ARRIVED);
  EXPECT_EQ(Decide(t.Translate(Info("remove", kVirtual))), DEVICE_REMOVED);
  // Once removed, the node is forgotten.
  EXPECT_EQ(Decide(t.Translate(Info("remove", kVirtual))), 0);

  // A node that was there before the listener started: what the system
  // showed of it then stands in for the arrival.
  UeventInfo present = Info("", kVirtual);
  present.hid_phys = "usb-dummy/input0";
  t.Remember(present);
  EXPECT_EQ(Decide(t.Translate(Info("remove", kVirtual))), DEVICE_REMOVED);
}

std::vector<std::string> Paths(const std::vector<UeventInfo>& infos) {
  std::vector<std::string> out;
  for (const UeventInfo& i : infos) out.push_back(i.devpath);
  return out;
}

TEST(UeventMerger, EveryEventOnceAndTheDaemonsCopyPreferred) {
  std::vector<UeventInfo> out;
  {
    SCOPED_TRACE("daemon running: the kernel's copy waits for the daemon's");
    UeventMerger m(2000, 60000);
    m.FromKernel(7, Info("add", "k7"), true, 0, &out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(m.MsUntilNextExpiry(500), 1500);
    m.FromDaemon(7, Info("add", "d7"), 10, &out);
    m.Expire(5000, &out);
    m.FromKernel(7, Info("add", "late"), true, 5000, &out);
    EXPECT_EQ(Paths(out), std::vector<std::string>{"d7"});
    EXPECT_EQ(m.MsUntilNextExpiry(5000), -1);
  }
  out.clear();
  {
    SCOPED_TRACE("daemon silent: the kernel's copy goes out when its wait runs out");
    UeventMerger m(2000, 60000);
    m.FromKernel(8, Info("add", "k8"), true, 0, &out);
    m.FromKernel(9, Info("remove", "k9"), true, 100, &out);
    m.Expire(1999, &out);
    EXPECT_TRUE(out.empty());
    m.Expire(2000, &out);
    EXPECT_EQ(Paths(out), std::vector<std::string>{"k8"});
    m.FromDaemon(8, Info("add", "d8"), 2050, &out);  // too late: already delivered
    m.Expire(2100, &out);
    EXPECT_EQ(Paths(out), (std::vector<std::string>{"k8", "k9"}));
  }
  out.clear();
  {
    SCOPED_TRACE("no daemon: the kernel's copy goes out at once");
    UeventMerger m(2000, 60000);
    m.FromKernel(10, Info("add", "k10"), false, 0, &out);
    m.FromKernel(11, Info("remove", "k11"), false, 1, &out);
    EXPECT_EQ(Paths(out), (std::vector<std::string>{"k10", "k11"}));
    EXPECT_EQ(m.MsUntilNextExpiry(1), -1);
  }
}

}  // namespace
}  // namespace orvin::test
