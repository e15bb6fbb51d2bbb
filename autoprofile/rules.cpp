// SPDX-License-Identifier: MIT
#include "autoprofile/rules.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

#include "forms/field_error.h"
#include "forms/file_io.h"
#include "forms/utf8_paths.h"

namespace orvin::autoprofile {
namespace {

#ifdef _WIN32
constexpr bool kPathsFoldCase = true;
#else
constexpr bool kPathsFoldCase = false;
#endif

// A field that cannot be used: its place in the document (keys, and array
// indices in decimal) and what is wrong.
struct FieldProblem {
  std::vector<std::string> path;
  std::string reason;
};

std::string FieldName(const std::vector<std::string>& path) {
  std::string name;
  for (const std::string& part : path) {
    if (!part.empty() && std::isdigit(static_cast<unsigned char>(part[0]))) {
      name += "[" + part + "]";
    } else {
      name += (name.empty() ? "" : ".") + part;
    }
  }
  return name;
}

// Finds where a field of a valid JSON text starts (its key, or the element
// of an array), so that a message can name its line.
class Locator {
 public:
  Locator(const std::string& text, std::vector<std::string> target)
      : text_(text), target_(std::move(target)) {}

  size_t Find() {
    if (target_.empty()) return 0;
    Value();
    return found_;
  }

 private:
  void Space() {
    while (i_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[i_]))) ++i_;
  }
  void Mark() {
    if (found_ == std::string::npos && path_ == target_) found_ = mark_;
  }
  std::string String() {
    std::string out;
    ++i_;  // the opening quote
    while (i_ < text_.size() && text_[i_] != '"') {
      if (text_[i_] == '\\') ++i_;
      if (i_ < text_.size()) out += text_[i_++];
    }
    ++i_;
    return out;
  }
  void Value() {
    Space();
    if (i_ >= text_.size() || depth_ > 64) return;
    const char c = text_[i_];
    if (c == '{' || c == '[') {
      ++depth_;
      ++i_;
      for (size_t index = 0;; ++index) {
        Space();
        if (i_ >= text_.size() || text_[i_] == '}' || text_[i_] == ']') break;
        mark_ = i_;
        if (c == '{') {
          path_.push_back(String());
          Space();
          ++i_;  // ':'
        } else {
          path_.push_back(std::to_string(index));
        }
        Mark();
        Value();
        path_.pop_back();
        Space();
        if (i_ < text_.size() && text_[i_] == ',') ++i_;
      }
      ++i_;
      --depth_;
    } else if (c == '"') {
      String();
    } else {
      while (i_ < text_.size() && std::string(",]} \t\r\n").find(text_[i_]) == std::string::npos) {
        ++i_;
      }
    }
  }

  const std::string& text_;
  const std::vector<std::string> target_;
  std::vector<std::string> path_;
  size_t i_ = 0;
  size_t mark_ = 0;
  size_t found_ = std::string::npos;
  int depth_ = 0;
};

int LineAt(const std::string& text, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

// The line of the deepest part of path that the text has.
int LineOf(const std::string& text, std::vector<std::string> path) {
  while (!path.empty()) {
    const size_t at = Locator(text, path).Find();
    if (at != std::string::npos) return LineAt(text, at);
    path.pop_back();
  }
  return 0;
}

int WholeNumber(const Json& value, const std::vector<std::string>& path, int low, int high,
                const std::string& range) {
  if (!value.is_number_integer()) {
    throw FieldProblem{path, "must be a whole number " + range + " (got " + value.dump() + ")"};
  }
  const int64_t n = value.is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), INT64_MAX))
                        : value.get<int64_t>();
  if (n < low || n > high) {
    throw FieldProblem{path, "must be " + range + " (got " + value.dump() + ")"};
  }
  return static_cast<int>(n);
}

