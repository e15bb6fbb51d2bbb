// orvinctl: a command-line host of the library. It loads the library at
// run time through the host loader and calls the exported C interface as a
// configuration application would; --simulate loads the simulated library.
#include <cstdio>
#include <exception>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "forms/file_io.h"
#include "hosts/library.h"
#include "orvin_dll.h"
#include "tools/cli.h"

#ifndef ORVINCTL_VERSION
#define ORVINCTL_VERSION "0.50"
#endif

namespace {

using namespace orvin::tools;

constexpr const char* kGlobalOptions =
    "Global options (before or after the command):\n"
    "  --simulate   run against the built-in simulated mouse instead of a real one\n"
    "  --json       print results as JSON, one object per line\n"
    "  -y,--yes     answer yes to every confirmation\n"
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

// The parser's message in the tool's words, naming the command it is about.
std::string ParseMessage(CLI::App& app, const CLI::ParseError& e) {
  CLI::App* at = Deepest(&app);
  const std::string path = CommandPath(at);
  const std::string in = path.empty() ? "" : path + ": ";
  std::string what = e.what();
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
  static const std::regex not_member("([^:]+): (.*) not in \\{(.*)\\}");
  std::smatch match;
  const std::string at_most = ": At Most 1 required but received";
  const size_t pos = what.find(at_most);
  if (pos != std::string::npos) {
    what = what.substr(0, pos) + " is given more than once";
  } else if (unexpected) {
    what = "unexpected argument" + what.substr(what.find(':'));
  } else if (std::regex_match(what, match, not_member)) {
    // "NAME: TEXT not in {a,b}", worded as every other range error
    std::string names = match[3].str();
    for (size_t comma; (comma = names.find(',')) != std::string::npos;)
      names.replace(comma, 1, " or ");
    what = match[1].str() + " must be " + names + " (got " + match[2].str() + ")";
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
  bool show_version = false;
  app.add_flag("--version", show_version, "Show the versions of orvinctl and the library");
  app.footer(ExitCodeHelp());
  // Runs after the options are parsed and before any command.
  app.parse_complete_callback([&show_version] {
    if (show_version) throw CLI::CallForVersion();
    LoadLibraryOrFail();
  });
  for (const auto& entry : CommandInstallers()) entry.second(app);
  AddGlobalFooter(app);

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
    std::fprintf(stderr, "orvinctl: %s\norvinctl: see 'orvinctl %s%s--help'\n",
                 ParseMessage(app, e).c_str(), path.c_str(), path.empty() ? "" : " ");
    code = kExitUsage;
  } catch (const CommandFailed& failed) {
    std::fprintf(stderr, "orvinctl: %s\n", failed.message.c_str());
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
  if (orvin::host::IsLoaded()) orvin::host::Dll().Close_device();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvinctl: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "orvinctl: unexpected failure\n");
  }
  return orvin::tools::kExitFailed;
}
