// SPDX-License-Identifier: MIT
// orvinctl doctor on Windows: everything a user checks before filing a bug,
// one line per check with its verdict and what to do.
//
// The system checks read what Windows itself sees: every HID interface of
// the mouse's vendor that the HID class driver presents, its collection,
// and whether it can be opened for reading and writing (and the system's
// reason when not). The mouse's mode, the search reason and the versions
// come through the library's exports, as any host sees them.
#include <windows.h>
// After windows.h: the setup and HID headers use its types, and hidsdi.h
// brings hidpi.h with the types it needs; neither declares C linkage itself.
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hosts/library.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "tools/cli.h"

namespace orvin::tools {
namespace {

constexpr unsigned kVendor = 0x3F1C;
constexpr unsigned kProductApplication = 0x2A17;
constexpr unsigned kProductBootLoader = 0x2A16;

enum class Verdict { kOk, kWarn, kFail, kSkip };

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::kOk: return "ok";
    case Verdict::kWarn: return "warning";
    case Verdict::kFail: return "fail";
    case Verdict::kSkip: return "skipped";
  }
  return "fail";
}

struct Check {
  std::string name;
  Verdict verdict = Verdict::kOk;
  std::string detail;
  std::string advice;  // what to do; empty when nothing is needed
};

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
  return text;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

// The system's own words for an error code, and the code.
std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0 && text != nullptr) message = Narrow(std::wstring(text, length));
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
  bool collection_known = false;
  bool can_open = false;
  DWORD error = 0;  // why it cannot be opened for reading and writing
};

const char* ModeOfProduct(unsigned product) {
  if (product == kProductApplication) return "application";
  if (product == kProductBootLoader) return "boot-loader";
  return "unknown";
}

// The vendor and product in an interface path ("...#vid_3f1c&pid_2a17...").
bool IdsOfPath(const std::string& path, unsigned* vendor, unsigned* product) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const size_t vid = lower.find("vid_");
  const size_t pid = lower.find("pid_");
  if (vid == std::string::npos || pid == std::string::npos) return false;
  *vendor = static_cast<unsigned>(std::strtoul(lower.substr(vid + 4, 4).c_str(), nullptr, 16));
  *product = static_cast<unsigned>(std::strtoul(lower.substr(pid + 4, 4).c_str(), nullptr, 16));
  return true;
}