Rule RuleFrom(const Json& item, const std::string& index) {
  const std::vector<std::string> at = {"rules", index};
  if (!item.is_object()) throw FieldProblem{at, "a rule must be an object"};
  Rule rule;
  bool has_match = false, has_pattern = false, has_profile = false;
  for (const auto& field : item.items()) {
    const std::vector<std::string> path = {"rules", index, field.key()};
    const Json& value = field.value();
    if (field.key() == "match") {
      if (!value.is_string() || !MatchKindFromName(value.get<std::string>(), &rule.kind)) {
        throw FieldProblem{path,
                           "must be \"executable\", \"class\", \"title\" or \"process\" (got " +
                               value.dump() + ")"};
      }
      has_match = true;
    } else if (field.key() == "pattern") {
      if (!value.is_string() || value.get<std::string>().empty()) {
        throw FieldProblem{path, "must be a text that is not empty"};
      }
      rule.pattern = value.get<std::string>();
      has_pattern = true;
    } else if (field.key() == "profile") {
      rule.profile = WholeNumber(value, path, 1, 3, "1 to 3");
      has_profile = true;
    } else if (field.key() == "stage") {
      rule.stage = value.is_null() ? 0 : WholeNumber(value, path, 1, 6, "1 to 6");
    } else {
      throw FieldProblem{path, "is not a field of a rule (fields: match, pattern, profile, stage)"};
    }
  }
  if (!has_match) throw FieldProblem{at, "a rule needs \"match\""};
  if (!has_pattern) throw FieldProblem{at, "a rule needs \"pattern\""};
  if (!has_profile) throw FieldProblem{at, "a rule needs \"profile\""};
  return rule;
}

Rules RulesFrom(const Json& doc) {
  if (!doc.is_object()) throw FieldProblem{{}, "a rules file is one JSON object"};
  try {
    forms::CheckFormatVersion(doc);
  } catch (const forms::JsonFieldError& e) {
    throw FieldProblem{{"formatVersion"}, e.reason()};
  }
  Rules rules;
  for (const auto& field : doc.items()) {
    const std::vector<std::string> path = {field.key()};
    if (field.key() == "formatVersion") {
      continue;
    } else if (field.key() == "defaultProfile") {
      rules.default_profile = WholeNumber(field.value(), path, 1, 3, "1 to 3");
    } else if (field.key() == "settleMs") {
      rules.settle_ms =
          WholeNumber(field.value(), path, 0, kMaxSettleMs, "0 to " + std::to_string(kMaxSettleMs));
    } else if (field.key() == "rules") {
      if (!field.value().is_array()) throw FieldProblem{path, "must be a list of rules"};
      size_t index = 0;
      for (const Json& item : field.value()) {
        rules.rules.push_back(RuleFrom(item, std::to_string(index++)));
      }
    } else {
      throw FieldProblem{path,
                         "is not a field of a rules file (fields: formatVersion, defaultProfile, "
                         "settleMs, rules)"};
    }
  }
  return rules;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of(kPathsFoldCase ? "/\\" : "/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasSeparator(const std::string& pattern) {
  return pattern.find('/') != std::string::npos ||
         (kPathsFoldCase && pattern.find('\\') != std::string::npos);
}

bool ProgramMatches(const std::string& pattern, const std::string& name,
                    const std::string& executable) {
  if (HasSeparator(pattern)) {
    return !executable.empty() && GlobMatch(pattern, executable, kPathsFoldCase);
  }
  const std::string file = executable.empty() ? name : BaseName(executable);
  return (!file.empty() && GlobMatch(pattern, file, kPathsFoldCase)) ||
         (!name.empty() && name != file && GlobMatch(pattern, name, kPathsFoldCase));
}

char Fold(char c, bool fold) {
  return fold ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
}

// Matches a bracket set at pattern[*p] ('[' already there) against c;
// moves *p past it. A set that never closes is a literal '['.
bool SetMatches(const std::string& pattern, size_t* p, char c, bool fold, bool* valid) {
  size_t i = *p + 1;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool hit = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    char low = pattern[i];
    if (low == '\\' && i + 1 < pattern.size()) low = pattern[++i];
    char high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      high = pattern[i + 2];
      i += 2;
    }
    const char x = Fold(c, fold);
    if ((x >= Fold(low, fold) && x <= Fold(high, fold)) || (c >= low && c <= high)) hit = true;
    ++i;
  }
  if (i >= pattern.size()) {
    *valid = false;
    return c == '[';
  }
  *valid = true;
  *p = i + 1;
  return hit != negate;
}

}  // namespace

