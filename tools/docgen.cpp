// SPDX-License-Identifier: MIT
#include "tools/docgen.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace orvin::tools {
namespace {

std::map<const CLI::Option*, Completion>& Values() {
  static std::map<const CLI::Option*, Completion> values;
  return values;
}

std::map<const CLI::Option*, DependentCompletion>& Dependents() {
  static std::map<const CLI::Option*, DependentCompletion> dependents;
  return dependents;
}

// One option of a command as the generators see it.
struct OptionFacts {
  std::vector<std::string> names;  // "--stage", "-y", ...
  std::string value_name;          // "VALUE" for an option that takes one, else ""
  std::string description;
  std::vector<std::string> values;
  Completion completion;                    // what a shell offers (values among it)
  std::map<std::string, Completion> after;  // by the positional argument before it
};

// What Collect reads from one CLI::App. The generators work from a flat list of these, with
// orvinctl itself as the first element.
struct CommandFacts {
  std::string path;  // "" for orvinctl itself, "profile diff"
  std::string description;
  std::vector<std::string> subcommands;
  std::vector<OptionFacts> options;
  std::vector<OptionFacts> positionals;  // in order; names[0] is the argument's name
  bool runs = false;                     // has a callback of its own
};

// In CLI11 an empty group name hides a command from the help; it is left out of the manual and the
// completions in the same way.
bool Hidden(const CLI::App* app) { return app->get_group().empty(); }

// With a filter, get_subcommands goes over the commands that are defined; without one it returns
// those found on a parsed command line, and Generate needs no parse. The cast only selects the
// overload that returns non-const pointers.
std::vector<CLI::App*> Visible(const CLI::App& app) {
  std::vector<CLI::App*> out;
  for (CLI::App* sub : const_cast<CLI::App&>(app).get_subcommands([](CLI::App*) { return true; })) {
    if (!Hidden(sub)) out.push_back(sub);
  }
  return out;
}

OptionFacts Facts(const CLI::Option* option) {
  OptionFacts facts;
  facts.description = option->get_description();
  if (option->get_positional()) {
    facts.names.push_back(option->get_name(true, false));
  } else {
    for (const std::string& s : option->get_snames()) facts.names.push_back("-" + s);
    for (const std::string& l : option->get_lnames()) facts.names.push_back("--" + l);
    if (option->get_expected_max() != 0) {
      std::string name = option->get_type_name();
      facts.value_name = name.empty() || name == "TEXT" ? "VALUE" : name;
    }
  }
  auto it = Values().find(option);
  if (it != Values().end()) {
    facts.completion = it->second;
    facts.values = it->second.words;
  }
  auto dependent = Dependents().find(option);
  if (dependent != Dependents().end()) facts.after = dependent->second();
  return facts;
}

// Walks the command tree depth first, a parent before its children, and builds each path from the
// names above it: "" leads to "profile", then to "profile diff".
void Collect(const CLI::App& app, const std::string& path, std::vector<CommandFacts>* out) {
  CommandFacts facts;
  facts.path = path;
  facts.description = app.get_description();
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group().empty()) continue;  // hidden
    // Every command has --help; the manual says so once.
    if (!path.empty() && option == app.get_help_ptr()) continue;
    if (option->get_positional()) {
      facts.positionals.push_back(Facts(option));
    } else {
      facts.options.push_back(Facts(option));
    }
  }
  const std::vector<CLI::App*> subs = Visible(app);
  for (const CLI::App* sub : subs) facts.subcommands.push_back(sub->get_name());
  // A command counts as one that runs when it has no visible subcommand; its callback is not
  // looked at. ManPage gives a section only to such commands.
  facts.runs = subs.empty();
  // Added before the recursion, so the top-level app is element 0, which ManPage and MakeTable
  // rely on when they call front().
  out->push_back(facts);
  for (const CLI::App* sub : subs) {
    Collect(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), out);
  }
}

std::string Join(const std::vector<std::string>& words, const std::string& separator = " ") {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : separator) + w;
  return out;
}