// The collection an interface presents, read without asking for access.
void ReadCollection(const std::wstring& path, Interface* found) {
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof attributes;
  if (HidD_GetAttributes(handle, &attributes)) found->product = attributes.ProductID;
  PHIDP_PREPARSED_DATA data = nullptr;
  if (HidD_GetPreparsedData(handle, &data)) {
    HIDP_CAPS caps{};
    if (HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS) {
      found->usage_page = caps.UsagePage;
      found->usage = caps.Usage;
      found->collection_known = true;
    }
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
    entry.path = Narrow(wide_path);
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
  return (i.usage_page == 0xFF01 && i.usage == 2) || (i.usage_page == 0xFF02 && i.usage == 1);
}

Check CheckInterface(const Interface& i) {
  Check check{"interface", Verdict::kOk, "", ""};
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

const char* SearchReasonName(int32_t reason) {
  switch (reason) {
    case ORVIN_SEARCH_NOT_YET: return "no search made";
    case ORVIN_SEARCH_FOUND: return "found the mouse";
    case ORVIN_SEARCH_NO_HIDAPI: return "the HID layer is missing";
    case ORVIN_SEARCH_NO_DEVICE: return "no interface of the mouse";
    case ORVIN_SEARCH_NO_PERMISSION: return "an interface of the mouse that this user may not open";
    case ORVIN_SEARCH_OPEN_FAILED: return "an interface of the mouse could not be opened";
    case ORVIN_SEARCH_BUSY: return "another program is using the mouse";
    default: return "unknown reason";
  }
}

struct LibraryFacts {
  std::string mode = "absent";  // application, boot-loader, absent
  int32_t reason = ORVIN_SEARCH_NOT_YET;
};

LibraryFacts AskLibrary() {
  LibraryFacts facts;
  uint16_t status = 0;
  const bool application = orvin::host::Dll().Get_device_status(&status) == RESULT_OK;
  // The search for the application mode, before the boot-loader search
  // below replaces it.
  facts.reason = orvin::host::Dll().Get_last_search_reason();
  if (application) {
    facts.mode = "application";
  } else if (orvin::host::Dll().Open_q7bl_device() == 1) {
    facts.mode = "boot-loader";
  }
  return facts;
}

Check CheckSearch(const LibraryFacts& facts) {
  Check check{"search", Verdict::kOk,
              std::string(SearchReasonName(facts.reason)) + " (reason " +
                  std::to_string(facts.reason) + ")",
              ""};
  if (facts.mode == "absent") check.verdict = Verdict::kFail;
  if (facts.reason == ORVIN_SEARCH_NO_PERMISSION || facts.reason == ORVIN_SEARCH_OPEN_FAILED) {
    check.advice = "see the interface lines above for the system's reason";
  } else if (facts.mode == "absent") {
    check.advice = "plug the mouse in (another port or cable if it is in)";
  }
  return check;
}

Check CheckMode(const LibraryFacts& facts) {
  Check check{"mouse", Verdict::kOk, facts.mode + " mode", ""};
  if (facts.mode == "boot-loader") {
    check.verdict = Verdict::kWarn;
    check.advice =
        "the mouse waits in its boot loader: finish the firmware update "
        "(orvinctl firmware update FILE) to bring it back";
  } else if (facts.mode == "absent") {
    check.verdict = Verdict::kFail;
    check.detail = "the library found no mouse";
  }
  return check;
}

Check CheckVersions(const LibraryFacts& facts) {
  Check check{"firmware", Verdict::kOk, "", ""};
  if (facts.mode != "application") {
    check.verdict = Verdict::kSkip;
    check.detail = "needs the mouse in application mode";
    return check;
  }
  uint16_t firmware = 0, boot_loader = 0;
  if (orvin::host::Dll().Get_fw_version(&firmware) != RESULT_OK ||
      orvin::host::Dll().Get_bl_version(&boot_loader) != RESULT_OK) {
    check.verdict = Verdict::kFail;
    check.detail = "the mouse did not report its versions";
    check.advice = "unplug and replug the mouse; if it persists, report it with this output";
    return check;
  }
  check.detail =
      "firmware " + std::to_string(firmware) + ", boot loader " + std::to_string(boot_loader);
  return check;
}

Check CheckLibrary() {
  Check check{"library", Verdict::kOk, "", ""};
  uint16_t version = 0;
  orvin::host::Dll().Get_dll_version(&version);
  check.detail = orvin::host::LoadedPath() + " version " + std::to_string(version);
  if (version != ORVIN_DLL_VERSION) {
    check.verdict = Verdict::kWarn;
    check.advice = "orvinctl was built for version " + std::to_string(ORVIN_DLL_VERSION) +
                   " of the library: install both from one release";
  }
  return check;
}

nlohmann::json InterfaceJson(const Interface& i) {
  return {{"path", i.path},
          {"productId", i.product},
          {"mode", ModeOfProduct(i.product)},
          {"usagePage", i.usage_page},
          {"usage", i.usage},
          {"canOpen", i.can_open},
          {"whyNot", i.can_open ? "" : SystemMessage(i.error)}};
}

void Doctor() {
  std::vector<Check> checks;
  std::vector<Interface> interfaces;
  if (Simulated()) {
    checks.push_back({"system", Verdict::kSkip, "the simulated mouse needs no HID interface", ""});
  } else {
    size_t total = 0;
    interfaces = FindInterfaces(&total);
    checks.push_back({"system", Verdict::kOk,
                      std::to_string(total) + " HID interface" + (total == 1 ? "" : "s") +
                          " present, " + std::to_string(interfaces.size()) + " of vendor " +
                          Hex4(kVendor),
                      ""});
    if (interfaces.empty()) {
      checks.back().verdict = Verdict::kFail;
      checks.back().advice = "plug the mouse in (another port or cable if it is in)";
    }
    for (const Interface& i : interfaces) checks.push_back(CheckInterface(i));
  }
  const LibraryFacts facts = AskLibrary();
  checks.push_back(CheckSearch(facts));
  checks.push_back(CheckMode(facts));
  checks.push_back(CheckVersions(facts));
  checks.push_back(CheckLibrary());

  const size_t failed = static_cast<size_t>(std::count_if(
      checks.begin(), checks.end(), [](const Check& c) { return c.verdict == Verdict::kFail; }));
  if (Options().json) {
    nlohmann::json list = nlohmann::json::array();
    for (const Check& c : checks) {
      list.push_back({{"check", c.name},
                      {"verdict", VerdictName(c.verdict)},
                      {"detail", c.detail},
                      {"advice", c.advice}});
    }
    nlohmann::json interface_list = nlohmann::json::array();
    for (const Interface& i : interfaces) interface_list.push_back(InterfaceJson(i));
    std::printf("%s\n", nlohmann::json{{"ok", failed == 0},
                                       {"mouseMode", facts.mode},
                                       {"searchReason", facts.reason},
                                       {"checks", list},
                                       {"interfaces", interface_list}}
                            .dump()
                            .c_str());
  } else {
    for (const Check& c : checks) {
      std::printf("%-8s %s: %s\n", VerdictName(c.verdict), c.name.c_str(), c.detail.c_str());
      if (!c.advice.empty()) std::printf("         -> %s\n", c.advice.c_str());
    }
    if (failed == 0) {
      std::printf("verdict: all is well\n");
    } else {
      std::printf("verdict: %zu check%s failed\n", failed, failed == 1 ? "" : "s");
    }
  }
  std::fflush(stdout);
  if (failed != 0)
    throw CommandFailed{kExitFailed, "doctor: " + std::to_string(failed) + " check(s) failed"};
}

void Install(CLI::App& app) {
  app.add_subcommand("doctor",
                     "Check the mouse's HID interfaces and whether they open, the "
                     "library's search, the mouse's mode and versions; exit 0 when "
                     "all is well")
      ->callback(Doctor);
}

const CommandRegistrar registrar("doctor", Install);

}  // namespace
}  // namespace orvin::tools
