// SPDX-License-Identifier: MIT
// orvinctl: a command-line host of the library. It loads the library at
// run time through the host loader and calls the exported C interface as a
// configuration application would; --simulate loads the simulated library.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "forms/file_io.h"
#include "forms/records.h"
#include "hosts/library.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "tools/cli.h"
#include "tools/docgen.h"
#include "tools/trace.h"
#ifdef _WIN32
#include "tools/win/windows_places.h"
#endif

#ifndef ORVINCTL_VERSION
#define ORVINCTL_VERSION "0.50"
#endif

namespace {

using namespace orvin::tools;

constexpr const char* kGlobalOptions =
    "Global options (before or after the command):\n"
    "  --simulate   run against the built-in simulated mouse instead of a real one\n"
    "  --simulate-state FILE  keep the simulated mouse's state in FILE\n"
    "  --json       print results as JSON, one object per line\n"
    "  -y,--yes     answer yes to every confirmation\n"
    "  -v,--verbose print the library's trace on stderr (searches, retries, threads)\n"
    "  --debug      print the trace with every report written and read\n"
    "  --version    show the versions of orvinctl and the library\n";

// The library's version when it can be loaded; --version works without it.
std::string VersionText() {
  std::string error;
  const auto flavour =
      Options().simulate ? orvin::host::Flavour::kSimulated : orvin::host::Flavour::kDevice;
  if (!orvin::host::Load(flavour, &error)) {
    return "orvinctl " ORVINCTL_VERSION " (" + error + ")";
  }
  uint16_t library = 0;
  orvin::host::Dll().Get_dll_version(&library);
  return "orvinctl " ORVINCTL_VERSION " (orvin_dll version " + std::to_string(library) + ")";
}

// Every subcommand's help ends with the global options, which the
// subcommands take too, after a footer of its own (doctor's checks).
void AddGlobalFooter(CLI::App& app) {
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    const std::string own = sub->get_footer();
    sub->footer(own.empty() ? std::string(kGlobalOptions) : own + "\n\n" + kGlobalOptions);
    AddGlobalFooter(*sub);
  }
}

// The innermost subcommand that the command line named.
CLI::App* Deepest(CLI::App* app) {
  for (CLI::App* sub : app->get_subcommands()) return Deepest(sub);
  return app;
}

std::string CommandPath(const CLI::App* app) {
  std::string path;
  for (const CLI::App* a = app; a != nullptr && a->get_parent() != nullptr; a = a->get_parent()) {
    path = a->get_name() + (path.empty() ? "" : " " + path);
  }
  return path;
}

std::string SubcommandNames(CLI::App* app) {
  std::string names;
  for (CLI::App* sub : app->get_subcommands([](CLI::App*) { return true; })) {
    names += (names.empty() ? "" : ", ") + sub->get_name();
  }
  return names;
}

// Usage lines name the whole command: "Usage: orvinctl set rate ...".
class Formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string) const override {
    const std::string path = CommandPath(app);
    return CLI::Formatter::make_usage(app, path.empty() ? "orvinctl" : "orvinctl " + path);
  }
};

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Edits between two words: insertions, deletions, substitutions and
// swaps of two neighbours ("proflie" is one edit from "profile").
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "; did you mean 'status'?" for the closest of the words the definition
// has (one edit per three letters typed, at least one and at most two; a
// word that begins with the typed one counts as one edit), or "" when none
// is close.
std::string DidYouMean(const std::string& typed, const std::vector<std::string>& words) {
  size_t best = 3;
  std::vector<std::string> closest;
  for (const std::string& w : words) {
    size_t d = EditDistance(typed, w);
    const size_t dashes = StartsWith(typed, "--") ? 2 : 0;
    if (typed.size() > dashes + 1 && StartsWith(w, typed)) d = std::min<size_t>(d, 1);
    const size_t allowed = std::min<size_t>(2, std::max<size_t>(1, (typed.size() - dashes) / 3));
    if (d > allowed || d > best) continue;
    if (d < best) closest.clear();
    best = d;
    if (std::find(closest.begin(), closest.end(), w) == closest.end()) closest.push_back(w);
  }
  if (closest.empty()) return "";
  std::string text = "; did you mean '" + closest.front() + "'";
  for (size_t i = 1; i < closest.size(); ++i)
    text += (i + 1 == closest.size() ? " or '" : ", '") + closest[i] + "'";
  return text + "?";
}

