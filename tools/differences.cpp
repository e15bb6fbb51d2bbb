// SPDX-License-Identifier: MIT
#include "tools/differences.h"

#include <cstdio>

namespace orvin::tools {

namespace {

// Prints a side that has no value at all as "(none)"; a side that has one is shown as its JSON
// text.
std::string Side(const std::optional<forms::Json>& value) {
  return value ? value->dump() : "(none)";
}

}  // namespace

void PrintDifferences(const std::string& what, const std::vector<forms::FieldDifference>& list) {
  if (list.empty()) {
    std::printf("%s: the file changes nothing\n", what.c_str());
    return;
  }
  // The two endings run opposite ways: a count of 1 gives "1 field differs", 2 gives "2 fields
  // differ".
  std::printf("%s: %zu field%s differ%s (mouse -> file)\n", what.c_str(), list.size(),
              list.size() == 1 ? "" : "s", list.size() == 1 ? "s" : "");
  for (const forms::FieldDifference& d : list) {
    // unreported() is asked first; otherwise Side() would print a missing mouse value as "(none)".
    const std::string mouse = d.unreported() ? "not reported by the mouse" : Side(d.mouse);
    std::printf("  %s: %s -> %s\n", d.field.c_str(), mouse.c_str(), Side(d.file).c_str());
  }
}

}  // namespace orvin::tools
