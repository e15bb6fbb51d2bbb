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
// subcommands take too.
void AddGlobalFooter(CLI::App& app) {
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    sub->footer(kGlobalOptions);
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

// The parser's message in the tool's words, naming the command it is about.
std::string ParseMessage(CLI::App& app, const CLI::ParseError& e) {
  CLI::App* at = Deepest(&app);
  const std::string path = CommandPath(at);
  const std::string in = path.empty() ? "" : path + ": ";
  std::string what = e.what();
  // A message of our own (a number that is not one) stands as it is.
  const size_t own = what.find(kOwnMessage);
  if (own != std::string::npos) return what.substr(own + 1);
  std::vector<std::string> extras = at->remaining();
  if (extras.empty()) extras = app.remaining();
  const bool missing_command =
      StartsWith(what, "A subcommand is required") || StartsWith(what, "Subcommand required");
  const bool unexpected = StartsWith(what, "The following argument");
  if ((missing_command || (unexpected && at == &app)) && !extras.empty()) {
    return in + "unknown command '" + extras.front() + "' (commands: " + SubcommandNames(at) + ")";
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
  m.environment = {{"ORVIN_DLL", "the file of the library to load instead of the standard one"}};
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
  // Runs after the options are parsed and before any command.
  app.parse_complete_callback([&show_version] {
    if (show_version) throw CLI::CallForVersion();
    LoadLibraryOrFail();
    FollowSimulatedState();
    if (Options().verbose > 0) StartTrace(Options().verbose > 1 ? ORVIN_LOG_DEBUG : ORVIN_LOG_INFO);
  });
  for (const auto& entry : CommandInstallers()) entry.second(app);
  AddGlobalFooter(app);
  if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) return GenerateDocs(app, argv[2]);

  int code = kExitOk;
  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) {
      std::fprintf(stderr, "orvinctl: a command is required (commands: %s)\n%s",
                   SubcommandNames(&app).c_str(), app.help().c_str());
      code = kExitUsage;
    }
  } catch (const CLI::CallForHelp&) {
    std::fputs(Deepest(&app)->help().c_str(), stdout);
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
  } catch (const CLI::CallForVersion&) {
    std::printf("%s\n", VersionText().c_str());
  } catch (const CLI::ParseError& e) {
    const std::string path = CommandPath(Deepest(&app));
    std::fprintf(stderr, "orvinctl: %s\n", ParseMessage(app, e).c_str());
    // A value refused by its check is worded as every range error, without
    // the pointer to the help that a malformed command line gets.
    if (std::string(e.what()).find(kOwnMessage) == std::string::npos) {
      std::fprintf(stderr, "orvinctl: see 'orvinctl %s%s--help'\n", path.c_str(),
                   path.empty() ? "" : " ");
    }
    code = kExitUsage;
  } catch (const CommandFailed& failed) {
    // An empty message: the exit code says it all (profile diff: 1).
    if (!failed.message.empty()) std::fprintf(stderr, "orvinctl: %s\n", failed.message.c_str());
    code = failed.exit_code;
  } catch (const orvin::forms::FileError& e) {
    // A file whose content is wrong (not JSON, too large) is bad input;
    // a file that cannot be reached at all is a local failure.
    std::fprintf(stderr, "orvinctl: %s\n", e.what());
    const bool content = e.kind() == orvin::forms::FileError::Kind::kNotJson ||
                         e.kind() == orvin::forms::FileError::Kind::kTooLarge;
    code = content ? kExitUsage : kExitFile;
  }
  // Like any host, close everything the library holds before leaving.
  if (orvin::host::IsLoaded()) {
    orvin::host::Dll().Close_device();
    StopTrace();
  }
  // Output that did not reach standard output (a full disk, a closed
  // file) is a failed write, not a success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "orvinctl: standard output: cannot be written: %s\n",
                 std::strerror(errno));
    code = kExitFile;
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