const char* MatchKindName(MatchKind kind) {
  switch (kind) {
    case MatchKind::kExecutable: return "executable";
    case MatchKind::kWindowClass: return "class";
    case MatchKind::kTitle: return "title";
    case MatchKind::kProcess: return "process";
  }
  return "class";
}

bool MatchKindFromName(const std::string& name, MatchKind* kind) {
  for (MatchKind k :
       {MatchKind::kExecutable, MatchKind::kWindowClass, MatchKind::kTitle, MatchKind::kProcess}) {
    if (name == MatchKindName(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

bool Rules::HasProcessRules() const {
  for (const Rule& r : rules) {
    if (r.kind == MatchKind::kProcess) return true;
  }
  return false;
}

bool Rules::HasWindowRules() const {
  for (const Rule& r : rules) {
    if (r.kind != MatchKind::kProcess) return true;
  }
  return false;
}

bool GlobMatch(const std::string& pattern, const std::string& text, bool fold_case) {
  size_t p = 0, t = 0;
  size_t star_p = std::string::npos, star_t = 0;
  while (t < text.size()) {
    bool advanced = false;
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        star_p = ++p;
        star_t = t;
        continue;
      }
      if (c == '?') {
        ++p;
        ++t;
        advanced = true;
      } else if (c == '[') {
        size_t next = p;
        bool valid = false;
        if (SetMatches(pattern, &next, text[t], fold_case, &valid)) {
          p = valid ? next : p + 1;
          ++t;
          advanced = true;
        }
      } else {
        size_t at = p;
        if (c == '\\' && p + 1 < pattern.size()) at = p + 1;
        if (Fold(pattern[at], fold_case) == Fold(text[t], fold_case)) {
          p = at + 1;
          ++t;
          advanced = true;
        }
      }
    }
    if (advanced) continue;
    if (star_p == std::string::npos) return false;
    p = star_p;
    t = ++star_t;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool RuleMatches(const Rule& rule, const Window* window, const std::vector<Process>& processes) {
  switch (rule.kind) {
    case MatchKind::kExecutable:
      return window != nullptr && ProgramMatches(rule.pattern, "", window->executable);
    case MatchKind::kWindowClass:
      return window != nullptr &&
             ((!window->window_class.empty() &&
               GlobMatch(rule.pattern, window->window_class, true)) ||
              (!window->instance.empty() && GlobMatch(rule.pattern, window->instance, true)));
    case MatchKind::kTitle:
      return window != nullptr && GlobMatch(rule.pattern, window->title, true);
    case MatchKind::kProcess:
      for (const Process& process : processes) {
        if (ProgramMatches(rule.pattern, process.name, process.executable)) return true;
      }
      return false;
  }
  return false;
}

Decision Decide(const Rules& rules, const Window* window, const std::vector<Process>& processes) {
  for (size_t i = 0; i < rules.rules.size(); ++i) {
    const Rule& rule = rules.rules[i];
    if (RuleMatches(rule, window, processes)) {
      return Decision{static_cast<int>(i), rule.profile, rule.stage};
    }
  }
  return Decision{-1, rules.default_profile, 0};
}

RulesError::RulesError(const std::string& name, int line, const std::string& reason)
    : std::runtime_error(name + ": " + (line > 0 ? "line " + std::to_string(line) + ": " : "") +
                         reason),
      line_(line),
      reason_(reason) {}

Rules ParseRules(const std::string& text, const std::string& name) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    std::string reason = e.what();
    const size_t colon = reason.find(": ", reason.find("parse error"));
    if (colon != std::string::npos) reason = reason.substr(colon + 2);
    throw RulesError(name, LineAt(text, e.byte > 0 ? e.byte - 1 : 0),
                     "is not valid JSON (" + reason + ")");
  }
  try {
    return RulesFrom(doc);
  } catch (const FieldProblem& problem) {
    const std::string field = FieldName(problem.path);
    throw RulesError(name, LineOf(text, problem.path),
                     field.empty() ? problem.reason : field + ": " + problem.reason);
  }
}

Rules RulesFromJson(const Json& doc) {
  try {
    return RulesFrom(doc);
  } catch (const FieldProblem& problem) {
    const std::string field = FieldName(problem.path);
    throw RulesError("rules", 0, field.empty() ? problem.reason : field + ": " + problem.reason);
  }
}

Json RuleToJson(const Rule& rule) {
  Json j = {
      {"match", MatchKindName(rule.kind)}, {"pattern", rule.pattern}, {"profile", rule.profile}};
  if (rule.stage > 0) j["stage"] = rule.stage;
  return j;
}

Json RulesToJson(const Rules& rules) {
  Json list = Json::array();
  for (const Rule& rule : rules.rules) list.push_back(RuleToJson(rule));
  return Json{{"formatVersion", forms::kFormatVersion},
              {"defaultProfile", rules.default_profile},
              {"settleMs", rules.settle_ms},
              {"rules", std::move(list)}};
}

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string Home() {
#ifdef _WIN32
  const std::string profile = Environment("USERPROFILE");
  return profile.empty() ? "." : profile;
#else
  const std::string home = Environment("HOME");
  return home.empty() ? "/" : home;
#endif
}

}  // namespace

std::string DefaultRulesPath() {
  std::string chosen = Environment("ORVIN_RULES");
  if (!chosen.empty()) return chosen;
#ifdef _WIN32
  std::string base = Environment("APPDATA");
  if (base.empty()) base = Home() + "\\AppData\\Roaming";
  return base + "\\orvin\\rules.json";
#else
  std::string base = Environment("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') base = Home() + "/.config";
  return base + "/orvin/rules.json";
#endif
}

std::string AutoSource(std::string* note) {
#ifdef _WIN32
  *note = "Windows: the foreground window";
  return "windows";
#else
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  const std::string session = Environment("XDG_SESSION_TYPE");
  const std::string desktop = Environment("XDG_CURRENT_DESKTOP");
  if (!wayland.empty() || session == "wayland") {
    if (desktop.find("KDE") != std::string::npos) {
      *note =
          "KDE Plasma on Wayland: KWin tells the service through a script which window has "
          "the focus";
      return "kwin";
    }
    *note =
        "this Wayland desktop tells no program which window has the focus, so only rules "
        "by running process apply here (window class, title and program rules need X11, "
        "KDE Plasma or Windows)";
    return "none";
  }
  if (!Environment("DISPLAY").empty()) {
    *note = "X11: the window manager's active window";
    return "x11";
  }
  *note = "no desktop session (no display): only rules by running process apply";
  return "none";
#endif
}

std::string StatusPath() {
  std::string chosen = Environment("ORVIN_AUTOPROFILE_STATUS");
  if (!chosen.empty()) return chosen;
#ifdef _WIN32
  std::string base = Environment("LOCALAPPDATA");
  if (base.empty()) base = Home() + "\\AppData\\Local";
  return base + "\\orvin\\autoprofile.json";
#else
  std::string base = Environment("XDG_RUNTIME_DIR");
  if (base.empty() || base[0] != '/') {
    base = Environment("XDG_STATE_HOME");
    if (base.empty() || base[0] != '/') base = Home() + "/.local/state";
  }
  return base + "/orvin/autoprofile.json";
#endif
}

Json ReadRulesDocument(const std::string& path) {
  const forms::LocalFileType type = forms::LocalFileStatus(path);
  if (type == forms::LocalFileType::kNotFound || type == forms::LocalFileType::kUnknown) {
    return RulesToJson(Rules{});
  }
  const std::vector<uint8_t> bytes = forms::ReadFileCapped(path, forms::kJsonFileCap);
  const std::string text(bytes.begin(), bytes.end());
  ParseRules(text, path);
  return Json::parse(text);
}

void WriteRulesDocument(const std::string& path, const Json& doc) {
  try {
    RulesFrom(doc);
  } catch (const FieldProblem& problem) {
    const std::string field = FieldName(problem.path);
    throw RulesError(path, 0, field.empty() ? problem.reason : field + ": " + problem.reason);
  }
  forms::MakeLocalFolders(path);
  forms::WriteTextFile(path, doc.dump(2) + "\n");
}

}  // namespace orvin::autoprofile
