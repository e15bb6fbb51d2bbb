// SPDX-License-Identifier: MIT
// orvinctl doctor on Linux: the rows that read the system (hidapi, the
// mouse's USB device, its hidraw nodes, the udev rule), then the library's
// rows (tools/doctor.h), and doctor --report FILE for a bug report.
//
// --root points the system rows at another tree (a system image, or a
// test's fixture).
#if defined(__linux__)
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <grp.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forms/file_io.h"
#include "forms/records.h"
#include "hosts/library.h"
#include "hosts/sim_state.h"
#include "orvin_dll.h"
#include "tools/cli.h"
#include "tools/docgen.h"
#include "tools/doctor.h"

namespace orvin::tools {
namespace {

using doctor::Check;
using doctor::Hex4;
using doctor::kProductApplication;
using doctor::kProductBootLoader;
using doctor::kVendor;
using doctor::ModeOfProduct;
using doctor::Verdict;

// A top-level collection: usage page and usage.
struct Collection {
  unsigned usage_page = 0;
  unsigned usage = 0;
};

// One hidraw node of the mouse. FindNodes fills in the names, product and collections from sysfs,
// and InspectNode the fields about access. While exists is false, owner, group and mode hold only
// their defaults.
struct Node {
  std::string name;      // hidraw3
  std::string path;      // /dev/hidraw3 (under --root when given)
  std::string hid_name;  // 0003:3F1C:2A17.0004, the parent HID device
  unsigned product = 0;
  bool exists = false;  // the device file is there
  std::string owner, group;
  unsigned mode = 0;
  bool acl = false;  // an access ACL is set (uaccess gives one)
  bool can_open = false;
  std::string why_not;  // when !can_open
  std::vector<Collection> collections;
};

struct DoctorOptions {
  std::string root;            // "" for /
  std::string report;          // --report FILE: "" for none
  bool private_names = false;  // --with-private: the report keeps user, home and host names
};

std::string Octal(unsigned mode) {
  char buf[8];
  // Keeps the permission bits with setuid, setgid and sticky, and drops the file type: read and
  // write for owner and group gives 0660.
  std::snprintf(buf, sizeof buf, "%04o", mode & 07777u);
  return buf;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error. The callers build on that:
  // sscanf then finds no number, and an empty descriptor has no collections.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- hidapi -------------------------------------------------------------

Check CheckHidapi() {
  static const char kSoname[] = "libhidapi-hidraw.so.0";
  // Each of these is looked up by name, since a library may load under the right soname and still
  // lack some of them.
  static const char* const kEntryPoints[] = {"hid_init",
                                             "hid_exit",
                                             "hid_enumerate",
                                             "hid_free_enumeration",
                                             "hid_open_path",
                                             "hid_write",
                                             "hid_read_timeout",
                                             "hid_read",
                                             "hid_set_nonblocking",
                                             "hid_send_feature_report",
                                             "hid_get_feature_report",
                                             "hid_close",
                                             "hid_get_manufacturer_string",
                                             "hid_get_product_string",
                                             "hid_get_serial_number_string",
                                             "hid_get_indexed_string",
                                             "hid_error"};
  Check check{"hidapi", Verdict::kOk, "", ""};
  // Kept loaded: the library loads the same file for its search anyway.
  void* lib = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  // Nothing else can be examined without the library, so this failure returns at once with its own
  // advice.
  if (lib == nullptr) {
    check.verdict = Verdict::kFail;
    check.detail = std::string(kSoname) + " not found";
    check.advice = "install hidapi's hidraw build: apt install libhidapi-hidraw0";
    return check;
  }
  // The soname stands in until the loader's link map gives the real path, which shows which of
  // several copies was loaded.
  std::string file = kSoname;
  link_map* map = nullptr;
  if (dlinfo(lib, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
      map->l_name[0] != '\0') {
    file = map->l_name;
  }
  std::vector<std::string> missing;
  for (const char* name : kEntryPoints) {
    if (dlsym(lib, name) == nullptr) missing.push_back(name);
  }
  if (!missing.empty()) {
    check.verdict = Verdict::kFail;
    // Names the first missing function and counts the rest: with two missing, the text ends in
    // "and 1 more".
    check.detail =
        file + " lacks " + missing.front() +
        (missing.size() > 1 ? " and " + std::to_string(missing.size() - 1) + " more" : "");
    check.advice = "reinstall libhidapi-hidraw0, and remove other copies of " +
                   std::string(kSoname) + " from the library path";
    return check;
  }
  check.detail = file;
  return check;
}

// ---- hidraw nodes -------------------------------------------------------

// Top-level collections of a HID report descriptor: the usage page and
// usage in force where each application collection opens at depth 0.
std::vector<Collection> TopLevelCollections(const std::string& desc) {
  // Walks the descriptor item by item. The bytes 06 01 FF set the usage page to 0xFF01, 09 02 set
  // the usage to 2, and A1 01 opens an application collection, which at depth 0 records the pair
  // 0xFF01 and 2.
  std::vector<Collection> out;
  unsigned usage_page = 0, usage = 0;
  int depth = 0;
  size_t i = 0;
  while (i < desc.size()) {
    const uint8_t prefix = static_cast<uint8_t>(desc[i]);
    if (prefix == 0xFE) {  // long item: size in the next byte
      if (i + 1 >= desc.size()) break;
      // A long item has three bytes ahead of its data: prefix, size and tag. With a size byte of 5
      // the walk moves on by 8.
      i += 3 + static_cast<uint8_t>(desc[i + 1]);
      continue;
    }
    // The two lowest bits of the prefix give the data size, where 3 stands for four bytes and the
    // other values for themselves.
    const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    // An item cut off by the end of the data stops the walk; the collections found so far are
    // still returned.
    if (i + 1 + size > desc.size()) break;
    // Data is little-endian, so the bytes 01 FF make 0xFF01. An item without data leaves the value
    // at 0.
    unsigned value = 0;
    for (size_t k = 0; k < size; ++k)
      value |= static_cast<unsigned>(static_cast<uint8_t>(desc[i + 1 + k])) << (8 * k);
    // The mask removes the size bits, so one case covers an item in all its sizes.
    switch (prefix & 0xFC) {
      case 0x04:  // usage page (global)
        usage_page = value;
        break;
      case 0x08:  // usage (local); a 4-byte usage carries its own page
        usage = size == 4 ? (value & 0xFFFF) : value;
        if (size == 4) usage_page = value >> 16;
        break;
      case 0xA0:  // collection
        // Value 1 means an application collection. Other kinds are not recorded but still raise
        // the depth, so that their end items pair up.
        if (depth == 0 && value == 1) out.push_back({usage_page, usage});
        ++depth;
        break;
      case 0xC0:  // end collection
        // A surplus end item must not take the depth below 0, or the next top-level collection
        // would not be seen as one.
        if (depth > 0) --depth;
        break;
      default: break;
    }
    // Local items end with each main item.
    if ((prefix & 0x0C) == 0x00) usage = 0;
    i += 1 + size;
  }
  return out;
}

// Why this user cannot open a node whose open failed with err.
std::string WhyNot(const Node& node, int err) {
  // Owner and mode explain only a refusal of access; other errors, such as a device that is gone,
  // are told in the system's own words.
  if (err != EACCES && err != EPERM) return std::strerror(err);
  std::string why =
      "permission denied: owner " + node.owner + ":" + node.group + ", mode " + Octal(node.mode);
  // Reads fields that InspectNode has to fill in before it opens the node.
  why += node.acl ? ", with an ACL that does not include you" : ", no ACL for the user at the seat";
  return why;
}

void InspectNode(const std::string& dev_path, Node* node) {
  struct stat st {};
  if (stat(dev_path.c_str(), &st) != 0) {
    node->why_not = "the device file is missing";
    return;
  }
  node->exists = true;
  // Owner, group, mode and ACL are gathered before the open because WhyNot puts them into its
  // message.
  node->mode = st.st_mode & 07777u;
  const passwd* pw = getpwuid(st.st_uid);
  // An id without an account is shown as its number.
  node->owner = pw != nullptr ? pw->pw_name : std::to_string(st.st_uid);
  const group* gr = getgrgid(st.st_gid);
  node->group = gr != nullptr ? gr->gr_name : std::to_string(st.st_gid);
  // Size 0 asks only for the length of the attribute. A missing attribute or a file system without
  // ACLs gives a negative result, which counts as no ACL.
  node->acl = getxattr(dev_path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
  // Opening a hidraw node sends nothing to the mouse.
  const int fd = open(dev_path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // The open asked for reading and writing together, so a node that grants only one of them counts
  // as closed.
  if (fd >= 0) {
    node->can_open = true;
    close(fd);
  } else {
    // Errno is passed on directly after the failed open, before another call can change it.
    node->why_not = WhyNot(*node, errno);
  }
}

// The hidraw nodes whose HID device belongs to the mouse's vendor.
std::vector<Node> FindNodes(const DoctorOptions& options) {
  std::vector<Node> nodes;
  const std::string class_dir = options.root + "/sys/class/hidraw";
  std::vector<std::string> names;
  // A directory that cannot be opened leaves the list empty, just as a system without hidraw nodes
  // does; Doctor judges the empty list.
  if (DIR* dir = opendir(class_dir.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (std::strncmp(entry->d_name, "hidraw", 6) == 0) names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  // hidraw2 before hidraw10.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Comparing lengths first gives numeric order, as the names share a prefix; plain text order
    // would put hidraw10 before hidraw2.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const std::string& name : names) {
    const std::string device = class_dir + "/" + name + "/device";
    // The device link ends in the parent HID device's name.
    char target[4096];
    // One byte is held back because readlink does not terminate the text; the zero is added below.
    const ssize_t len = readlink(device.c_str(), target, sizeof target - 1);
    if (len <= 0) continue;
    target[len] = '\0';
    std::string hid_name = target;
    // Keeps only the last part of the link: ../../../0003:3F1C:2A17.0004 becomes
    // 0003:3F1C:2A17.0004.
    const size_t slash = hid_name.find_last_of('/');
    if (slash != std::string::npos) hid_name.erase(0, slash + 1);
    unsigned bus = 0, vendor = 0, product = 0, instance = 0;
    // From 0003:3F1C:2A17.0004 this reads bus 3, vendor 3F1C, product 2A17 and instance 4, all in
    // hexadecimal. A name that does not give all four numbers is passed over, as is another
    // vendor's device.
    if (std::sscanf(hid_name.c_str(), "%x:%x:%x.%x", &bus, &vendor, &product, &instance) != 4 ||
        vendor != kVendor) {
      continue;
    }
    Node node;
    node.name = name;
    node.path = options.root + "/dev/" + name;
    node.hid_name = hid_name;
    node.product = product;
    // The descriptor comes from sysfs and not from the node, so the collections can be known even
    // when the node cannot be opened.
    node.collections = TopLevelCollections(ReadFile(device + "/report_descriptor"));
    InspectNode(node.path, &node);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The mouse's USB devices as sysfs lists them, whether or not the kernel
// gave them hidraw nodes.
struct UsbDevice {
  std::string name;  // 1-2
  unsigned product = 0;
};

// Tells a mouse that is not plugged in from one that is but got no hidraw node.
std::vector<UsbDevice> FindUsbDevices(const DoctorOptions& options) {
  std::vector<UsbDevice> devices;
  const std::string bus_dir = options.root + "/sys/bus/usb/devices";
  if (DIR* dir = opendir(bus_dir.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const std::string base = bus_dir + "/" + entry->d_name;
      unsigned vendor = 0, product = 0;
      // Entries for interfaces, such as 1-2:1.0, have no idVendor file. ReadFile then gives an
      // empty string, sscanf finds no number, and the entry is skipped.
      if (std::sscanf(ReadFile(base + "/idVendor").c_str(), "%x", &vendor) != 1 ||
          vendor != kVendor) {
        continue;
      }
      // If the product cannot be read it stays 0, and the device is listed as an unknown product.
      std::sscanf(ReadFile(base + "/idProduct").c_str(), "%x", &product);
      devices.push_back({entry->d_name, product});
    }
    closedir(dir);
  }
  // The directory is read in no particular order; sorting keeps the output the same from run to
  // run.
  std::sort(devices.begin(), devices.end(),
            [](const UsbDevice& a, const UsbDevice& b) { return a.name < b.name; });
  return devices;
}

std::string CollectionsText(const std::vector<Collection>& collections) {
  if (collections.empty()) return "no collections read";
  std::string text;
  for (const Collection& c : collections) {
    if (!text.empty()) text += ", ";
    // The page is written in hexadecimal and the usage in decimal, as in 0xFF01/2.
    text += Hex4(c.usage_page) + "/" + std::to_string(c.usage);
  }
  return text;
}

bool HasCollection(const Node& node, unsigned page, unsigned usage) {
  return std::any_of(node.collections.begin(), node.collections.end(),
                     [&](const Collection& c) { return c.usage_page == page && c.usage == usage; });
}

// The verdict rests on can_open alone; mode, owner and collections only go into the text. Doctor
// may still lower a failure to a warning when the udev rule explains it.
Check CheckNode(const Node& node) {
  Check check{"hidraw-node", Verdict::kOk, "", ""};
  check.subject = node.path;
  check.detail = node.path + ": ";
  check.detail += ModeOfProduct(node.product) + " mode (" + node.hid_name + ")";
  if (node.exists) {
    check.detail += ", owner " + node.owner + ":" + node.group + ", mode " + Octal(node.mode) +
                    (node.acl ? " with ACL" : "");
  }
  check.detail += "; collections " + CollectionsText(node.collections);
  if (!node.can_open) {
    check.verdict = Verdict::kFail;
    check.detail += "; you cannot open it (" + node.why_not + ")";
    // A node that exists but is closed needs its access granted anew by replugging. One that sysfs
    // lists without a file in /dev points at udev itself, and that cure is the one needing root.
    check.advice =
        node.exists
            ? "unplug and replug the mouse; its access goes to the user logged in at the seat"
            : "the kernel lists the node but /dev has none: start udev (systemctl start "
              "systemd-udevd, needs root)";
    check.needs_root = !node.exists;
  } else {
    check.detail += "; you can open it";
  }
  return check;
}

// ---- udev rule ----------------------------------------------------------

struct RuleMatch {
  // Stays empty when no rule file is found, which Doctor tests for. The flags below add up over
  // the whole file, so they may come from different lines.
  std::string file;  // the rule file in force
  bool application = false;
  bool boot_loader = false;
  bool grants = false;  // the matching line grants access (uaccess, MODE, GROUP)
};

// Value of KEY=="value" (or KEY="value" for assignments) on a rule line.
std::string RuleValue(const std::string& line, const std::string& key, const char* op) {
  // The operator and the opening quote are part of the text searched for, so MODE with = does not
  // find MODE=="0660", which is a comparison.
  const std::string needle = key + op + "\"";
  size_t at = 0;
  while ((at = line.find(needle, at)) != std::string::npos) {
    // The key must stand alone ("KERNELS" is not "KERNEL").
    if (at == 0 || line[at - 1] == ' ' || line[at - 1] == ',' || line[at - 1] == '\t') {
      // On KERNEL=="hidraw*" the value runs from after the opening quote to the next one, giving
      // hidraw*.
      const size_t start = at + needle.size();
      const size_t end = line.find('"', start);
      if (end != std::string::npos) return line.substr(start, end - start);
    }
    at += needle.size();
  }
  // A key that is absent and one with an empty value look the same to the callers: both count as
  // not set.
  return "";
}

// Does one rule line match a hidraw node whose HID device is hid_name?
// Reads only the keys a device-access rule for this mouse uses.
bool LineMatches(const std::string& line, const std::string& hid_name, unsigned product) {
  const std::string subsystem = RuleValue(line, "SUBSYSTEM", "==");
  const std::string kernel = RuleValue(line, "KERNEL", "==");
  // Lines that name neither a subsystem nor a kernel name, such as labels and jumps, are not
  // device rules for a node.
  if (subsystem.empty() && kernel.empty()) return false;
  if (!subsystem.empty() && fnmatch(subsystem.c_str(), "hidraw", 0) != 0) return false;
  // The pattern is tried on the sample name hidraw0, not on the node's own: hidraw* matches, a
  // rule for hidraw3 alone does not.
  if (!kernel.empty() && fnmatch(kernel.c_str(), "hidraw0", 0) != 0) return false;
  const std::string kernels = RuleValue(line, "KERNELS", "==");
  const std::string vendor = RuleValue(line, "ATTRS{idVendor}", "==");
  const std::string product_attr = RuleValue(line, "ATTRS{idProduct}", "==");
  // A line that names neither the HID device nor the vendor would apply to other makers' devices
  // too, so it does not count as a rule for this mouse.
  if (kernels.empty() && vendor.empty()) return false;
  // For fnmatch 0 means a match. The pattern 0003:3F1C:* fits 0003:3F1C:2A17.0004, and the case of
  // the hex digits does not matter.
  if (!kernels.empty() && fnmatch(kernels.c_str(), hid_name.c_str(), FNM_CASEFOLD) != 0)
    return false;
  char hex[8];
  if (!vendor.empty()) {
    // Sysfs writes the ids as four hex digits, so the number is brought into that form before the
    // pattern is tried on it.
    std::snprintf(hex, sizeof hex, "%04x", kVendor);
    if (fnmatch(vendor.c_str(), hex, FNM_CASEFOLD) != 0) return false;
  }
  // A line with a vendor and no product holds for both modes of the mouse.
  if (!product_attr.empty()) {
    std::snprintf(hex, sizeof hex, "%04x", product);
    if (fnmatch(product_attr.c_str(), hex, FNM_CASEFOLD) != 0) return false;
  }
  return true;
}

bool LineGrants(const std::string& line) {
  // The word uaccess is searched for as plain text because it is added with TAG+=, an operator not
  // covered by the two lookups beside it. For MODE and GROUP it is their presence that counts.
  return line.find("uaccess") != std::string::npos || !RuleValue(line, "MODE", "=").empty() ||
         !RuleValue(line, "GROUP", "=").empty();
}

// udev reads the rule directories in this order; a file of the same name
// in an earlier one hides the later ones.
std::vector<std::string> RuleDirectories(const DoctorOptions& options) {
  std::vector<std::string> dirs;
  for (const char* dir : {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
                          "/usr/lib/udev/rules.d", "/lib/udev/rules.d"}) {
    dirs.push_back(options.root + dir);
  }
  return dirs;
}

Check CheckRule(const DoctorOptions& options, const std::vector<Node>& nodes, RuleMatch* match) {
  static const char kRuleFile[] = "70-orvin.rules";
  Check check{"udev-rule", Verdict::kOk, "", ""};
  std::string file;
  for (const std::string& dir : RuleDirectories(options)) {
    const std::string candidate = dir + "/" + kRuleFile;
    if (access(candidate.c_str(), F_OK) == 0) {
      file = candidate;
      break;
    }
  }
  if (file.empty()) {
    check.verdict = Verdict::kFail;
    check.detail = std::string(kRuleFile) + " is in none of the udev rule directories";
    check.advice =
        "install the package liborvin-dll0 (it holds the rule), then unplug and "
        "replug the mouse; or, as root: copy the rule to /etc/udev/rules.d/ and run "
        "udevadm control --reload && udevadm trigger";
    check.needs_root = true;
    return check;
  }
  match->file = file;
  // The names to test: the nodes present, else a mouse in either mode.
  std::vector<std::pair<std::string, unsigned>> devices;
  for (const Node& node : nodes) devices.emplace_back(node.hid_name, node.product);
  if (devices.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "0003:%04X:%04X.0001", kVendor, kProductApplication);
    devices.emplace_back(name, kProductApplication);
    std::snprintf(name, sizeof name, "0003:%04X:%04X.0001", kVendor, kProductBootLoader);
    devices.emplace_back(name, kProductBootLoader);
  }
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    for (const auto& device : devices) {
      if (!LineMatches(line, device.first, device.second)) continue;
      if (LineGrants(line)) match->grants = true;
      if (device.second == kProductApplication) match->application = true;
      if (device.second == kProductBootLoader) match->boot_loader = true;
    }
  }
  check.detail = file;
  const bool every_mode = nodes.empty() ? (match->application && match->boot_loader)
                                        : (match->application || match->boot_loader);
  if (!match->grants || !every_mode) {
    check.verdict = Verdict::kFail;
    check.detail += nodes.empty() ? " does not give access to the mouse in both modes"
                                  : " does not match the mouse's node";
    check.advice =
        "replace it with the rule of the package liborvin-dll0 (needs root), then "
        "unplug and replug the mouse";
    check.needs_root = true;
  } else {
    check.detail += nodes.empty() ? " matches the mouse in application and boot-loader mode"
                                  : " matches the mouse's node";
  }
  return check;
}

// ---- the rows -------------------------------------------------------------

// What the system rows found, for the rows after them and for --json.
struct LinuxProbe {
  DoctorOptions options;
  std::vector<UsbDevice> usb;
  std::vector<Node> nodes;
};

LinuxProbe& Probe() {
  static LinuxProbe probe;
  return probe;
}

forms::Json NodeJson(const Node& node) {
  forms::Json collections = forms::Json::array();
  for (const Collection& c : node.collections) {
    collections.push_back({{"usagePage", c.usage_page}, {"usage", c.usage}});
  }
  return {{"node", node.path},
          {"hidDevice", node.hid_name},
          {"productId", node.product},
          {"mode", ModeOfProduct(node.product)},
          {"owner", node.owner},
          {"group", node.group},
          {"permissions", node.exists ? Octal(node.mode) : ""},
          {"acl", node.acl},
          {"canOpen", node.can_open},
          {"whyNot", node.why_not},
          {"collections", collections}};
}

void MakeHidapi(doctor::Findings& findings) { findings.checks.push_back(CheckHidapi()); }

// Plugged in or not: the USB device, apart from its hidraw nodes.
void MakeUsbDevice(doctor::Findings& findings) {
  LinuxProbe& probe = Probe();
  probe.usb = FindUsbDevices(probe.options);
  probe.nodes = FindNodes(probe.options);
  for (const UsbDevice& d : probe.usb) {
    findings.lists["usbDevices"].push_back(
        {{"device", d.name}, {"productId", Hex4(d.product)}, {"mode", ModeOfProduct(d.product)}});
  }
  for (const Node& node : probe.nodes) findings.lists["nodes"].push_back(NodeJson(node));
  Check device{"usb-device", Verdict::kOk, "", ""};
  if (!probe.usb.empty()) {
    for (const UsbDevice& d : probe.usb) {
      device.detail += (device.detail.empty() ? "" : ", ") + std::string("USB device ") + d.name +
                       " (" + ModeOfProduct(d.product) + " mode)";
    }
  } else if (!probe.nodes.empty()) {
    device.detail = "seen through its hidraw nodes";
  } else {
    device.verdict = Verdict::kFail;
    device.detail = "no USB device of vendor " + Hex4(kVendor) + ": the mouse is not plugged in";
    device.advice = doctor::kPlugIn;
  }
  findings.checks.push_back(device);
}

void MakeNodeList(doctor::Findings& findings) {
  const LinuxProbe& probe = Probe();
  Check node_list{"hidraw-nodes", Verdict::kOk, std::to_string(probe.nodes.size()) + " node(s)",
                  ""};
  if (probe.nodes.empty() && probe.usb.empty()) {
    node_list.verdict = Verdict::kSkip;
    node_list.detail = "needs the mouse plugged in";
  } else if (probe.nodes.empty()) {
    node_list.verdict = Verdict::kFail;
    node_list.detail = "the mouse is plugged in, but the kernel gave it no hidraw node";
    node_list.advice =
        "load the kernel's hidraw and usbhid drivers (modprobe hidraw usbhid, "
        "needs root), then unplug and replug the mouse";
    node_list.needs_root = true;
  }
  findings.checks.push_back(node_list);
}

void MakeNodes(doctor::Findings& findings) {
  for (const Node& node : Probe().nodes) {
    Check check = CheckNode(node);
    if (!HasCollection(node, 0xFF01, 2) && !HasCollection(node, 0xFF02, 1) &&
        !node.collections.empty() && check.verdict == Verdict::kOk) {
      check.detail += " (neither the configuration nor the event collection)";
    }
    findings.checks.push_back(check);
  }
}

// The rule, and what it means for the nodes checked before it: a node
// closed to this user because the rule is missing or wrong, or right but
// not applied yet, shows the symptom; the rule's check carries the verdict
// and the one piece of advice.
void MakeRule(doctor::Findings& findings) {
  const LinuxProbe& probe = Probe();
  RuleMatch match;
  Check rule = CheckRule(probe.options, probe.nodes, &match);
  std::vector<Check*> node_checks;  // in the order of probe.nodes
  for (Check& check : findings.checks) {
    if (check.id == "hidraw-node") node_checks.push_back(&check);
  }
  for (size_t k = 0; k < node_checks.size() && k < probe.nodes.size(); ++k) {
    Check& check = *node_checks[k];
    if (check.verdict == Verdict::kFail && probe.nodes[k].exists &&
        rule.verdict == Verdict::kFail) {
      check.verdict = Verdict::kWarn;
      check.advice.clear();
      check.detail += "; the udev rule is the cause";
    }
  }
  const bool closed = std::any_of(probe.nodes.begin(), probe.nodes.end(),
                                  [](const Node& n) { return n.exists && !n.can_open; });
  if (!match.file.empty() && match.grants && closed) {
    for (Check* check : node_checks) {
      if (check->verdict != Verdict::kFail) continue;
      check->verdict = Verdict::kWarn;
      check->advice.clear();
      check->detail += "; the rule is not applied to it yet";
    }
    rule.verdict = Verdict::kFail;
    rule.detail += ", but not applied to the node";
    rule.advice =
        "unplug and replug the mouse (its access goes to the user logged in "
        "at the seat), or, as root, run udevadm control --reload && "
        "udevadm trigger";
    rule.needs_root = true;
  }
  findings.checks.push_back(rule);
}

// Linux's doctor, in the order its lines are printed.
const doctor::Table& LinuxTable() {
  static const doctor::Table table{
      {{"hidapi", "hidapi's hidraw build and its entry points", MakeHidapi, true},
       {"usb-device", "the mouse's USB device in sysfs", MakeUsbDevice, true},
       {"hidraw-nodes", "the hidraw nodes the kernel gave it", MakeNodeList, true},
       {"hidraw-node", "each node: owner, mode, ACL, collections, whether it opens", MakeNodes,
        true},
       {"udev-rule", "the udev rule that gives the seat's user the nodes", MakeRule, true},
       doctor::kMouseRow,
       doctor::kFirmwareRow,
       doctor::kLibraryRow},
      "the simulated mouse needs no hidapi, node or rule",
      {{"usbDevices", forms::Json::array()}, {"nodes", forms::Json::array()}}};
  return table;
}

void Doctor(const DoctorOptions& options) {
  Probe().options = options;
  doctor::Run(LinuxTable());
}

// ---- doctor --report FILE ----------------------------------------------------

// The words of a command line for a shell: each in single quotes.
std::string ShellWords(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    line += (line.empty() ? "'" : " '");
    for (char c : w) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += "'";
  }
  return line;
}

// This orvinctl run again with other arguments: what it prints on
// standard output and standard error, and how it ended.
std::string RunSelf(const std::vector<std::string>& args) {
  char self[4096] = {};
  const ssize_t size = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::vector<std::string> words = {size > 0 ? std::string(self, static_cast<size_t>(size))
                                             : std::string("orvinctl")};
  words.insert(words.end(), args.begin(), args.end());
  std::string out;
  FILE* pipe = popen((ShellWords(words) + " 2>&1 </dev/null").c_str(), "r");
  if (pipe == nullptr) return "(could not be run: " + std::string(std::strerror(errno)) + ")\n";
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  out += "(exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")\n";
  return out;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  if (from.size() < 2) return;  // "/" or a one-letter name would hit everything
  for (size_t at = 0; (at = text->find(from, at)) != std::string::npos; at += to.size())
    text->replace(at, from.size(), to);
}

// The report without what names the user: the home folder, the user's
// and the host's names.
std::string WithoutPrivateNames(std::string text) {
  const char* home = std::getenv("HOME");
  if (home != nullptr) ReplaceAll(&text, home, "~");
  if (const passwd* user = getpwuid(getuid())) {
    if (user->pw_dir != nullptr) ReplaceAll(&text, user->pw_dir, "~");
    if (user->pw_name != nullptr && std::strcmp(user->pw_name, "root") != 0)
      ReplaceAll(&text, user->pw_name, "USER");
  }
  char host[256] = {};
  if (gethostname(host, sizeof(host) - 1) == 0) ReplaceAll(&text, host, "HOST");
  return text;
}

// doctor's findings and a --debug trace of status and info, in one file
// for a bug report.
void Report(const DoctorOptions& options) {
  std::vector<std::string> global;
  if (Simulated()) global.push_back("--simulate");
  std::vector<std::string> doctor = global;
  doctor.push_back("doctor");
  if (!options.root.empty()) doctor.insert(doctor.end(), {"--root", options.root});
  // The runs below see the simulated mouse this one sees.
  if (Simulated()) {
    const std::string state = host::sim_state_detail::Text(host::Dll().Sim_state_file);
    setenv(host::kSimStateVariable, state.c_str(), 1);
  }
  std::string text =
      "orvinctl doctor --report: the system, the mouse and a trace of status "
      "and info, for a bug report\n";
  const std::vector<std::vector<std::string>> runs = {
      doctor, {"--debug", "status"}, {"--debug", "info"}};
  for (std::vector<std::string> run : runs) {
    if (run != doctor) run.insert(run.begin(), global.begin(), global.end());
    std::string shown = "orvinctl";
    for (const std::string& w : run) shown += " " + w;
    text += "\n==== " + shown + "\n" + RunSelf(run);
  }
  if (!options.private_names) text = WithoutPrivateNames(text);
  forms::WriteTextFile(options.report, text);
  if (Options().json) {
    std::printf("%s\n", forms::Json{{"report", options.report}}.dump().c_str());
  } else {
    std::printf("report written to %s%s\n", options.report.c_str(),
                options.private_names ? "" : " (the home folder, user and host names replaced)");
  }
}

void InstallDoctor(CLI::App& app) {
  static DoctorOptions options;
  CLI::App* doctor = app.add_subcommand(
      "doctor",
      "Check hidapi, the mouse's nodes and their permissions, the udev rule, the "
      "mouse's mode and versions; exit 0 when all is well");
  doctor->footer(doctor::Describe(LinuxTable()));
  CompleteFiles(doctor->add_option(
                    "--root", options.root,
                    "Check the system files under this directory instead of / (a system image)"),
                Completion::Names::kFolders);
  CompleteFiles(doctor->add_option(
      "--report", options.report,
      "Write doctor's findings and a --debug trace of status and info to FILE, for a bug "
      "report; the home folder, user and host names are replaced"));
  doctor->add_flag("--with-private", options.private_names,
                   "With --report: keep the home folder, user and host names");
  doctor->callback([] {
    if (options.report.empty()) {
      Doctor(options);
    } else {
      Report(options);
    }
  });
}

const CommandRegistrar doctor_registrar("doctor", InstallDoctor);

}  // namespace
}  // namespace orvin::tools

#endif  // __linux__