std::vector<std::string> SubcommandList(CLI::App* app) {
  std::vector<std::string> names;
  for (CLI::App* sub : app->get_subcommands([](CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  return names;
}

// The long options a command takes: its own and, since they fall through,
// those of the commands above it.
std::vector<std::string> LongOptions(const CLI::App* app) {
  std::vector<std::string> names;
  for (const CLI::App* a = app; a != nullptr; a = a->get_parent()) {
    for (const CLI::Option* option : a->get_options()) {
      for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
    }
  }
  return names;
}

// A choice the parser refused, "NAME: TEXT not in {a,b}": the name, the
// text and the choices (the text runs to the last " not in {").
struct NotMember {
  std::string name, text, choices;
};
bool ReadNotMember(const std::string& what, NotMember* out) {
  static const std::string kNotIn = " not in {";
  const size_t colon = what.find(':');
  const size_t not_in = what.rfind(kNotIn);
  if (colon == 0 || colon == std::string::npos || what.compare(colon, 2, ": ") != 0 ||
      not_in == std::string::npos || not_in < colon + 2 || what.back() != '}' ||
      what.find('\n') != std::string::npos) {
    return false;
  }
  out->name = what.substr(0, colon);
  out->text = what.substr(colon + 2, not_in - colon - 2);
  out->choices = what.substr(not_in + kNotIn.size(), what.size() - 1 - not_in - kNotIn.size());
  return true;
}

// A message about an argument names the command it belongs to:
// "set rate: PROFILE must be 1 to 3 (got 4)".
std::string NamedIn(const std::string& path, const std::string& message) {
  if (path.empty() || StartsWith(message, path + ": ") || StartsWith(message, "usage: "))
    return message;
  return path + ": " + message;
}

// The parser's message in the tool's words, naming the command it is about.
std::string ParseMessage(CLI::App& app, const CLI::ParseError& e) {
  CLI::App* at = Deepest(&app);
  const std::string path = CommandPath(at);
  const std::string in = path.empty() ? "" : path + ": ";
  std::string what = e.what();
  // A message of our own (a number that is not one) stands as it is.
  const size_t own = what.find(kOwnMessage);
  if (own != std::string::npos) return NamedIn(path, what.substr(own + 1));
  std::vector<std::string> extras = at->remaining();
  if (extras.empty()) extras = app.remaining();
  const bool missing_command =
      StartsWith(what, "A subcommand is required") || StartsWith(what, "Subcommand required");
  const bool unexpected = StartsWith(what, "The following argument");
  if ((missing_command || (unexpected && at == &app)) && !extras.empty() &&
      !StartsWith(extras.front(), "-")) {
    return in + "unknown command '" + extras.front() + "'" +
           DidYouMean(extras.front(), SubcommandList(at)) + " (commands: " + SubcommandNames(at) +
           ")";
  }
  if (missing_command) {
    return (path.empty() ? std::string("a command is required") : path + " needs a command") +
           " (commands: " + SubcommandNames(at) + ")";
  }
  NotMember choice;
  const std::string at_most = ": At Most 1 required but received";
  const size_t pos = what.find(at_most);
  if (pos != std::string::npos) {
    what = what.substr(0, pos) + " is given more than once";
  } else if (unexpected) {
    what = "unexpected argument" + what.substr(what.find(':'));
    if (extras.size() == 1 && StartsWith(extras.front(), "--")) {
      const std::string typed = extras.front().substr(0, extras.front().find('='));
      what += DidYouMean(typed, LongOptions(at));
    }
  } else if (ReadNotMember(what, &choice)) {
    // worded as every other range error
    std::string names = choice.choices;
    for (size_t comma; (comma = names.find(',')) != std::string::npos;)
      names.replace(comma, 1, " or ");
    what = choice.name + " must be " + names + " (got " + choice.text + ")";
  } else if (StartsWith(what, "Could not convert: ")) {
    // "Could not convert: NAME = TEXT"
    const std::string rest = what.substr(19);
    const size_t eq = rest.find(" = ");
    if (eq != std::string::npos) {
      what = rest.substr(0, eq) + ": '" + rest.substr(eq + 3) + "' is not a valid value";
    }
  }
  return in + what;
}

// Whether --json was given: parsed, or seen on a line the parser refused
// before it reached the option.
bool JsonAsked(int argc, char** argv) {
  if (Options().json) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) return true;
  }
  return false;
}

// What the manual page says besides the commands.
ManualText Manual() {
  ManualText m;
  m.version = ORVINCTL_VERSION;
  m.description =
      "orvinctl reads and changes the settings, profiles and buttons of the orvin mouse, backs "
      "the whole mouse up and restores it, updates its firmware, watches its events and checks "
      "the system for what a mouse needs (doctor). It loads the orvin_dll library at run time "
      "and calls it as a configuration application would; with --simulate it loads the "
      "simulated library, so everything can be tried without a mouse.\n"
      "\n"
      "Every value is checked before anything is sent. A number is written in decimal digits "
      "(a leading zero is read as decimal: 010 is 10); a colour is RRGGBB, #RRGGBB or one of "
      "the names black, white, red, green, blue, yellow, cyan, magenta, orange, purple. Files "
      "are checked with the same ranges and the same words as the command line.\n"
      "\n"
      "With --json every result is one JSON object per line on standard output, in the field "
      "names of the profile and backup files; messages and errors go to standard error. The "
      "JSON Schema files of the files and of every output line are installed with the tool.\n"
      "\n"
      "Files are written safely: to a temporary file in the same folder, flushed, then renamed "
      "over the old one, so a write that fails leaves the old file as it was.";
  m.exit_codes = ExitCodeHelp();
  m.exit_codes.erase(0, m.exit_codes.find('\n') + 1);  // the heading line
  m.files = {
      {ORVIN_SCHEMA_DIR "/profile.schema.json",
       "the form of a profile file (profile export, import, diff)"},
      {ORVIN_SCHEMA_DIR "/backup.schema.json", "the form of a backup file (backup, restore)"},
      {ORVIN_SCHEMA_DIR "/orvinctl-output.schema.json", "the form of every --json output line"},
      {ORVIN_DOC_DIR "/profile-json.md", "the profile and button form, field by field"},
      {ORVIN_DOC_DIR "/backup-json.md", "the backup form and what a restore does"},
      {ORVIN_DOC_DIR "/json-style.md", "the names and rules every JSON document follows"},
  };
  m.environment = {
      {"ORVIN_DLL",
       "the file of the library to load instead of the standard one (with --simulate, instead "
       "of the simulated library)"},
      {"ORVIN_SIM_STATE",
       "with --simulate and no --simulate-state: the file that keeps the simulated mouse's "
       "state; set but empty, none (a mouse fresh from the factory on every run)"},
      {"XDG_STATE_HOME",
       "the user's state folder (an absolute path): with --simulate, the state is kept in "
       "$XDG_STATE_HOME/orvin/sim-mouse.state"},
      {"HOME",
       "without XDG_STATE_HOME: the simulated mouse's state is kept in "
       "~/.local/state/orvin/sim-mouse.state"},
  };
  m.see_also = "orvin-config(1), udevadm(8)";
  return m;
}

// orvinctl --generate KIND: the manual page or a completion, on stdout.
int GenerateDocs(CLI::App& app, const std::string& kind) {
  const std::string text = Generate(kind, app, Manual());
  if (text.empty()) {
    std::fprintf(stderr, "orvinctl: --generate takes one of man, bash, zsh, fish\n");
    return kExitUsage;
  }
  orvin::forms::WriteTextFile("-", text);
  return kExitOk;
}

int Run(int argc, char** argv) {
  CLI::App app{"orvinctl: configure the orvin mouse through the orvin_dll library"};
  app.name("orvinctl");
  app.formatter(std::make_shared<Formatter>());
  app.require_subcommand(0, 1);
  // Subcommands inherit this: the global options may follow the command.
  app.fallthrough();
  GlobalOptions& options = Options();
  app.add_flag("--simulate", options.simulate,
               "Run against the built-in simulated mouse instead of a real one");
  app.add_flag("--json", options.json, "Print results as JSON, one object per line");
  app.add_flag("-y,--yes", options.yes, "Answer yes to every confirmation");
  app.add_flag_function(
      "-v,--verbose", [&options](int64_t) { options.verbose = std::max(options.verbose, 1); },
      "Print the library's trace on standard error: searches, opens, retries, threads");
  app.add_flag_function(
      "--debug", [&options](int64_t) { options.verbose = 2; },
      "Print the library's trace with every report written and read, in hex");
  bool show_version = false;
  app.add_flag("--version", show_version, "Show the versions of orvinctl and the library");
#ifdef _WIN32
  app.footer(std::string(ExitCodeHelp()) + WindowsHelpFooter());
#else
  app.footer(std::string(ExitCodeHelp()) +
             "\nThe manual: man orvinctl. The JSON forms: " ORVIN_DOC_DIR
             "/profile-json.md and backup-json.md; their schemas in " ORVIN_SCHEMA_DIR ".\n");
#endif
  for (const auto& entry : CommandInstallers()) entry.second(app);
  // orvinctl help [COMMAND...]: the help of the tool or of the command
  // named, which needs no library.
  std::vector<std::string> help_topic;
  CLI::App* help =
      app.add_subcommand("help", "Show the help of orvinctl or of one of its commands");
  CompleteWith(help->add_option("COMMAND", help_topic,
                                "The command, with its subcommands (orvinctl help profile diff)")
                   ->type_name("WORD"),
               SubcommandList(&app));
  help->callback([&app, &help_topic] {
    CLI::App* at = &app;
    for (const std::string& word : help_topic) {
      CLI::App* next = nullptr;
      for (CLI::App* sub : at->get_subcommands([](CLI::App*) { return true; })) {
        if (sub->get_name() == word) next = sub;
      }
      if (next == nullptr) {
        const std::string in = CommandPath(at);
        throw CommandFailed{kExitUsage, "unknown command '" + word + "'" +
                                            DidYouMean(word, SubcommandList(at)) +
                                            " (commands: " + SubcommandNames(at) + ")" +
                                            (in.empty() ? "" : " of '" + in + "'")};
      }
      at = next;
    }
    std::fputs(at->get_formatter()->make_help(at, "", CLI::AppFormatMode::Normal).c_str(), stdout);
  });
  // Runs after the options are parsed and before any command.
  app.parse_complete_callback([&app, &show_version, help, argc, argv] {
    if (show_version) throw CLI::CallForVersion();
    if (help->parsed() || !NeedsLibrary(app)) return;
    LoadLibraryOrFail();
    FollowSimulatedState();
    if (Options().verbose > 0) {
      TraceHeader(ORVINCTL_VERSION, argc, argv);
      StartTrace(Options().verbose > 1 ? ORVIN_LOG_DEBUG : ORVIN_LOG_INFO);
    }
  });
  AddGlobalFooter(app);
  if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) return GenerateDocs(app, argv[2]);

  int code = kExitOk;
  std::string error;  // the message of a failure, for --json's error line
  const auto fail = [&code, &error](int exit_code, const std::string& message) {
    code = exit_code;
    error = message;
    // An empty message: the exit code says it all (profile diff: 1).
    if (!message.empty()) std::fprintf(stderr, "orvinctl: %s\n", message.c_str());
  };
  std::string path;            // the command the line named, once it is parsed
  bool stdout_failed = false;  // a document written to "-" already failed and said so
  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) {
      fail(kExitUsage, "a command is required (commands: " + SubcommandNames(&app) + ")");
      std::fputs(app.help().c_str(), stderr);
    }
  } catch (const CLI::CallForHelp&) {
    std::fputs(Deepest(&app)->help().c_str(), stdout);
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
  } catch (const CLI::CallForVersion&) {
    std::printf("%s\n", VersionText().c_str());
  } catch (const CLI::ParseError& e) {
    path = CommandPath(Deepest(&app));
    fail(kExitUsage, ParseMessage(app, e));
    // A value refused by its check is worded as every range error, without
    // the pointer to the help that a malformed command line gets.
    if (std::string(e.what()).find(kOwnMessage) == std::string::npos) {
      std::fprintf(stderr, "orvinctl: see 'orvinctl %s%s--help'\n", path.c_str(),
                   path.empty() ? "" : " ");
    }
  } catch (const CommandFailed& failed) {
    path = CommandPath(Deepest(&app));
    // Arguments and files refused before anything was sent are named with
    // their command, as the parser's own refusals are.
    fail(failed.exit_code, failed.exit_code == kExitUsage && !failed.message.empty()
                               ? NamedIn(path, failed.message)
                               : failed.message);
  } catch (const orvin::forms::FileError& e) {
    path = CommandPath(Deepest(&app));
    // A file whose content is wrong (not JSON, too large) is bad input;
    // a file that cannot be reached at all is a local failure.
    const bool content = e.kind() == orvin::forms::FileError::Kind::kNotJson ||
                         e.kind() == orvin::forms::FileError::Kind::kTooLarge;
    fail(content ? kExitUsage : kExitFile, content ? NamedIn(path, e.what()) : e.what());
    stdout_failed = e.path() == orvin::forms::DisplayName("-", true);
  }
  // A change the simulated mouse could not keep (its state file was not
  // written) fails the command, whatever the command made of it.
  if (orvin::host::IsLoaded()) {
    const std::string lost = SimulatedStateWriteFailure();
    if (!lost.empty()) {
      std::fprintf(stderr, "orvinctl: %s\n", lost.c_str());
      code = kExitFile;
    }
  }
  // Like any host, close everything the library holds before leaving.
  if (orvin::host::IsLoaded()) {
    orvin::host::Dll().Close_device();
    StopTrace();
  }
  // Output that did not reach standard output (a full disk, a closed
  // file) is a failed write, not a success.
  if (!stdout_failed && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    fail(kExitFile, std::string("standard output: cannot be written: ") + std::strerror(errno));
  }
  // With --json a failure is also one JSON line on standard error, for a
  // program that reads the tool's output.
  if (code != kExitOk && !error.empty() && JsonAsked(argc, argv)) {
    orvin::forms::Json line = {{"error", error}, {"exitCode", code}};
    if (!path.empty()) line["command"] = path;
    std::fprintf(stderr, "%s\n", line.dump().c_str());
  }
  return code;
}

}  // namespace

int orvin::tools::Main(int argc, char** argv) {
  // A file that would grow past the size limit fails its write (and the
  // old file is kept) instead of ending the tool half-way.
#ifdef SIGXFSZ
  signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvinctl: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "orvinctl: unexpected failure\n");
  }
  return orvin::tools::kExitFailed;
}

#if !defined(_WIN32)
// On Windows the entry point is wmain (tools/win/wmain.cpp).
int main(int argc, char** argv) { return orvin::tools::Main(argc, argv); }
#endif
