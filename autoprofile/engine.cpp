// SPDX-License-Identifier: MIT
#include "autoprofile/engine.h"

#include <algorithm>
#include <memory>

#include "hosts/library.h"

namespace orvin::autoprofile {
namespace {

std::vector<std::string> Names(const std::vector<Process>& processes) {
  std::vector<std::string> names;
  names.reserve(processes.size());
  for (const Process& p : processes) names.push_back(p.executable.empty() ? p.name : p.executable);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Describe(const Window& w) {
  return "class \"" + w.window_class + "\", title \"" + w.title + "\", pid " +
         std::to_string(w.pid) + (w.executable.empty() ? "" : ", " + w.executable);
}

}  // namespace

Engine::Engine(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

void Engine::Log(const std::string& line) const {
  if (log_) log_(line);
}

void Engine::SetRules(const Rules& rules, Clock::time_point) {
  rules_ = rules;
  owner_chose_ = false;
  Log("rules: " + std::to_string(rules.rules.size()) + " rule(s), default profile " +
      std::to_string(rules.default_profile) + ", settle " + std::to_string(rules.settle_ms) +
      " ms");
  due_.reset();
  Apply("the rules changed");
}

void Engine::SetSource(const std::string& name, const std::string& note) {
  source_ = name;
  source_note_ = note;
}

void Engine::OnFocus(const Window& window, Clock::time_point now) {
  // No window has the focus (the desktop, or a window manager that keeps
  // none): no window rule can match.
  if (window.id == 0 && window.window_class.empty() && window.title.empty()) {
    if (!window_) return;
    window_.reset();
    owner_chose_ = false;
    Log("focus: no window");
    due_ = now + std::chrono::milliseconds(rules_.settle_ms);
    return;
  }
  const bool moved = !window_ || window_->id != window.id;
  if (!moved && window_->title == window.title && window_->window_class == window.window_class) {
    return;
  }
  window_ = window;
  if (moved) owner_chose_ = false;
  Log(std::string(moved ? "focus: " : "title: ") + Describe(window));
  due_ = now + std::chrono::milliseconds(rules_.settle_ms);
}

void Engine::OnProcesses(std::vector<Process> processes, Clock::time_point now) {
  const bool changed = Names(processes) != Names(processes_);
  processes_ = std::move(processes);
  if (!changed) return;
  // Only a change that moves the decision is worth a settle: most programs
  // that start and end are named by no rule.
  if (Decide(rules_, window_ ? &*window_ : nullptr, processes_).rule == applied_rule_) return;
  Log("processes: the running programs changed what applies");
  due_ = now + std::chrono::milliseconds(rules_.settle_ms);
}

void Engine::OnMouseArrived(Clock::time_point) {
  mouse_present_ = true;
  mouse_profile_ = 0;
  applied_profile_ = 0;
  owner_chose_ = false;
  Log("mouse: arrived");
  Apply("the mouse arrived");
}

void Engine::OnMouseLeft() {
  mouse_present_ = false;
  mouse_profile_ = 0;
  Log("mouse: left");
}

void Engine::OnMouseEvent() {
  if (!mouse_present_) return;
  uint8_t current = 0;
  if (host::Dll().Get_current_profile_id(&current) != RESULT_OK) return;
  if (applied_profile_ != 0 && current != applied_profile_ && !owner_chose_) {
    owner_chose_ = true;
    Log("mouse: profile " + std::to_string(current) +
        " chosen on the mouse; it stands until the focus moves");
  }
  mouse_profile_ = current;
}

void Engine::Tick(Clock::time_point now) {
  if (due_ && *due_ <= now) {
    due_.reset();
    Apply("the focus settled");
  }
}

std::optional<Engine::Clock::time_point> Engine::NextDeadline() const { return due_; }

Decision Engine::decision() const {
  return Decide(rules_, window_ ? &*window_ : nullptr, processes_);
}

void Engine::Apply(const char* why) {
  const Decision d = decision();
  applied_rule_ = d.rule;
  if (!mouse_present_) {
    last_result_ = "no mouse";
    return;
  }
  if (owner_chose_) {
    last_result_ = "the profile chosen on the mouse stands";
    return;
  }
  const host::Api& dll = host::Dll();
  uint8_t current = 0;
  if (dll.Get_current_profile_id(&current) != RESULT_OK) {
    last_result_ = "the mouse did not say its profile";
    Log("mouse: the active profile could not be read");
    return;
  }
  mouse_profile_ = current;
  const std::string rule_text =
      d.rule < 0 ? std::string("no rule: the default") : "rule " + std::to_string(d.rule + 1);
  if (current != d.profile) {
    if (dll.Set_current_profile_id(static_cast<uint32_t>(d.profile)) != RESULT_OK) {
      last_result_ = "the mouse refused profile " + std::to_string(d.profile);
      Log("switch: " + last_result_);
      return;
    }
    last_switch_ = Clock::now();
    ++switches_sent_;
    mouse_profile_ = d.profile;
    Log("switch: profile " + std::to_string(current) + " -> " + std::to_string(d.profile) + " (" +
        rule_text + "; " + why + ")");
  } else {
    Log("switch: none needed, profile " + std::to_string(d.profile) + " is active (" + rule_text +
        ")");
  }
  applied_profile_ = d.profile;
  last_result_ = "profile " + std::to_string(d.profile) + " active";
  if (d.stage <= 0) return;
  auto data = std::make_unique<ProfileData>();
  if (dll.Read_profile_data(static_cast<uint32_t>(d.profile), data.get()) != RESULT_OK) {
    Log("stage: profile " + std::to_string(d.profile) + " could not be read");
    return;
  }
  DpiStages stages = data->stages;
  if (stages.activeStage == d.stage) return;
  if (d.stage > stages.stageCount) {
    Log("stage: profile " + std::to_string(d.profile) + " has " +
        std::to_string(stages.stageCount) + " stages, not " + std::to_string(d.stage));
    return;
  }
  stages.activeStage = static_cast<uint8_t>(d.stage);
  if (dll.Set_performance_settings(static_cast<uint32_t>(d.profile),
                                   ORVIN_CODE_TO_RATE(data->reportRate), data->buttonResponseTime,
                                   data->liftOffDistance, stages) == RESULT_OK) {
    ++stages_sent_;
    Log("stage: " + std::to_string(d.stage) + " active in profile " + std::to_string(d.profile));
  } else {
    Log("stage: the mouse refused stage " + std::to_string(d.stage));
  }
}

Json Engine::StatusJson() const {
  const Decision d = decision();
  Json doc = {{"formatVersion", 1}, {"source", source_}, {"sourceNote", source_note_}};
  if (window_) {
    doc["window"] = {{"class", window_->window_class},
                     {"instance", window_->instance},
                     {"title", window_->title},
                     {"pid", window_->pid},
                     {"executable", window_->executable}};
  } else {
    doc["window"] = nullptr;
  }
  doc["processRules"] = rules_.HasProcessRules();
  doc["rule"] = d.rule < 0 ? Json(nullptr) : Json(d.rule + 1);
  if (d.rule >= 0) doc["matched"] = RuleToJson(rules_.rules[static_cast<size_t>(d.rule)]);
  doc["profile"] = d.profile;
  if (d.stage > 0) doc["stage"] = d.stage;
  doc["mouse"] = mouse_present_ ? "present" : "absent";
  doc["activeProfile"] = mouse_profile_ == 0 ? Json(nullptr) : Json(mouse_profile_);
  doc["ownerChose"] = owner_chose_;
  doc["switchCount"] = switches_sent_;
  doc["result"] = last_result_;
  return doc;
}

}  // namespace orvin::autoprofile