// ---- the manual page ------------------------------------------------------

std::string Roff(const std::string& text) {
  std::string out;
  // roff takes a line that begins with a dot or an apostrophe as a request and would drop it from
  // the text. The zero-width \& in front prevents that, and is needed again after each newline.
  bool line_start = true;
  for (char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // A bare hyphen may be set as a typographic one; \- gives the minus sign that can be
      // searched for and pasted into a shell.
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

// Builds the synopsis line from the parts the command has: path "set rate" with options and one
// argument RATE gives "orvinctl set rate [OPTIONS] RATE".
std::string Usage(const std::string& name, const CommandFacts& c) {
  std::string usage = name + (c.path.empty() ? "" : " " + c.path);
  if (!c.options.empty()) usage += " [OPTIONS]";
  for (const OptionFacts& p : c.positionals) usage += " " + p.names[0];
  if (!c.runs) usage += " COMMAND";
  return usage;
}

void OptionItems(std::ostringstream& man, const std::vector<OptionFacts>& options) {
  for (const OptionFacts& o : options) {
    man << ".TP\n.B " << Roff(Join(o.names, ", "));
    if (!o.value_name.empty()) man << " \\fI" << Roff(o.value_name) << "\\fR";
    man << "\n" << Roff(o.description);
    // A list of 20 values is printed in the manual, one of 21 is left out; the completions have no
    // such limit.
    if (!o.values.empty() && o.values.size() <= 20)
      man << " (" << Roff(Join(o.values, ", ")) << ")";
    man << "\n";
  }
}

std::string ManPage(const std::string& name, const std::vector<CommandFacts>& commands,
                    const ManualText& manual) {
  std::ostringstream man;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const CommandFacts& top = commands.front();
  man << ".\\\" SPDX-License-Identifier: MIT\n";
  man << ".\\\" Generated from the command-line definition by " << name << " --generate man.\n";
  man << ".TH " << upper << " 1 \"\" \"" << name << " " << manual.version
      << "\" \"User Commands\"\n";
  std::string summary = top.description;
  if (summary.rfind(name + ": ", 0) == 0) summary.erase(0, name.size() + 2);
  man << ".SH NAME\n" << name << " \\- " << Roff(summary) << "\n";
  man << ".SH SYNOPSIS\n.B " << name << "\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n";
  man << ".SH DESCRIPTION\n";
  std::istringstream paragraphs(manual.description);
  for (std::string line; std::getline(paragraphs, line);) {
    man << (line.empty() ? ".PP" : Roff(line)) << "\n";
  }
  man << ".SH OPTIONS\nThese options go before or after the command; every command also "
         "takes \\fB\\-\\-help\\fR.\n";
  OptionItems(man, top.options);
  man << ".SH COMMANDS\n";
  for (size_t i = 1; i < commands.size(); ++i) {
    const CommandFacts& c = commands[i];
    if (!c.runs) continue;
    man << ".SS \"" << Roff(Usage(name, c)) << "\"\n" << Roff(c.description) << "\n";
    for (const OptionFacts& p : c.positionals) {
      man << ".TP\n.I " << Roff(p.names[0]) << "\n" << Roff(p.description);
      if (!p.values.empty() && p.values.size() <= 20)
        man << " (" << Roff(Join(p.values, ", ")) << ")";
      man << "\n";
    }
    OptionItems(man, c.options);
  }
  // One item per code: "  3  text" starts one, a line indented further
  // goes on with the text before it.
  man << ".SH EXIT STATUS\n";
  std::vector<std::pair<std::string, std::string>> items;
  std::istringstream codes(manual.exit_codes);
  for (std::string line; std::getline(codes, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const size_t gap = line.find(' ', start);
    const std::string word = line.substr(start, gap - start);
    const bool code = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (code && gap != std::string::npos) {
      items.emplace_back(word, line.substr(line.find_first_not_of(' ', gap)));
    } else if (!items.empty()) {
      items.back().second += " " + line.substr(start);
    }
  }
  for (const auto& item : items)
    man << ".TP\n.B " << item.first << "\n" << Roff(item.second) << "\n";
  if (!manual.environment.empty()) {
    man << ".SH ENVIRONMENT\n";
    for (const auto& e : manual.environment)
      man << ".TP\n.B " << Roff(e.first) << "\n" << Roff(e.second) << "\n";
  }
  if (!manual.files.empty()) {
    man << ".SH FILES\n";
    for (const auto& f : manual.files)
      man << ".TP\n.I " << Roff(f.first) << "\n" << Roff(f.second) << "\n";
  }
  if (!manual.see_also.empty()) man << ".SH SEE ALSO\n" << Roff(manual.see_also) << "\n";
  return man.str();
}

// ---- the completions ------------------------------------------------------

// The table every shell's completion reads: for each command path its
// subcommands, its options, and what to offer for its options' values and
// its positional arguments ("path|--opt", "path|N", and "path|N|WORD" for
// an argument whose words follow the one before it, WORD).
struct Table {
  std::map<std::string, std::string> subcommands;  // path -> words
  std::map<std::string, std::string> options;      // path -> words
  std::set<std::string> takes_value;               // options (any path) that take a value
  std::map<std::string, Completion> values;        // "path|--opt", "path|N", "path|N|WORD"
};

Table MakeTable(const std::vector<CommandFacts>& commands) {
  Table t;
  std::vector<std::string> global;
  for (const OptionFacts& o : commands.front().options) {
    for (const std::string& n : o.names) {
      if (n.rfind("--", 0) == 0 && n != "--help") global.push_back(n);
    }
  }
  for (const CommandFacts& c : commands) {
    t.subcommands[c.path] = Join(c.subcommands);
    std::vector<std::string> words = global;
    words.push_back("--help");
    for (const OptionFacts& o : c.options) {
      for (const std::string& n : o.names) {
        if (n.rfind("--", 0) != 0) continue;
        if (std::find(words.begin(), words.end(), n) == words.end()) words.push_back(n);
        if (!o.value_name.empty()) t.takes_value.insert(n);
        if (!o.completion.words.empty() || o.completion.names != Completion::Names::kNone)
          t.values[c.path + "|" + n] = o.completion;
      }
    }
    t.options[c.path] = Join(words);
    for (size_t i = 0; i < c.positionals.size(); ++i) {
      const OptionFacts& p = c.positionals[i];
      const std::string at = c.path + "|" + std::to_string(i);
      if (!p.completion.words.empty() || p.completion.names != Completion::Names::kNone)
        t.values[at] = p.completion;
      for (const auto& after : p.after) t.values[at + "|" + after.first] = after.second;
    }
  }
  return t;
}

const char* NamesWord(Completion::Names names) {
  switch (names) {
    case Completion::Names::kFiles: return "files";
    case Completion::Names::kFolders: return "folders";
    default: return "";
  }
}

// Nothing is expanded inside single quotes, so only the quote itself needs care: it closes the
// string, adds an escaped quote and reopens it. it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Bash(const std::string& name, const Table& t) {
  std::ostringstream sh;
  const std::string f = "_" + name;
  sh << "# SPDX-License-Identifier: MIT\n";
  sh << "# bash completion of " << name << ", generated from its command-line definition\n"
     << "# by '" << name << " --generate bash'.\n";
  sh << "declare -gA " << f << "_sub=(\n";
  for (const auto& e : t.subcommands)
    sh << "  [" << Quoted(e.first.empty() ? "." : e.first) << "]=" << Quoted(e.second) << "\n";
  sh << ")\ndeclare -gA " << f << "_opt=(\n";
  for (const auto& e : t.options)
    sh << "  [" << Quoted(e.first.empty() ? "." : e.first) << "]=" << Quoted(e.second) << "\n";
  sh << ")\ndeclare -gA " << f << "_val=(\n";
  for (const auto& e : t.values)
    sh << "  [" << Quoted(e.first) << "]=" << Quoted(Join(e.second.words)) << "\n";
  sh << ")\ndeclare -gA " << f << "_names=(\n";
  for (const auto& e : t.values) {
    if (e.second.names != Completion::Names::kNone)
      sh << "  [" << Quoted(e.first) << "]=" << NamesWord(e.second.names) << "\n";
  }
  sh << ")\n"
     << f << "_takes=' "
     << Join(std::vector<std::string>(t.takes_value.begin(), t.takes_value.end())) << " '\n";
  sh << "# The command path the line has reached, the count of arguments after\n"
     << "# it and the last of them; then what the table offers there.\n"
     << f << "() {\n"
     << "  local cur=${COMP_WORDS[COMP_CWORD]} path='' key=. word i n=0 last=''\n"
     << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
     << "    word=${COMP_WORDS[i]}\n"
     << "    if [[ $word == -* ]]; then\n"
     << "      [[ $word != *=* && $" << f << "_takes == *\" $word \"* ]] && ((i++))\n"
     << "    elif [[ \" ${" << f << "_sub[$key]-} \" == *\" $word \"* ]]; then\n"
     << "      path=${path:+$path }$word; key=$path; n=0; last=''\n"
     << "    else\n"
     << "      last=$word; ((n++))\n"
     << "    fi\n"
     << "  done\n"
     << "  local prev=${COMP_WORDS[COMP_CWORD-1]} at words=''\n"
     << "  if [[ $prev == -* && $" << f << "_takes == *\" $prev \"* ]]; then\n"
     << "    at=\"$path|$prev\"\n"
     << "    [[ -n ${" << f << "_val[$at]+x}${" << f << "_names[$at]+x} ]] || at=\"|$prev\"\n"
     << "  elif [[ $cur == -* ]]; then\n"
     << "    COMPREPLY=($(compgen -W \"${" << f << "_opt[$key]-}\" -- \"$cur\"))\n"
     << "    return\n"
     << "  else\n"
     << "    at=\"$path|$n|$last\"\n"
     << "    [[ -n ${" << f << "_val[$at]+x}${" << f << "_names[$at]+x} ]] || at=\"$path|$n\"\n"
     << "    words=\"${" << f << "_sub[$key]-} \"\n"
     << "  fi\n"
     << "  words+=${" << f << "_val[$at]-}\n"
     << "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
     << "  case ${" << f << "_names[$at]-} in\n"
     << "    files) COMPREPLY+=($(compgen -f -- \"$cur\")) ;;\n"
     << "    folders) COMPREPLY+=($(compgen -d -- \"$cur\")) ;;\n"
     << "    *) return ;;\n"
     << "  esac\n"
     << "  compopt -o filenames 2>/dev/null || true\n"
     << "}\n"
     << "complete -F " << f << " " << name << "\n";
  return sh.str();
}

std::string Zsh(const std::string& name, const Table& t) {
  std::ostringstream sh;
  const std::string f = "_" + name;
  sh << "#compdef " << name << "\n"
     << "# SPDX-License-Identifier: MIT\n"
     << "# zsh completion of " << name << ", generated from its command-line definition\n"
     << "# by '" << name << " --generate zsh'.\n";
  sh << "typeset -gA " << f << "_sub " << f << "_opt " << f << "_val " << f << "_names\n";
  sh << f << "_sub=(\n";
  for (const auto& e : t.subcommands)
    sh << "  " << Quoted(e.first.empty() ? "." : e.first) << " " << Quoted(e.second) << "\n";
  sh << ")\n" << f << "_opt=(\n";
  for (const auto& e : t.options)
    sh << "  " << Quoted(e.first.empty() ? "." : e.first) << " " << Quoted(e.second) << "\n";
  sh << ")\n" << f << "_val=(\n";
  for (const auto& e : t.values)
    sh << "  " << Quoted(e.first) << " " << Quoted(Join(e.second.words)) << "\n";
  sh << ")\n" << f << "_names=(\n";
  for (const auto& e : t.values) {
    if (e.second.names != Completion::Names::kNone)
      sh << "  " << Quoted(e.first) << " " << NamesWord(e.second.names) << "\n";
  }
  sh << ")\n"
     << f << "_takes=' "
     << Join(std::vector<std::string>(t.takes_value.begin(), t.takes_value.end())) << " '\n";
  sh << f << "() {\n"
     << "  local cur=${words[CURRENT]} path='' key=. word i n=0 last=''\n"
     << "  for ((i = 2; i < CURRENT; i++)); do\n"
     << "    word=${words[i]}\n"
     << "    if [[ $word == -* ]]; then\n"
     << "      [[ $word != *=* && $" << f << "_takes == *\" $word \"* ]] && ((i++))\n"
     << "    elif [[ \" ${" << f << "_sub[$key]-} \" == *\" $word \"* ]]; then\n"
     << "      path=${path:+$path }$word; key=$path; n=0; last=''\n"
     << "    else\n"
     << "      last=$word; ((n++))\n"
     << "    fi\n"
     << "  done\n"
     << "  local prev=${words[CURRENT-1]} at list=''\n"
     << "  if [[ $prev == -* && $" << f << "_takes == *\" $prev \"* ]]; then\n"
     << "    at=\"$path|$prev\"\n"
     << "    (( ${+" << f << "_val[$at]} || ${+" << f << "_names[$at]} )) || at=\"|$prev\"\n"
     << "  elif [[ $cur == -* ]]; then\n"
     << "    compadd -- ${=" << f << "_opt[$key]}\n"
     << "    return\n"
     << "  else\n"
     << "    at=\"$path|$n|$last\"\n"
     << "    (( ${+" << f << "_val[$at]} || ${+" << f << "_names[$at]} )) || at=\"$path|$n\"\n"
     << "    list=\"${" << f << "_sub[$key]-} \"\n"
     << "  fi\n"
     << "  list+=${" << f << "_val[$at]-}\n"
     << "  compadd -- ${=list}\n"
     << "  case ${" << f << "_names[$at]-} in\n"
     << "    files) _files ;;\n"
     << "    folders) _files -/ ;;\n"
     << "  esac\n"
     << "}\n"
     << "if [[ $zsh_eval_context[-1] == loadautofunc ]]; then\n"
     << "  " << f << " \"$@\"\n"
     << "else\n"
     << "  compdef " << f << " " << name << "\n"
     << "fi\n";
  return sh.str();
}

std::string Fish(const std::string& name, const Table& t) {
  std::ostringstream sh;
  const std::string f = "__" + name;
  sh << "# SPDX-License-Identifier: MIT\n";
  sh << "# fish completion of " << name << ", generated from its command-line definition\n"
     << "# by '" << name << " --generate fish'.\n";
  sh << "set -g " << f << "_takes";
  for (const std::string& o : t.takes_value) sh << " " << o;
  sh << "\nset -g " << f << "_paths";
  for (const auto& e : t.subcommands) {
    if (!e.first.empty()) sh << " " << Quoted(e.first);
  }
  sh << "\n"
     << "# The command path the line has reached, the count of arguments after it\n"
     << "# and the last of them: PATH|N|LAST.\n"
     << "function " << f << "_where\n"
     << "    set -l words (commandline -opc)\n"
     << "    set -e words[1]\n"
     << "    set -l path ''\n"
     << "    set -l n 0\n"
     << "    set -l last ''\n"
     << "    set -l skip 0\n"
     << "    for word in $words\n"
     << "        if test $skip = 1\n"
     << "            set skip 0\n"
     << "        else if string match -q -- '-*' $word\n"
     << "            contains -- $word $" << f << "_takes; and set skip 1\n"
     << "        else if contains -- (string trim -- \"$path $word\") $" << f << "_paths\n"
     << "            set path (string trim -- \"$path $word\")\n"
     << "            set n 0\n"
     << "            set last ''\n"
     << "        else\n"
     << "            set n (math $n + 1)\n"
     << "            set last $word\n"
     << "        end\n"
     << "    end\n"
     << "    echo \"$path|$n|$last\"\n"
     << "end\n"
     << "function " << f << "_at\n"
     << "    string match -q -- \"$argv[1]|*\" (" << f << "_where)\n"
     << "end\n"
     << "function " << f << "_arg\n"
     << "    string match -q -- \"$argv[1]|$argv[2]|*\" (" << f << "_where)\n"
     << "end\n"
     << "function " << f << "_after\n"
     << "    test (" << f << "_where) = \"$argv[1]|$argv[2]|$argv[3]\"\n"
     << "end\n"
     << "complete -c " << name << " -f\n";
  const auto offer = [&sh](const Completion& c) {
    if (!c.words.empty()) sh << " -a " << Quoted(Join(c.words));
    if (c.names == Completion::Names::kFiles) sh << " -F";
    if (c.names == Completion::Names::kFolders) sh << " -a '(__fish_complete_directories)'";
  };
  for (const auto& e : t.subcommands) {
    if (e.second.empty()) continue;
    sh << "complete -c " << name << " -n " << Quoted(f + "_at " + Quoted(e.first)) << " -a "
       << Quoted(e.second) << "\n";
  }
  for (const auto& e : t.options) {
    std::istringstream words(e.second);
    for (std::string o; words >> o;) {
      const bool takes = t.takes_value.count(o) != 0;
      auto values = t.values.find(e.first + "|" + o);
      if (values == t.values.end()) values = t.values.find("|" + o);
      sh << "complete -c " << name << " -n " << Quoted(f + "_at " + Quoted(e.first)) << " -l "
         << o.substr(2);
      if (takes) sh << " -r";
      if (takes && values != t.values.end()) offer(values->second);
      sh << "\n";
    }
  }
  for (const auto& e : t.values) {
    const size_t bar = e.first.find('|');
    const std::string rest = e.first.substr(bar + 1);
    if (rest.rfind("--", 0) == 0) continue;  // an option's values, above
    const size_t second = rest.find('|');
    const std::string path = Quoted(e.first.substr(0, bar));
    sh << "complete -c " << name << " -n ";
    if (second == std::string::npos) {
      // Words that follow one word have the line for themselves.
      sh << Quoted(f + "_arg " + path + " " + rest);
    } else {
      sh << Quoted(f + "_after " + path + " " + rest.substr(0, second) + " " +
                   Quoted(rest.substr(second + 1)));
    }
    offer(e.second);
    sh << "\n";
  }
  return sh.str();
}

}  // namespace

CLI::Option* CompleteWith(CLI::Option* option, std::vector<std::string> values) {
  Values()[option].words = std::move(values);
  return option;
}

CLI::Option* CompleteFiles(CLI::Option* option, Completion::Names names) {
  Values()[option].names = names;
  return option->type_name(names == Completion::Names::kFolders ? "DIR" : "FILE");
}

CLI::Option* CompleteAfter(CLI::Option* option, DependentCompletion by_previous) {
  Dependents()[option] = std::move(by_previous);
  return option;
}

// A new kind needs its name here and its own branch in Generate.
const std::vector<std::string>& GeneratedKinds() {
  static const std::vector<std::string> kinds = {"man", "bash", "zsh", "fish"};
  return kinds;
}

// Call it once all commands are installed and their value lists registered, since it reads the app
// as it stands. The manual is written straight from the collected facts; the three shells share
// one table. The empty string for an unknown kind is what the caller turns into a usage error.
std::string Generate(const std::string& kind, const CLI::App& app, const ManualText& manual) {
  std::vector<CommandFacts> commands;
  Collect(app, "", &commands);
  const std::string name = app.get_name();
  if (kind == "man") return ManPage(name, commands, manual);
  const Table table = MakeTable(commands);
  if (kind == "bash") return Bash(name, table);
  if (kind == "zsh") return Zsh(name, table);
  if (kind == "fish") return Fish(name, table);
  return "";
}

}  // namespace orvin::tools
