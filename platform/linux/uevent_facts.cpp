// SPDX-License-Identifier: MIT
#include "platform/linux/uevent_facts.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace orvin::platform::udev {
namespace {

using Kind = device::DeviceChangeEvent::Kind;

std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Parses text[pos, pos+len) as hexadecimal; false on any other character.
bool ParseHex(const std::string& text, size_t pos, size_t len, uint32_t* out) {
  if (len == 0 || len > 8 || pos + len > text.size()) return false;
  uint32_t v = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    if (!std::isxdigit(c)) return false;
    v = v * 16 + static_cast<uint32_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  *out = v;
  return true;
}

// Parses text[pos, end) as a decimal number; false when empty or not digits.
bool ParseDecimal(const std::string& text, size_t pos, size_t end, int* out) {
  if (pos >= end || end > text.size() || end - pos > 6) return false;
  int v = 0;
  for (size_t i = pos; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}

bool IdsFromHidId(const std::string& hid_id, uint16_t* vendor, uint16_t* product) {
  // "BBBB:VVVVVVVV:PPPPPPPP"
  uint32_t bus = 0, v = 0, p = 0;
  if (hid_id.size() != 22 || hid_id[4] != ':' || hid_id[13] != ':') return false;
  if (!ParseHex(hid_id, 0, 4, &bus) || !ParseHex(hid_id, 5, 8, &v) ||
      !ParseHex(hid_id, 14, 8, &p)) {
    return false;
  }
  if (v > 0xFFFF || p > 0xFFFF) return false;
  *vendor = static_cast<uint16_t>(v);
  *product = static_cast<uint16_t>(p);
  return true;
}

// A HID device's sysfs name: "BBBB:VVVV:PPPP.NNNN".
bool IdsFromHidName(const std::string& name, uint16_t* vendor, uint16_t* product) {
  uint32_t bus = 0, v = 0, p = 0, n = 0;
  if (name.size() != 19 || name[4] != ':' || name[9] != ':' || name[14] != '.') return false;
  if (!ParseHex(name, 0, 4, &bus) || !ParseHex(name, 5, 4, &v) || !ParseHex(name, 10, 4, &p) ||
      !ParseHex(name, 15, 4, &n)) {
    return false;
  }
  *vendor = static_cast<uint16_t>(v);
  *product = static_cast<uint16_t>(p);
  return true;
}

// A USB interface's sysfs name: "<bus>-<port>[.<port>...]:<configuration>.<interface>".
bool InterfaceFromUsbName(const std::string& name, int* interface_number) {
  const size_t dash = name.find('-');
  const size_t colon = name.find(':');
  if (dash == std::string::npos || colon == std::string::npos || dash > colon) return false;
  int number = 0;
  if (!ParseDecimal(name, 0, dash, &number)) return false;
  size_t pos = dash + 1;
  while (pos < colon) {  // the port chain
    size_t dot = name.find('.', pos);
    if (dot == std::string::npos || dot > colon) dot = colon;
    if (!ParseDecimal(name, pos, dot, &number)) return false;
    pos = dot + 1;
  }
  const size_t dot = name.find('.', colon + 1);
  if (dot == std::string::npos) return false;
  int configuration = 0;
  if (!ParseDecimal(name, colon + 1, dot, &configuration)) return false;
  return ParseDecimal(name, dot + 1, name.size(), interface_number);
}

bool InterfaceFromPhys(const std::string& phys, int* interface_number) {
  const size_t slash = phys.rfind("/input");
  if (slash == std::string::npos) return false;
  return ParseDecimal(phys, slash + 6, phys.size(), interface_number);
}

}  // namespace

HidFacts DeriveHidFacts(const UeventInfo& info) {
  HidFacts facts;
  const std::vector<std::string> parts = PathParts(info.devpath);
  facts.ids_known = IdsFromHidId(info.hid_id, &facts.vendor_id, &facts.product_id);
  // The part nearest the node wins: it is the HID device (or USB
  // interface) the node belongs to.
  for (auto it = parts.rbegin(); !facts.ids_known && it != parts.rend(); ++it) {
    facts.ids_known = IdsFromHidName(*it, &facts.vendor_id, &facts.product_id);
  }
  if (info.usb_interface >= 0) {
    facts.interface_number = info.usb_interface;
  } else {
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      if (InterfaceFromUsbName(*it, &facts.interface_number)) break;
    }
    if (facts.interface_number < 0) InterfaceFromPhys(info.hid_phys, &facts.interface_number);
  }
  return facts;
}

std::string InterfacePathFor(const HidFacts& facts, const std::string& node) {
  char ids[48];
  if (facts.interface_number >= 0) {
    std::snprintf(ids, sizeof ids, "HID#VID_%04X&PID_%04X&MI_%02d#", facts.vendor_id,
                  facts.product_id, facts.interface_number);
  } else {
    std::snprintf(ids, sizeof ids, "HID#VID_%04X&PID_%04X#", facts.vendor_id, facts.product_id);
  }
  return ids + node;
}

void UeventTranslator::Remember(const UeventInfo& present) {
  if (present.subsystem != "hidraw") return;
  const HidFacts facts = DeriveHidFacts(present);
  if (facts.ids_known) arrived_[present.devpath] = facts;
}

std::optional<device::DeviceChangeEvent> UeventTranslator::Translate(const UeventInfo& info) {
  if (info.subsystem != "hidraw") return std::nullopt;
  Kind kind = Kind::kOther;
  if (info.action == "add") kind = Kind::kArrival;
  if (info.action == "remove") kind = Kind::kRemoveComplete;
  if (kind == Kind::kOther) return std::nullopt;

  HidFacts facts = DeriveHidFacts(info);
  if (kind == Kind::kArrival) {
    if (facts.ids_known) arrived_[info.devpath] = facts;
  } else {
    auto known = arrived_.find(info.devpath);
    if (known != arrived_.end()) {
      if (!facts.ids_known) {
        facts.ids_known = true;
        facts.vendor_id = known->second.vendor_id;
        facts.product_id = known->second.product_id;
      }
      if (facts.interface_number < 0) facts.interface_number = known->second.interface_number;
      arrived_.erase(known);
    }
  }
  if (!facts.ids_known) return std::nullopt;

  const size_t slash = info.devpath.rfind('/');
  const std::string node =
      slash == std::string::npos ? info.devpath : info.devpath.substr(slash + 1);
  device::DeviceChangeEvent event;
  event.kind = kind;
  event.device_interface = true;
  event.path = InterfacePathFor(facts, node);
  return event;
}

}  // namespace orvin::platform::udev
