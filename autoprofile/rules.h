// SPDX-License-Identifier: MIT
// The rules of orvin-autoprofile as data: which on-board profile (and
// resolution stage) the mouse runs while a given application has the focus
// or runs, the profile it returns to when no rule matches, and how long a
// focus must stay before the mouse follows it. The rules file is JSON
// (schemas/rules.schema.json), edited by orvinctl rules, orvin-config's
// Applications page and by hand; the service reads it again whenever it
// changes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvin::autoprofile {

using Json = nlohmann::ordered_json;

// What a rule looks at.
enum class MatchKind {
  kExecutable,   // the focused window's program, its full path (a glob)
  kWindowClass,  // the focused window's class (WM_CLASS, either part; KWin's resource class)
  kTitle,        // the focused window's title
  kProcess,      // a program running anywhere in the session, focused or not
};

// "executable", "class", "title", "process"; and back (false when unknown).
const char* MatchKindName(MatchKind kind);
bool MatchKindFromName(const std::string& name, MatchKind* kind);

struct Rule {
  MatchKind kind = MatchKind::kWindowClass;
  std::string pattern;  // a glob: * any run, ? one character, [abc] one of
  int profile = 1;      // 1 to 3
  int stage = 0;        // 1 to 6, or 0: the profile's own active stage is left alone
};

constexpr int kDefaultSettleMs = 300;
constexpr int kMaxSettleMs = 10000;

struct Rules {
  std::vector<Rule> rules;  // in order: the first that matches applies
  int default_profile = 1;
  int settle_ms = kDefaultSettleMs;

  bool HasProcessRules() const;
  bool HasWindowRules() const;
};

// The window that has the focus, as a focus source sees it.
struct Window {
  uint64_t id = 0;           // the source's handle of the window (X11 window, HWND, ...)
  std::string window_class;  // WM_CLASS class part, or KWin's resource class
  std::string instance;      // WM_CLASS instance part (may be empty)
  std::string title;
  int64_t pid = 0;         // 0 when unknown
  std::string executable;  // full path, empty when unknown
};

// A program that runs.
struct Process {
  int64_t pid = 0;
  std::string name;        // the program's file name ("steam", "game.exe")
  std::string executable;  // its full path when readable, else empty
};

// What applies: a rule (its index in Rules::rules) or the default.
struct Decision {
  int rule = -1;  // -1: no rule matched, the default profile applies
  int profile = 1;
  int stage = 0;  // 0: leave the stage alone
};

// Glob match of the whole text: '*' any run (also across '/'), '?' one
// character, '[...]' one of a set ('!' or '^' first negates, a-z ranges),
// '\' takes the next character as it is. fold_case compares ASCII letters
// without case.
bool GlobMatch(const std::string& pattern, const std::string& text, bool fold_case);

// Whether one rule matches the focused window (null: none known) or one
// of the running processes. An executable or process pattern with no '/'
// (or '\') is matched against the program's file name, one with a
// separator against its full path. Classes and titles compare without
// case; paths and names with case, except on Windows.
bool RuleMatches(const Rule& rule, const Window* window, const std::vector<Process>& processes);

// The first rule that matches, or the default profile.
Decision Decide(const Rules& rules, const Window* window, const std::vector<Process>& processes);

// A rules document that cannot be used: what() is "NAME: line L: reason"
// ("rules.json: line 7: rules[2].profile must be 1 to 3 (got 4)"); line 0
// when the place is not known.
class RulesError : public std::runtime_error {
 public:
  RulesError(const std::string& name, int line, const std::string& reason);
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

// Reads the rules from a document's text; name is how the file is named
// in messages. A syntax error names its line; a field that cannot be used
// names the line of the rule (or field) it is in. Throws RulesError.
Rules ParseRules(const std::string& text, const std::string& name);
// The same for a parsed document (the line is then unknown).
Rules RulesFromJson(const Json& doc);

// One rule as the file holds it, and the whole document of a set of rules.
Json RuleToJson(const Rule& rule);
Json RulesToJson(const Rules& rules);

// Where the rules live: $XDG_CONFIG_HOME/orvin/rules.json (~/.config when
// unset), %APPDATA%\orvin\rules.json on Windows. $ORVIN_RULES, when set,
// names the file instead.
std::string DefaultRulesPath();

// The document of the rules file: an empty set when the file does not
// exist. Throws RulesError for a file whose content is wrong and
// forms::FileError for one that cannot be read.
Json ReadRulesDocument(const std::string& path);
// Checks the document and writes it atomically (the folder is made when
// missing). Throws RulesError or forms::FileError; the old file stays as
// it was on any failure.
void WriteRulesDocument(const std::string& path, const Json& doc);

// Which focus source the service picks in this session ("x11", "kwin",
// "windows" or "none"), and in words what works here and why (for the
// status, orvinctl and the application).
std::string AutoSource(std::string* note);

// Where the running service says what it sees and applies:
// $XDG_RUNTIME_DIR/orvin/autoprofile.json (the user's state folder where
// there is no runtime folder, %LOCALAPPDATA%\orvin on Windows).
std::string StatusPath();

}  // namespace orvin::autoprofile
