// SPDX-License-Identifier: MIT
// orvin-autoprofile's loop on Linux: one thread waits on the focus
// source, the rules file (inotify), the library's callbacks (through a
// pipe) and the next deadline (a settle time, a scan of the running
// programs while a process rule exists), and hands each to the Engine.
// Nothing runs between two of those: with focus rules only, the service
// sleeps until the window manager or the mouse wakes it.
#pragma once

#include <functional>
#include <string>

#include "autoprofile/engine.h"

namespace orvin::autoprofile {

struct ServiceOptions {
  std::string rules_path;   // the rules file (DefaultRulesPath())
  std::string status_path;  // what the service writes about itself (StatusPath())
  // Where the focus comes from: "auto", "x11", "kwin" or "none" (process
  // rules only).
  std::string source = "auto";
  bool load_kwin_script = true;   // false: wait for the script's calls only (tests)
  const char* display = nullptr;  // the X display, null for $DISPLAY
  int scan_ms = 2000;             // the scan of the running programs (kDefaultScanMs)
  // Lines about what the service does; important says whether it is shown
  // without --debug (a refused rules file, a source that failed).
  std::function<void(bool important, const std::string& line)> log;
};

class Service {
 public:
  explicit Service(ServiceOptions options);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Runs until Stop; the library must be loaded. Returns the exit code.
  int Run();
  // Ends Run from any thread or a signal handler.
  static void Stop();
  // Reads the rules file again (SIGHUP), from any thread or a signal handler.
  static void Reload();

 private:
  ServiceOptions options_;
};

}  // namespace orvin::autoprofile
