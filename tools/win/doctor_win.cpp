// SPDX-License-Identifier: MIT
// orvinctl doctor on Windows: the rows that read the system, then the
// library's rows (tools/doctor.h).
//
// The system rows read what Windows itself sees: every HID interface of
// the mouse's vendor that the HID class driver presents, its collection,
// and whether it can be opened for reading and writing (and the system's
// reason when not).
#include <windows.h>
// After windows.h: the setup and HID headers use its types, and hidsdi.h
// brings hidpi.h with the types it needs; neither declares C linkage itself.
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "forms/utf8_paths.h"
#include "tools/cli.h"
#include "tools/doctor.h"

namespace orvin::tools {
namespace {

using doctor::Check;
using doctor::Hex4;
using doctor::kVendor;
using doctor::ModeOfProduct;
using doctor::Verdict;

// The system's own words for an error code, and the code.
std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0 && text != nullptr)
    message = orvin::forms::Utf8FromWide(std::wstring_view(text, length));
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "system error";
  return message + " (error " + std::to_string(error) + ")";
}

// One HID interface of the mouse's vendor.
struct Interface {
  std::string path;
  unsigned product = 0;
  unsigned usage_page = 0;
  unsigned usage = 0;
  // True only once the capabilities were read. Until then usage_page and usage are plain zeros and
  // say nothing about the collection.
  bool collection_known = false;
  bool can_open = false;
  // Meaningful only while can_open is false; it stays 0 after a successful open.
  DWORD error = 0;  // why it cannot be opened for reading and writing
};

// The vendor and product in an interface path ("...#vid_3f1c&pid_2a17...").
bool IdsOfPath(const std::string& path, unsigned* vendor, unsigned* product) {
  // Lower-cased first, since the case of the path's letters is not fixed and the searches below
  // are case-sensitive.
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const size_t vid = lower.find("vid_");
  const size_t pid = lower.find("pid_");
  // Both ids or neither: on false the outputs are untouched. Otherwise the four characters after
  // each tag are read as hex, so "vid_3f1c&pid_2a17" gives 0x3F1C and 0x2A17.
  if (vid == std::string::npos || pid == std::string::npos) return false;
  *vendor = static_cast<unsigned>(std::strtoul(lower.substr(vid + 4, 4).c_str(), nullptr, 16));
  *product = static_cast<unsigned>(std::strtoul(lower.substr(pid + 4, 4).c_str(), nullptr, 16));
  return true;
}

// The collection an interface presents, read without asking for access.
void ReadCollection(const std::wstring& path, Interface* found) {
  // Desired access 0 asks for neither reading nor writing, so the attributes can be queried even
  // on a collection that refuses a read/write open, such as one the system holds.
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  // Not an error for the caller: the product parsed from the path stays, and collection_known
  // stays false, so the report says "unknown".
  if (handle == INVALID_HANDLE_VALUE) return;
  HIDD_ATTRIBUTES attributes{};
  // The HID call expects the structure's size to be filled in beforehand.
  attributes.Size = sizeof attributes;
  // The device's own answer replaces the product id taken from the path; if the call fails, the
  // path's value remains.
  if (HidD_GetAttributes(handle, &attributes)) found->product = attributes.ProductID;
  PHIDP_PREPARSED_DATA data = nullptr;
  if (HidD_GetPreparsedData(handle, &data)) {
    HIDP_CAPS caps{};
    if (HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS) {
      found->usage_page = caps.UsagePage;
      found->usage = caps.Usage;
      // Set after both usages are stored, so a failure at either step above leaves the collection
      // marked as unknown.
      found->collection_known = true;
    }
    // The preparsed data is allocated by the HID library and must be released by it, whether or
    // not the capabilities could be read.
    HidD_FreePreparsedData(data);
  }
  CloseHandle(handle);
}

