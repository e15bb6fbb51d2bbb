// SPDX-License-Identifier: MIT
// The text form of a field-by-field difference between the mouse and a
// file, shared by profile diff, restore --dry-run and restore.
#pragma once

#include <string>
#include <vector>

#include "forms/backup_json.h"

namespace orvin::tools {

// "profile 1: 2 fields differ (mouse -> file)" and one line per field:
//   "  reportRate: 1000 -> 500"
//   "  buttons[7].events: not reported by the mouse -> [...]"
// or "profile 1: the file changes nothing".
void PrintDifferences(const std::string& what, const std::vector<forms::FieldDifference>& list);

}  // namespace orvin::tools
