// SPDX-License-Identifier: MIT
// What orvin-autoprofile's loop does on every system, around the system's
// own wait (poll on Linux, MsgWaitForMultipleObjects on Windows): the
// flags the library's threads and the signal handlers raise, the rules,
// the choice of the focus source, the mouse's hooks, the status file, and
// the work before and after each wait. service_linux.cpp and
// service_win.cpp hold only the waits and their system's handles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "autoprofile/engine.h"
#include "autoprofile/focus_source.h"
#include "autoprofile/processes.h"
#include "autoprofile/service.h"

namespace orvin::autoprofile {

// Each system's: wakes the loop from any thread or a signal handler (a
// byte down a pipe, an event); does nothing before the loop made its wake.
void WakeLoop();
// Each system's: this process's id, for the status file.
int64_t ThisProcessId();

class ServiceLoop {
 public:
  using Clock = Engine::Clock;
  // Opens the focus source of this name; null with *why set when it cannot.
  using SourceOpener = std::function<std::unique_ptr<FocusSource>(
      const std::string& name, FocusSink sink, std::string* why)>;

  // Clears what an earlier run left raised; makes the rules' folder.
  explicit ServiceLoop(const ServiceOptions& options);

  // The rules file as an absolute path.
  const std::filesystem::path& rules_file() const { return rules_file_; }
  void Log(bool important, const std::string& line) const;

  // Chooses the focus source (options.source, or the one this desktop
  // has), falling back to process rules only when it cannot be opened.
  void OpenSource(const SourceOpener& open);
  FocusSource* source() const { return source_.get(); }
  // The source stopped (its display or bus went away).
  void SourceEnded();

  // Registers the library's hooks, reads the rules and, when the mouse is
  // there, applies the rule for the window in front.
  void Start();
  bool Stopping() const;

  // Before a wait: scans the running programs when due, applies what is
  // due and writes the status; returns the longest wait in milliseconds,
  // -1 for none.
  int BeforeWait();
  // After a wait: whether the rules were asked to be read again (SIGHUP,
  // Service::Reload); the system's own watch adds its word to that.
  bool TakeReload();
  void LoadRules();
  // After a wait: the mouse's arrivals, departures and events.
  void AfterWait();
  // At the end: the source closed, the status file removed.
  void Finish();

 private:
  void WriteStatus();

  const ServiceOptions& options_;
  Engine engine_;
  std::unique_ptr<FocusSource> source_;  // after engine_: closed before it
  std::filesystem::path rules_file_;
  std::string rules_error_;
  ProcessScanner scanner_;
  Clock::time_point next_scan_;
  std::string written_;  // the status as last written
};

}  // namespace orvin::autoprofile
