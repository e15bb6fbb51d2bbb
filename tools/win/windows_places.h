// SPDX-License-Identifier: MIT
// What orvinctl's help names on Windows: the installed documentation (found
// from the program's own place, bin\ beside share\doc\orvin\) instead of a
// manual page and Linux folders.
#pragma once

#include <string>

namespace orvin::tools {

// The end of --help on Windows: where the documentation and the JSON forms'
// pages and schemas are, and how to get help on one command.
std::string WindowsHelpFooter();

}  // namespace orvin::tools
