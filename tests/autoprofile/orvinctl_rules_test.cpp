// SPDX-License-Identifier: MIT
// orvinctl rules edits a file of its own: every subcommand works where the
// library cannot be loaded (no mouse, no driver package, a broken
// install), while a command that talks to the mouse still says why not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/tool_run.h"

namespace orvin::test {
namespace {

TEST(OrvinctlRules, WorkWithoutTheLibrary) {
  const std::string file = std::string(::testing::TempDir()) + "no-library-rules.json";
  std::remove(file.c_str());
  const std::string status = std::string(::testing::TempDir()) + "no-library-status.json";
  std::remove(status.c_str());
  const std::vector<std::string> env = {"ORVIN_DLL=/nonexistent/liborvin_dll.so.0",
                                        "ORVIN_RULES=" + file,
                                        "ORVIN_AUTOPROFILE_STATUS=" + status};

  // What proves the library cannot be loaded here.
  const ToolResult mouse = RunTool({"status"}, "", env);
  EXPECT_NE(mouse.exit_code, 0);
  EXPECT_NE(mouse.err.find("/nonexistent/liborvin_dll.so.0"), std::string::npos) << mouse.err;

  struct Step {
    std::vector<std::string> args;
    const char* shows;  // a text its standard output holds
  } steps[] = {
      {{"rules", "add", "class", "steam_app_*", "3", "--stage", "2"}, ""},
      {{"rules", "add", "process", "obs", "1", "--at", "1"}, ""},
      {{"rules", "default", "2", "--settle-ms", "150"}, ""},
      {{"rules", "list"}, "steam_app_*"},
      {{"--json", "rules", "list"}, "\"steam_app_*\""},
      {{"rules", "test", "--class", "steam_app_570"}, "profile 3"},
      {{"-v", "rules", "remove", "1"}, ""},
      {{"rules", "now"}, "not running"},
      {{"--simulate", "rules", "list"}, "steam_app_*"},
  };
  for (const Step& step : steps) {
    const ToolResult run = RunTool(step.args, "", env);
    std::string line;
    for (const std::string& arg : step.args) line += " " + arg;
    EXPECT_EQ(run.exit_code, 0) << line << "\n" << run.err;
    EXPECT_EQ(run.err.find("library"), std::string::npos) << line << "\n" << run.err;
    EXPECT_NE(run.out.find(step.shows), std::string::npos) << line << "\n" << run.out;
  }
  // The removed process rule is gone; the class rule is first now.
  const ToolResult list = RunTool({"rules", "list"}, "", env);
  EXPECT_EQ(list.out.find("obs"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace orvin::test
