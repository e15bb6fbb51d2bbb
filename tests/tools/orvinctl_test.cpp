// SPDX-License-Identifier: MIT
// orvinctl as a user runs it: exit codes and output of its first commands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/tool_run.h"

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

TEST(OrvinctlTest, ExitCodesAndOutput) {
  struct Case {
    const char* args;
    int exit_code;
    const char* contains;
  };
  const Case cases[] = {
      {"@ --simulate status", 0, "open to the application"},
      {"@ status --simulate", 0, "open to the application"},
      {"@ version", 0, "version 50"},
      {"@", 2, "a command is required"},
      {"@ frobnicate", 2, "frobnicate"},
      {"@ status --bogus", 2, "--bogus"},
#ifdef ORVIN_INCOMPLETE_HIDAPI_DIR
      // No usable hidapi on this machine: no mouse can be found.
      {"LD_LIBRARY_PATH=" ORVIN_INCOMPLETE_HIDAPI_DIR " @ status", 3, "no mouse found"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolResult r = RunToolShell(c.args, ToolStderr::kWithStdout);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_NE(r.out.find(c.contains), std::string::npos) << r.out;
  }
}

TEST(OrvinctlTest, JsonOutput) {
  ToolResult r = RunToolShell("@ --simulate --json status", ToolStderr::kWithStdout);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["present"], true);
  EXPECT_EQ(doc["mode"], "application");
  EXPECT_EQ(doc["status"], 1);

  r = RunToolShell("@ --json version", ToolStderr::kWithStdout);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out)["dllVersion"], 50);
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
