// SPDX-License-Identifier: MIT
// The library's exports by name, each with its arguments as a row of
// integers: what the page's JavaScript and the wire-log script can pass.
// A pointer argument is an address; a record passed by value is passed
// by its address and copied here; the launch commands take (profile,
// button, target address, target length) and build their record here, so
// the record's layout never leaves C++. The three callback registrations
// take no argument and register the host's callbacks (SetHostCallbacks);
// Set_log_callback takes the level alone and registers the host's log
// hook (none: the hook is removed).
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvin_diag.h"
#include "orvin_dll.h"

namespace orvin::web {

using ExportFn = int64_t (*)(const intptr_t* args);

struct ExportEntry {
  const char* name;
  int argc;
  ExportFn fn;
};

// The table, and its entry of this name (null for none).
const ExportEntry* Exports(size_t* count);
const ExportEntry* FindExport(const char* name);
// The page's whole-mouse backup and restore through the JSON forms, run
// like exports (forms_web.cpp; the page's build only).
const ExportEntry* FormsExports(size_t* count);

struct HostCallbacks {
  FirmwareProgressCallback progress = nullptr;
  DeviceChangeCallback change = nullptr;
  CaptureCallback capture = nullptr;
  LogCallback log = nullptr;
};
void SetHostCallbacks(const HostCallbacks& callbacks);

}  // namespace orvin::web
