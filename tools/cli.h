// SPDX-License-Identifier: MIT
// orvinctl's command registry. Each command family lives in a file of its
// own and registers itself with a static CommandRegistrar; main() builds
// the CLI11 app from the registry, so adding a family touches no other file.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvin::tools {

// The tool: parses argv (UTF-8) and runs the command; returns the exit code.
int Main(int argc, char** argv);

// Where a help text sends the reader for the JSON forms' fields: the
// manual page, or on Windows the installed HTML page.
#ifdef _WIN32
#define ORVINCTL_FORMS_HELP "profile-json.html in orvin's documentation"
#else
#define ORVINCTL_FORMS_HELP "man orvinctl, FILES"
#endif

// Options shared by every command, parsed before the subcommand runs.
struct GlobalOptions {
  bool simulate = false;  // load the simulated library instead of the device one
  bool json = false;      // one JSON document (or object per line) on stdout
  bool yes = false;       // answer yes to confirmations
  int verbose = 0;        // -v/--verbose 1 (the library's trace), --debug 2 (also every report)
};
GlobalOptions& Options();

// Loads the library through the host loader: the simulated one with
// --simulate, else the device library ($ORVIN_DLL overrides either). main()
// does that before any command runs; a library that cannot be loaded ends
// the tool with kExitNoDevice and the loader's message.
void LoadLibraryOrFail();
// Whether the simulated library is loaded (--simulate).
bool Simulated();
// With the simulated library: makes it keep the mouse's state in the file
// the user chose (--simulate-state, ORVIN_SIM_STATE, the user's state
// folder; tools/cmd_sim.cpp), noting what went wrong with the file.
void FollowSimulatedState();
// With the simulated library: why the last change of the mouse's state
// could not be written to its file ("" when none failed). A command whose
// change was not kept ends with kExitFile and this reason.
std::string SimulatedStateWriteFailure();

// Asks before an action that cannot be taken back. --yes answers yes. On
// a terminal the question is asked on stderr and answered on stdin; "y"
// or "yes" goes ahead, anything else ends the command with kExitFailed and
// `cancelled`. Without a terminal on standard input (a script, a pipe)
// nobody can answer: the command is refused with kExitUsage and the words
// to add (--yes), before anything is written.
//   what: the action, as in "the firmware update"
//   question: the whole question, ending "Continue? [y/N] "
void Confirm(const std::string& what, const std::string& question, const std::string& cancelled);

// Adds one family's subcommands to the app.
using CommandInstaller = void (*)(CLI::App& app);

// The subcommand of parent with this name, created if no family has
// added it yet; two families may add children to one subcommand (profile).
CLI::App* FindOrAddSubcommand(CLI::App& parent, const std::string& name,
                              const std::string& description);

struct CommandRegistrar {
  CommandRegistrar(const char* name, CommandInstaller installer);
};
std::vector<std::pair<std::string, CommandInstaller>>& CommandInstallers();

// Marks a command that works without the library (it only reads and
// writes files of its own): orvinctl then neither loads the library nor
// starts its trace for it, so the command works where no library can be
// loaded. NeedsLibrary tells whether the parsed command line needs it.
void WorksWithoutLibrary(CLI::App* command);
bool NeedsLibrary(CLI::App& app);

// Ends the command with a message on stderr and the given exit code:
// throw CommandFailed{3, "no mouse found"}. main() prints and exits.
struct CommandFailed {
  int exit_code;
  std::string message;
};

// The message for a search that found no mouse: `fallback`, unless the
// library says the mouse is there but this user may not open it; then what
// to do about it. reason: the search reason to judge (an ORVIN_SEARCH_
// code), or -1 for the library's latest.
std::string NoMouseMessage(const std::string& fallback, int reason = -1);

// Exit codes (listed in --help and the README).
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;    // the mouse refused, a transfer or an update failed
constexpr int kExitUsage = 2;     // bad arguments or a file whose content is wrong
constexpr int kExitNoDevice = 3;  // no mouse found, no permission to open it, or no library
constexpr int kExitFile = 4;      // a local file could not be read or written
const char* ExitCodeHelp();

// A whole number option or positional argument, read by the one number
// parser of the forms (forms/values.h): decimal digits only, leading zeros
// read as decimal ("010" is 10). Anything else ("0x10", "+5", "-1", " 5",
// numbers above 2^53) is refused before any command runs, in one wording:
//   "the report rate must be a whole number written in decimal digits (got '0x10')"
// what: the argument's name in messages (name itself when empty).
CLI::Option* AddNumber(CLI::App* app, const std::string& name, int64_t& target,
                       const std::string& help, const std::string& what = "");
// PROFILE, 1 to highest, with its completion values.
CLI::Option* AddProfile(CLI::App* app, int64_t& target, int highest = 3);
// The mark that starts a parser message of our own: main() prints the text
// after it as it stands.
constexpr char kOwnMessage = '\x1e';

// Notes on stderr that do not end the command ("orvinctl: note: ...").
void Note(const std::string& text);

}  // namespace orvin::tools
