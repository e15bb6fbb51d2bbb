// SPDX-License-Identifier: MIT
// orvinctl status | version
#include <cstdio>

#include "forms/records.h"
#include "hosts/library.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "tools/cli.h"

namespace orvin::tools {
namespace {

void PrintJson(const forms::Json& doc) { std::printf("%s\n", doc.dump().c_str()); }

// Is the mouse there, and which mode does the link open to? The status
// check looks for the application mode; a mouse in its boot loader is
// found by opening that link instead.
void Status() {
  uint16_t status = 0;
  const uint8_t result = orvin::host::Dll().Get_device_status(&status);
  // The boot-loader search below must not hide why this one failed.
  const int reason = orvin::host::Dll().Get_last_search_reason();
  const char* mode = nullptr;
  if (result == RESULT_OK) {
    mode = "application";
  } else if (orvin::host::Dll().Open_q7bl_device() == 1) {
    mode = "boot-loader";
  }
  if (Options().json) {
    PrintJson(forms::StatusRecord(mode != nullptr ? mode : "none", status));
  } else if (mode != nullptr) {
    std::printf("mouse: present\nlink: open to the %s (product %s)\n", mode,
                mode[0] == 'a' ? "0x2A17" : "0x2A16");
    if (mode[0] == 'b') std::printf("state: %s\n", forms::BootLoaderNotice().c_str());
  }
  if (mode == nullptr) {
    throw CommandFailed{kExitNoDevice,
                        NoMouseMessage("no mouse found (vendor 0x3F1C, product 0x2A17 or 0x2A16); "
                                       "'orvinctl doctor' shows why",
                                       reason)};
  }
}

void Version() {
  uint16_t version = 0;
  if (orvin::host::Dll().Get_dll_version(&version) != RESULT_OK) {
    throw CommandFailed{kExitFailed, "the library did not report its version"};
  }
  if (Options().json) {
    PrintJson(forms::DllVersionRecord(version));
  } else {
    std::printf("orvin_dll version %u\n", static_cast<unsigned>(version));
  }
}

void InstallStatus(CLI::App& app) {
  app.add_subcommand("status", "Show whether the mouse is there and which mode it is in")
      ->callback(Status);
  app.add_subcommand("version", "Show the library version")->callback(Version);
}

const CommandRegistrar status_registrar("status", InstallStatus);

}  // namespace
}  // namespace orvin::tools
