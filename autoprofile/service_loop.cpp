// SPDX-License-Identifier: MIT
#include "autoprofile/service_loop.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

#include "forms/file_io.h"
#include "forms/utf8_paths.h"
#include "hosts/library.h"

namespace orvin::autoprofile {
namespace {

namespace fs = std::filesystem;
using Clock = Engine::Clock;

// What the library's threads and the signal handlers tell the loop; each
// raise is followed by WakeLoop.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_reload{false};
std::atomic<int> g_arrivals{0};
std::atomic<int> g_removals{0};
std::atomic<int> g_events{0};

void ORVIN_CALL OnDeviceChange(uint8_t* code) {
  if (*code == DEVICE_ARRIVED) {
    g_arrivals.fetch_add(1);
  } else if (*code == DEVICE_REMOVED) {
    g_removals.fetch_add(1);
  }
  WakeLoop();
}

void ORVIN_CALL OnEvent(uint8_t*, uint8_t*) {
  g_events.fetch_add(1);
  WakeLoop();
}

int MillisecondsUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count() + 1;
  return ms > 60000 ? 60000 : static_cast<int>(ms);
}

}  // namespace

Service::Service(ServiceOptions options) : options_(std::move(options)) {}

Service::~Service() = default;

void Service::Stop() {
  g_stop.store(true);
  WakeLoop();
}

void Service::Reload() {
  g_reload.store(true);
  WakeLoop();
}

ServiceLoop::ServiceLoop(const ServiceOptions& options)
    : options_(options),
      engine_([this](const std::string& line) { Log(false, line); }),
      next_scan_(Clock::now()) {
  g_stop.store(false);
  g_reload.store(false);
  g_arrivals.store(0);
  g_removals.store(0);
  g_events.store(0);
  std::error_code ec;
  rules_file_ = fs::absolute(forms::LocalPath(options_.rules_path), ec);
  fs::create_directories(rules_file_.parent_path(), ec);
}

void ServiceLoop::Log(bool important, const std::string& line) const {
  if (options_.log) options_.log(important, line);
}

void ServiceLoop::OpenSource(const SourceOpener& open) {
  std::string note;
  std::string name = options_.source == "auto" ? AutoSource(&note) : options_.source;
  if (options_.source != "auto") note.clear();
  std::string why;
  if (name != "none") {
    source_ = open(
        name, [this](const Window& w) { engine_.OnFocus(w, Clock::now()); }, &why);
  }
  if (source_ == nullptr && name != "none") {
    Log(true, "focus: " + why + "; only rules by running process apply");
    note = why + "; only rules by running process apply";
    name = "none";
  }
  if (note.empty()) note = name == "none" ? "only rules by running process apply" : "";
  engine_.SetSource(name, note);
  Log(false, "focus source: " + name + (note.empty() ? "" : " (" + note + ")"));
}

void ServiceLoop::SourceEnded() {
  Log(true, std::string("focus: the ") + source_->Name() +
                " source ended; only rules by running process apply");
  source_.reset();
  engine_.SetSource("none", "the focus source ended");
}

void ServiceLoop::Start() {
  const host::Api& dll = host::Dll();
  dll.Device_change_message(&OnDeviceChange);
  if (dll.Start_device_listener() != RESULT_OK) {
    Log(true, "cannot listen for the mouse arriving; it is looked for at start only");
  }
  LoadRules();
  uint16_t status = 0;
  if (dll.Get_device_status(&status) == RESULT_OK) {
    dll.Capture_cb_data(&OnEvent);
    engine_.OnMouseArrived(Clock::now());
  } else {
    Log(false, "mouse: not there yet");
  }
}

bool ServiceLoop::Stopping() const { return g_stop.load(); }

void ServiceLoop::LoadRules() {
  try {
    const Rules rules = RulesFromJson(ReadRulesDocument(options_.rules_path));
    rules_error_.clear();
    engine_.SetRules(rules, Clock::now());
  } catch (const std::exception& e) {
    // A broken file is refused; the rules read before stay in force.
    rules_error_ = e.what();
    Log(true, std::string(e.what()) + " (the rules read before stay in force)");
  }
}

void ServiceLoop::WriteStatus() {
  Json doc = engine_.StatusJson();
  doc["pid"] = ThisProcessId();
  doc["rulesFile"] = options_.rules_path;
  doc["rulesError"] = rules_error_.empty() ? Json(nullptr) : Json(rules_error_);
  const std::string text = doc.dump(2) + "\n";
  if (text == written_) return;
  try {
    std::error_code ec;
    fs::create_directories(forms::LocalPath(options_.status_path).parent_path(), ec);
    forms::WriteTextFile(options_.status_path, text);
    written_ = text;
  } catch (const std::exception& e) {
    Log(false, std::string("status: ") + e.what());
  }
}

int ServiceLoop::BeforeWait() {
  const Clock::time_point now = Clock::now();
  const bool scanning = engine_.rules().HasProcessRules();
  if (scanning && now >= next_scan_) {
    if (scanner_.Scan()) engine_.OnProcesses(scanner_.processes(), now);
    next_scan_ = now + std::chrono::milliseconds(options_.scan_ms);
  } else if (!scanning && !engine_.processes().empty()) {
    scanner_.Clear();
    engine_.OnProcesses({}, now);
  }
  engine_.Tick(now);
  WriteStatus();

  int timeout = -1;
  if (const auto due = engine_.NextDeadline()) timeout = MillisecondsUntil(*due, now);
  if (scanning) {
    const int scan = MillisecondsUntil(next_scan_, now);
    timeout = timeout < 0 ? scan : std::min(timeout, scan);
  }
  return timeout;
}

bool ServiceLoop::TakeReload() { return g_reload.exchange(false); }

void ServiceLoop::AfterWait() {
  if (g_removals.exchange(0) > 0) engine_.OnMouseLeft();
  if (g_arrivals.exchange(0) > 0) {
    host::Dll().Capture_cb_data(&OnEvent);
    engine_.OnMouseArrived(Clock::now());
  }
  if (g_events.exchange(0) > 0) engine_.OnMouseEvent();
}

void ServiceLoop::Finish() {
  source_.reset();
  std::error_code ec;
  fs::remove(forms::LocalPath(options_.status_path), ec);
}

}  // namespace orvin::autoprofile