// Every present HID interface; those of the mouse's vendor are returned,
// *total counts them all.
std::vector<Interface> FindInterfaces(size_t* total) {
  std::vector<Interface> found;
  *total = 0;
  GUID hid_guid;
  HidD_GetHidGuid(&hid_guid);
  HDEVINFO set =
      SetupDiGetClassDevsW(&hid_guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return found;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hid_guid, index, &data);
       ++index) {
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    std::vector<unsigned char> buffer(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr)) continue;
    ++*total;
    const std::wstring wide_path = detail->DevicePath;
    Interface entry;
    entry.path = orvin::forms::Utf8FromWide(wide_path);
    unsigned vendor = 0;
    if (!IdsOfPath(entry.path, &vendor, &entry.product) || vendor != kVendor) continue;
    ReadCollection(wide_path, &entry);
    HANDLE handle =
        CreateFileW(wide_path.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      entry.error = GetLastError();
    } else {
      entry.can_open = true;
      CloseHandle(handle);
    }
    found.push_back(entry);
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

// The configuration collection (0xFF01/2) and the event collection
// (0xFF02/1) are the library's; the others are the system's.
bool LibraryCollection(const Interface& i) {
  // Usage page and usage must match as a pair. An interface whose collection is unknown has 0/0
  // and so does not count as the library's.
  return (i.usage_page == 0xFF01 && i.usage == 2) || (i.usage_page == 0xFF02 && i.usage == 1);
}

Check CheckInterface(const Interface& i) {
  Check check{"interface", Verdict::kOk, "", ""};
  check.subject = i.path;
  check.detail = i.path + " (" + ModeOfProduct(i.product) + " mode, collection " +
                 (i.collection_known ? Hex4(i.usage_page) + "/" + Hex4(i.usage) : "unknown") + ")";
  if (i.can_open) {
    check.detail += ": opens for reading and writing";
    return check;
  }
  check.detail += ": cannot be opened: " + SystemMessage(i.error);
  if (!LibraryCollection(i)) {
    // Windows keeps the mouse's own pointer collection to itself; the
    // library does not need it.
    check.verdict = Verdict::kSkip;
    check.detail += "; the library does not use this collection";
    return check;
  }
  check.verdict = Verdict::kFail;
  if (i.error == ERROR_ACCESS_DENIED || i.error == ERROR_SHARING_VIOLATION) {
    check.advice =
        "another program holds the mouse: close other configuration programs, "
        "then run doctor again";
  } else {
    check.advice = "unplug and replug the mouse (another port if it persists)";
  }
  return check;
}

forms::Json InterfaceJson(const Interface& i) {
  return {{"path", i.path},
          {"productId", i.product},
          {"mode", ModeOfProduct(i.product)},
          {"usagePage", i.usage_page},
          {"usage", i.usage},
          {"canOpen", i.can_open},
          {"whyNot", i.can_open ? "" : SystemMessage(i.error)}};
}

// Every HID interface present, and one check for each of the mouse's.
void MakeInterfaces(doctor::Findings& findings) {
  size_t total = 0;
  const std::vector<Interface> interfaces = FindInterfaces(&total);
  Check system{"system", Verdict::kOk,
               std::to_string(total) + " HID interface" + (total == 1 ? "" : "s") + " present, " +
                   std::to_string(interfaces.size()) + " of vendor " + Hex4(kVendor),
               ""};
  if (interfaces.empty()) {
    system.verdict = Verdict::kFail;
    system.advice = doctor::kPlugIn;
  }
  findings.checks.push_back(system);
  for (const Interface& i : interfaces) {
    findings.checks.push_back(CheckInterface(i));
    findings.lists["interfaces"].push_back(InterfaceJson(i));
  }
}

// Windows's doctor, in the order its lines are printed.
const doctor::Table& WindowsTable() {
  static const doctor::Table table{
      {{"system", "the HID interfaces of the mouse's vendor and whether they open", MakeInterfaces,
        true},
       doctor::kSearchRow,
       doctor::kMouseRow,
       doctor::kFirmwareRow,
       doctor::kLibraryRow},
      "the simulated mouse needs no HID interface",
      {{"interfaces", forms::Json::array()}}};
  return table;
}

void Install(CLI::App& app) {
  app.add_subcommand("doctor",
                     "Check the mouse's HID interfaces and whether they open, the "
                     "library's search, the mouse's mode and versions; exit 0 when "
                     "all is well")
      ->footer(doctor::Describe(WindowsTable()))
      ->callback([] { doctor::Run(WindowsTable()); });
}

// Constructed during static initialization, which hands Install over; nothing else in this file
// calls it.
const CommandRegistrar registrar("doctor", Install);

}  // namespace
}  // namespace orvin::tools
