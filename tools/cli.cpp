/*
 * Holds what orvinctl's command families share: the options, the list of installers, library
 * loading, number checks and common messages. Registrars fill the list during static
 * initialization, and an installer is stored there without being run. Options must be parsed
 * before LoadLibraryOrFail, which chooses the library by them and reports failure by throwing
 * CommandFailed.
 */
#include "tools/cli.h"

#include <cstdio>

#include "hosts/library.h"
#include "orvin_diag.h"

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

bool ParseDecimal(const std::string& text, int64_t* out) {
  // The minus is not counted, so "-" and "" both have 0 digits and are refused. Any 18 digits fit
  // int64_t, so std::stoll cannot overflow. For "-42" the count is 2 and the scan starts at index
  // 1.
  const size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
  if (digits == 0 || digits > 18 ||
      text.find_first_not_of("0123456789", text.size() - digits) != std::string::npos) {
    return false;
  }
  *out = std::stoll(text);
  return true;
}

CLI::Option* AddNumber(CLI::App* app, const std::string& name, int64_t& target,
                       const std::string& help) {
  CLI::Option* option = app->add_option(name, target, help);
  option->check(CLI::Validator(
      [](std::string& text) -> std::string {
        int64_t value = 0;
        if (ParseDecimal(text, &value)) return std::string();
        const size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
        // Reached by 19 or more plain digits, which failed for length alone.
        if (digits > 18 &&
            text.find_first_not_of("0123456789", text.size() - digits) == std::string::npos) {
          return "'" + text + "' is too large a number";
        }
        return "'" + text + "' is not a whole number in decimal";
      },
      ""));
  return option;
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

}  // namespace orvin::tools
