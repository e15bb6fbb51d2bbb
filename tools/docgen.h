// SPDX-License-Identifier: MIT
// The manual page and the bash, zsh and fish completions of orvinctl,
// generated from the command-line definition itself (the CLI11 app that
// main() builds), so that every command, option and value list is in them
// and none can drift. The build runs `orvinctl --generate KIND` to write
// them (tools/CMakeLists.txt).
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvin::tools {

// The values a shell offers for an option or a positional argument (the
// profiles, the report rates, the effects, the key names). Commands call
// this where they define the argument.
CLI::Option* CompleteWith(CLI::Option* option, std::vector<std::string> values);

// What a shell offers for one argument: words, and file or folder names.
struct Completion {
  enum class Names { kNone, kFiles, kFolders };
  std::vector<std::string> words;
  Names names = Names::kNone;
};
// An argument that names a file (FILE) or a folder (DIR): the shell offers
// file or folder names, and the help and manual call the value so.
CLI::Option* CompleteFiles(CLI::Option* option,
                           Completion::Names names = Completion::Names::kFiles);
// An argument whose words depend on the positional argument before it
// (button set's VALUES on its ACTION): for each word of that argument,
// what to offer. Made only when the completions are generated, so that
// the words can be found by the command's own check at no cost to a run.
using DependentCompletion = std::function<std::map<std::string, Completion>()>;
CLI::Option* CompleteAfter(CLI::Option* option, DependentCompletion by_previous);

// What the manual says besides the commands.
struct ManualText {
  std::string version;                                     // "0.50"
  std::string description;                                 // paragraphs, separated by blank lines
  std::string exit_codes;                                  // "0  done\n1  ...": one code per line
  std::vector<std::pair<std::string, std::string>> files;  // path, what it is
  std::vector<std::pair<std::string, std::string>> environment;  // name, what it does
  std::string see_also;                                          // "orvin-config(1)"
};

// Kinds that --generate writes.
const std::vector<std::string>& GeneratedKinds();  // man, bash, zsh, fish
// The text of one kind for app; an unknown kind gives "".
std::string Generate(const std::string& kind, const CLI::App& app, const ManualText& manual);

}  // namespace orvin::tools
