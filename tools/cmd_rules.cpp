// SPDX-License-Identifier: MIT
// orvinctl rules list | add | remove | default | test | now: the rules of
// orvin-autoprofile, in the file the service reads (and orvin-config's
// Applications page edits). Each edit reads the file, changes what the
// command names and writes it back atomically; the service reads it again
// by itself.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include "autoprofile/rules.h"
#include "forms/file_io.h"
#include "tools/cli.h"
#include "tools/command_checks.h"
#include "tools/docgen.h"

namespace orvin::tools {
namespace {

struct RulesArgs {
  std::string file;  // --file: another rules file than the standard one
  std::string match, pattern;
  int64_t profile = 0;
  int64_t stage = 0;
  int64_t position = 0;  // add --at, remove N
  int64_t settle = -1;
  std::string window_class, title, executable;
  std::vector<std::string> processes;
};

RulesArgs& Args() {
  static RulesArgs args;
  return args;
}

std::string RulesFile() {
  return Args().file.empty() ? orvin::autoprofile::DefaultRulesPath() : Args().file;
}

orvin::autoprofile::Json ReadDocument(const std::string& path) {
  try {
    return orvin::autoprofile::ReadRulesDocument(path);
  } catch (const orvin::autoprofile::RulesError& e) {
    throw CommandFailed{kExitUsage, e.what()};
  }
}

void WriteDocument(const std::string& path, const orvin::autoprofile::Json& doc) {
  try {
    orvin::autoprofile::WriteRulesDocument(path, doc);
  } catch (const orvin::autoprofile::RulesError& e) {
    throw CommandFailed{kExitUsage, e.what()};
  }
}

std::string RuleText(const orvin::autoprofile::Rule& r) {
  std::string text = std::string(orvin::autoprofile::MatchKindName(r.kind)) + " \"" + r.pattern +
                     "\" -> profile " + std::to_string(r.profile);
  if (r.stage > 0) text += ", stage " + std::to_string(r.stage);
  return text;
}

void Print(const std::string& path, const orvin::autoprofile::Json& doc) {
  const orvin::autoprofile::Rules rules = orvin::autoprofile::RulesFromJson(doc);
  if (Options().json) {
    orvin::autoprofile::Json list = orvin::autoprofile::Json::array();
    for (const orvin::autoprofile::Rule& r : rules.rules)
      list.push_back(orvin::autoprofile::RuleToJson(r));
    const orvin::autoprofile::Json line = {{"rulesFile", path},
                                           {"defaultProfile", rules.default_profile},
                                           {"settleMs", rules.settle_ms},
                                           {"rules", list}};
    std::printf("%s\n", line.dump().c_str());
    return;
  }
  std::printf("rules: %s\n", path.c_str());
  int n = 1;
  for (const orvin::autoprofile::Rule& r : rules.rules)
    std::printf("  %d. %s\n", n++, RuleText(r).c_str());
  if (rules.rules.empty()) std::printf("  (no rules)\n");
  std::printf("default: profile %d\nsettle: %d ms\n", rules.default_profile, rules.settle_ms);
}

void List() {
  const std::string path = RulesFile();
  Print(path, ReadDocument(path));
}

void Add() {
  RulesArgs& a = Args();
  orvin::autoprofile::Rule rule;
  if (!orvin::autoprofile::MatchKindFromName(a.match, &rule.kind)) {
    OutOfRange("MATCH", "executable, class, title or process", a.match);
  }
  if (a.pattern.empty()) throw CommandFailed{kExitUsage, "PATTERN must not be empty"};
  RequireRange("PROFILE", a.profile, 1, 3);
  if (a.stage != 0) RequireRange("--stage", a.stage, 1, 6);
  rule.pattern = a.pattern;
  rule.profile = static_cast<int>(a.profile);
  rule.stage = static_cast<int>(a.stage);
  const std::string path = RulesFile();
  orvin::autoprofile::Json doc = ReadDocument(path);
  if (!doc.contains("rules")) doc["rules"] = orvin::autoprofile::Json::array();
  orvin::autoprofile::Json& list = doc["rules"];
  const int64_t count = static_cast<int64_t>(list.size());
  if (a.position != 0) RequireRange("--at", a.position, 1, count + 1);
  const int64_t at = a.position == 0 ? count : a.position - 1;
  list.insert(list.begin() + at, orvin::autoprofile::RuleToJson(rule));
  WriteDocument(path, doc);
  if (!Options().json)
    std::printf("rule %lld added: %s\n", static_cast<long long>(at + 1), RuleText(rule).c_str());
  if (Options().json) Print(path, doc);
}

void Remove() {
  const std::string path = RulesFile();
  orvin::autoprofile::Json doc = ReadDocument(path);
  const int64_t count = doc.contains("rules") ? static_cast<int64_t>(doc["rules"].size()) : 0;
  if (count == 0) throw CommandFailed{kExitUsage, path + " has no rules to remove"};
  RequireRange("N", Args().position, 1, count);
  const orvin::autoprofile::Rule gone =
      orvin::autoprofile::RulesFromJson(doc).rules[static_cast<size_t>(Args().position - 1)];
  doc["rules"].erase(static_cast<size_t>(Args().position - 1));
  WriteDocument(path, doc);
  if (Options().json) {
    Print(path, doc);
  } else {
    std::printf("rule %lld removed: %s\n", static_cast<long long>(Args().position),
                RuleText(gone).c_str());
  }
}

void Default() {
  RequireRange("PROFILE", Args().profile, 1, 3);
  if (Args().settle >= 0)
    RequireRange("--settle-ms", Args().settle, 0, orvin::autoprofile::kMaxSettleMs);
  const std::string path = RulesFile();
  orvin::autoprofile::Json doc = ReadDocument(path);
  doc["defaultProfile"] = Args().profile;
  if (Args().settle >= 0) doc["settleMs"] = Args().settle;
  WriteDocument(path, doc);
  if (Options().json) {
    Print(path, doc);
  } else {
    std::printf("default: profile %lld\n", static_cast<long long>(Args().profile));
  }
}

void PrintDecision(const orvin::autoprofile::Rules& rules, const orvin::autoprofile::Decision& d) {
  if (Options().json) {
    orvin::autoprofile::Json line = {{"rule", d.rule < 0 ? orvin::autoprofile::Json(nullptr)
                                                         : orvin::autoprofile::Json(d.rule + 1)}};
    if (d.rule >= 0)
      line["matched"] = orvin::autoprofile::RuleToJson(rules.rules[static_cast<size_t>(d.rule)]);
    line["profile"] = d.profile;
    if (d.stage > 0) line["stage"] = d.stage;
    std::printf("%s\n", line.dump().c_str());
  } else if (d.rule < 0) {
    std::printf("no rule matches: the default, profile %d\n", d.profile);
  } else {
    std::printf("rule %d: %s\n", d.rule + 1,
                RuleText(rules.rules[static_cast<size_t>(d.rule)]).c_str());
  }
}

void Test() {
  const RulesArgs& a = Args();
  const orvin::autoprofile::Rules rules =
      orvin::autoprofile::RulesFromJson(ReadDocument(RulesFile()));
  orvin::autoprofile::Window window;
  window.window_class = a.window_class;
  window.title = a.title;
  window.executable = a.executable;
  const bool has_window = !a.window_class.empty() || !a.title.empty() || !a.executable.empty();
  std::vector<orvin::autoprofile::Process> processes;
  for (const std::string& p : a.processes) {
    orvin::autoprofile::Process process;
    const bool path = p.find('/') != std::string::npos || p.find('\\') != std::string::npos;
    process.executable = path ? p : std::string();
    process.name = path ? p.substr(p.find_last_of("/\\") + 1) : p;
    processes.push_back(process);
  }
  PrintDecision(rules,
                orvin::autoprofile::Decide(rules, has_window ? &window : nullptr, processes));
}

bool Running(int64_t pid) {
  if (pid <= 0) return false;
#ifdef _WIN32
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return false;
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
#else
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

void Now() {
  const std::string path = orvin::autoprofile::StatusPath();
  forms::Json status;
  try {
    status = forms::ReadJsonFileCapped(path);
  } catch (const forms::FileError& e) {
    if (e.kind() != forms::FileError::Kind::kMissing) throw;
  }
  const bool running = status.is_object() && status.contains("pid") &&
                       status["pid"].is_number_integer() && Running(status["pid"].get<int64_t>());
  if (Options().json) {
    forms::Json line = {{"running", running}};
    if (running) {
      for (const char* key : {"source", "sourceNote", "window", "rule", "matched", "profile",
                              "activeProfile", "mouse", "ownerChose", "rulesError"}) {
        if (status.contains(key)) line[key] = status[key];
      }
    }
    std::printf("%s\n", line.dump().c_str());
    return;
  }
  if (!running) {
    std::printf("orvin-autoprofile is not running\n");
    return;
  }
  std::printf("focus from: %s\n", status.value("source", "none").c_str());
  const std::string note = status.value("sourceNote", "");
  if (!note.empty()) std::printf("  %s\n", note.c_str());
  const forms::Json& w = status["window"];
  if (w.is_object()) {
    std::printf("window: class \"%s\", title \"%s\"%s\n", w.value("class", "").c_str(),
                w.value("title", "").c_str(),
                w.value("executable", "").empty()
                    ? ""
                    : (", program " + w.value("executable", "")).c_str());
  } else {
    std::printf("window: none known\n");
  }
  if (status["rule"].is_number_integer()) {
    std::printf("rule in force: %d, profile %d\n", status["rule"].get<int>(),
                status.value("profile", 0));
  } else {
    std::printf("rule in force: none, the default profile %d\n", status.value("profile", 0));
  }
  std::printf("mouse: %s", status.value("mouse", "absent").c_str());
  if (status["activeProfile"].is_number_integer()) {
    std::printf(", profile %d active", status["activeProfile"].get<int>());
  }
  if (status.value("ownerChose", false))
    std::printf(" (chosen on the mouse; stands until the focus moves)");
  std::printf("\n");
  if (status["rulesError"].is_string()) {
    std::printf("rules file refused: %s\n", status["rulesError"].get<std::string>().c_str());
  }
}

void InstallRules(CLI::App& app) {
  RulesArgs& a = Args();
  CLI::App* rules = app.add_subcommand(
      "rules", "The rules of orvin-autoprofile: the profile by the application in front");
  rules->require_subcommand(1);
  // The rules are a file of their own: no mouse and no library needed.
  WorksWithoutLibrary(rules);
  rules->add_option("--file", a.file, "The rules file (default: the one orvin-autoprofile reads)")
      ->type_name("FILE");
  rules->add_subcommand("list", "List the rules in order, the default profile and the settle time")
      ->callback(List);

  CLI::App* add = rules->add_subcommand("add", "Add a rule (at the end, or at --at N)");
  CompleteWith(
      add->add_option("MATCH", a.match, "What it matches: executable, class, title or process")
          ->required(),
      {"executable", "class", "title", "process"});
  add->add_option("PATTERN", a.pattern, "A glob: * any run, ? one character, [abc] one of")
      ->required();
  AddProfile(add, a.profile);
  AddNumber(add, "--stage", a.stage, "Also make this resolution stage active, 1 to 6");
  AddNumber(add, "--at", a.position, "Put the rule at this place, 1 first");
  add->callback(Add);

  CLI::App* remove = rules->add_subcommand("remove", "Remove rule N (as list numbers it)");
  AddNumber(remove, "N", a.position, "The rule's number, 1 first")->required();
  remove->callback(Remove);

  CLI::App* def = rules->add_subcommand("default", "Set the profile when no rule matches");
  AddProfile(def, a.profile);
  AddNumber(def, "--settle-ms", a.settle,
            "Also set how long a focus must stay before the mouse follows, 0 to 10000 ms");
  def->callback(Default);

  CLI::App* test = rules->add_subcommand("test", "Show which rule applies to a window or program");
  test->add_option("--class", a.window_class, "The window's class")->type_name("CLASS");
  test->add_option("--title", a.title, "The window's title")->type_name("TITLE");
  test->add_option("--exe", a.executable, "The window's program, its full path")->type_name("PATH");
  test->add_option("--process", a.processes, "A program that runs (may be given more than once)")
      ->type_name("NAME");
  test->callback(Test);

  rules->add_subcommand("now", "Show what the running orvin-autoprofile sees and applies")
      ->callback(Now);
}

const CommandRegistrar rules_registrar("rules", InstallRules);

}  // namespace
}  // namespace orvin::tools
