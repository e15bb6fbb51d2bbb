// SPDX-License-Identifier: MIT
// What orvin-autoprofile decides and sends: it keeps the rules, the window
// that has the focus, the running programs and what it knows of the mouse,
// and sets the mouse's active profile (and stage) through the library when
// the rule in force changes. Called from one thread only (the service's
// loop); the library's callbacks reach it through that loop.
//
// The owner comes first: when the mouse reports an event and its active
// profile is then not the one that was applied, the owner chose it with
// the mouse's button, and nothing is sent until the focus next moves to
// another window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "autoprofile/rules.h"

namespace orvin::autoprofile {

class Engine {
 public:
  using Clock = std::chrono::steady_clock;

  // log: one line of what the service does (--debug), may be empty.
  explicit Engine(std::function<void(const std::string&)> log = {});

  // New rules apply at once (the owner's choice gives way to them).
  void SetRules(const Rules& rules, Clock::time_point now);
  // Where the focus comes from, and what that means in words.
  void SetSource(const std::string& name, const std::string& note);

  // The focus moved (or the focused window's title changed: same id). The
  // rule is applied once the focus has stayed settle_ms.
  void OnFocus(const Window& window, Clock::time_point now);
  // The running programs, after a scan; applied after settle_ms when the
  // set of names changed.
  void OnProcesses(std::vector<Process> processes, Clock::time_point now);
  // The mouse arrived (in application mode) or left.
  void OnMouseArrived(Clock::time_point now);
  void OnMouseLeft();
  // The mouse reported an event: its active profile is read again.
  void OnMouseEvent();

  // Applies what is due by now.
  void Tick(Clock::time_point now);
  // When Tick has something to do; nullopt when nothing is pending.
  std::optional<Clock::time_point> NextDeadline() const;

  const Rules& rules() const { return rules_; }
  const std::optional<Window>& window() const { return window_; }
  const std::vector<Process>& processes() const { return processes_; }
  Decision decision() const;

  // The whole state as the status file holds it.
  Json StatusJson() const;

  // What was sent, for the tests and the benchmark.
  int switches_sent() const { return switches_sent_; }
  int stages_sent() const { return stages_sent_; }
  bool owner_chose() const { return owner_chose_; }
  // When the last profile switch returned (Clock::time_point{} before any).
  Clock::time_point last_switch() const { return last_switch_; }

 private:
  void Apply(const char* why);
  void Log(const std::string& line) const;

  std::function<void(const std::string&)> log_;
  Rules rules_;
  std::string source_ = "none";
  std::string source_note_;
  std::optional<Window> window_;
  std::vector<Process> processes_;
  std::optional<Clock::time_point> due_;
  bool mouse_present_ = false;
  bool owner_chose_ = false;
  int mouse_profile_ = 0;    // as last read or set; 0 when unknown
  int applied_profile_ = 0;  // what the service last made active (or found right)
  int applied_rule_ = -2;    // -2: nothing applied yet
  int switches_sent_ = 0;
  int stages_sent_ = 0;
  Clock::time_point last_switch_{};
  std::string last_result_;
};

}  // namespace orvin::autoprofile
