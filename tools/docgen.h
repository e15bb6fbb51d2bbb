// SPDX-License-Identifier: MIT
// The manual page and the bash, zsh and fish completions of orvinctl,
// generated from the command-line definition itself (the CLI11 app that
// main() builds), so that every command, option and value list is in them
// and none can drift. The build runs `orvinctl --generate KIND` to write
// them (tools/CMakeLists.txt).
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace orvin::tools {

// The values a shell offers for an option or a positional argument (the
// profiles, the report rates, the effects, the key names). Commands call
// this where they define the argument.
CLI::Option* CompleteWith(CLI::Option* option, std::vector<std::string> values);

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
