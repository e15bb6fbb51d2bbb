// SPDX-License-Identifier: MIT
#include "tools/cli.h"

#include <cstdio>
#include <iostream>
#include <string>
#ifdef _WIN32
#include <io.h>
#define ORVIN_ISATTY _isatty
#define ORVIN_FILENO _fileno
#else
#include <unistd.h>
#define ORVIN_ISATTY isatty
#define ORVIN_FILENO fileno
#endif

#include "forms/values.h"
#include "hosts/library.h"
#include "orvin_diag.h"
#include "tools/docgen.h"

namespace orvin::tools {

std::string NoMouseMessage(const std::string& fallback, int reason) {
  // A caller that kept the code of an earlier search passes it, since the library reports just its
  // latest.
  if (reason < 0) reason = orvin::host::Dll().Get_last_search_reason();
  if (reason != ORVIN_SEARCH_NO_PERMISSION) return fallback;
  return "no permission: the mouse is there, but this user may not open its hidraw node; "
         "install the udev rule 70-orvin.rules (cmake --install puts it in lib/udev/rules.d), "
         "then run 'udevadm control --reload' and plug the mouse in again";
}

GlobalOptions& Options() {
  static GlobalOptions options;
  return options;
}

void LoadLibraryOrFail() {
  std::string error;
  const host::Flavour flavour =
      Options().simulate ? host::Flavour::kSimulated : host::Flavour::kDevice;
  if (!host::Load(flavour, &error)) throw CommandFailed{kExitNoDevice, error};
}

void Confirm(const std::string& what, const std::string& question, const std::string& cancelled) {
  if (Options().yes) return;
  if (ORVIN_ISATTY(ORVIN_FILENO(stdin)) != 1) {
    throw CommandFailed{kExitUsage, what +
                                        " asks for confirmation, and standard input is not a "
                                        "terminal that could answer; nothing was written. Add "
                                        "--yes to go ahead without the question"};
  }
  std::fputs(question.c_str(), stderr);
  std::fflush(stderr);
  std::string answer;
  if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes")) {
    throw CommandFailed{kExitFailed, cancelled};
  }
}

// False as long as no library is loaded.
bool Simulated() { return host::IsLoaded() && host::IsSimulated(); }

CLI::App* FindOrAddSubcommand(CLI::App& parent, const std::string& name,
                              const std::string& description) {
  // The accept-all filter makes CLI11 list the defined subcommands; without it, only those parsed
  // from the command line are returned. A match keeps its first description.
  for (CLI::App* sub : parent.get_subcommands([](CLI::App*) { return true; })) {
    if (sub->get_name() == name) return sub;
  }
  return parent.add_subcommand(name, description);
}

const char* ExitCodeHelp() {
  return "Exit codes:\n"
         "  0  done\n"
         "  1  the mouse refused, or a transfer or the firmware update failed\n"
         "  2  bad arguments, or a file whose content is wrong (nothing was sent)\n"
         "  3  no mouse found, or the library (or, with --simulate, the simulated\n"
         "     library) could not be loaded; ORVIN_DLL names the file to load\n"
         "  4  a local file could not be read or written\n";
}

CLI::Option* AddNumber(CLI::App* app, const std::string& name, int64_t& target,
                       const std::string& help, const std::string& what) {
  // The text is converted here, not by the parser, which would read a
  // leading zero as octal.
  CLI::Option* option = app->add_option(
      name,
      [&target](const CLI::results_t& results) {
        target = static_cast<int64_t>(forms::ParseNumber(results.back()));
        return true;
      },
      help);
  option->type_name("NUMBER")->expected(1);
  std::string shown = what.empty() ? name : what;
  option->check(CLI::Validator(
      [shown](std::string& text) -> std::string {
        try {
          forms::ParseNumber(text);
          return std::string();
        } catch (const forms::ValueError& e) {
          return std::string(1, kOwnMessage) + shown + " " + e.reason();
        }
      },
      ""));
  return option;
}

CLI::Option* AddProfile(CLI::App* app, int64_t& target, int highest) {
  std::vector<std::string> values;
  for (int n = 1; n <= highest; ++n) values.push_back(std::to_string(n));
  return CompleteWith(AddNumber(app, "PROFILE", target, "Profile, 1 to " + std::to_string(highest)),
                      values)
      ->required();
}

void Note(const std::string& text) { std::fprintf(stderr, "orvinctl: note: %s\n", text.c_str()); }

CommandRegistrar::CommandRegistrar(const char* name, CommandInstaller installer) {
  CommandInstallers().emplace_back(name, installer);
}

std::vector<std::pair<std::string, CommandInstaller>>& CommandInstallers() {
  // Built on first call, so registrars in other source files can use it whatever the order of
  // static initialization.
  static std::vector<std::pair<std::string, CommandInstaller>> installers;
  return installers;
}

namespace {
std::vector<const CLI::App*>& WithoutLibrary() {
  static std::vector<const CLI::App*> commands;
  return commands;
}
}  // namespace

void WorksWithoutLibrary(CLI::App* command) { WithoutLibrary().push_back(command); }

bool NeedsLibrary(CLI::App& app) {
  for (const CLI::App* command : app.get_subcommands()) {
    for (const CLI::App* marked : WithoutLibrary()) {
      if (command == marked) return false;
    }
  }
  return true;
}

}  // namespace orvin::tools
