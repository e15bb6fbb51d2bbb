// SPDX-License-Identifier: MIT
#ifdef ORVINCTL_PATH

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/tool_run.h"

namespace orvin::test {
namespace {

// Runs orvinctl with these arguments (and stdin text), as a shell would.
ToolResult RunSettingsCli(const std::string& args, const std::string& input = "") {
  // The text is printf's format string, so a backslash and n in it become a newline, while a
  // percent sign or a quote would be misread. The exit code of a pipeline is its last command's,
  // here the tool's.
  return RunToolShell("printf '" + input + "' | @ " + args, ToolStderr::kWithStdout);
}

TEST(SettingsCliTest, InfoReportsTheSimulatedMouse) {
  const ToolResult r = RunSettingsCli("--simulate --json info");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // parse() throws unless the whole output is one JSON document, so the exit code is asserted
  // first.
  const auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["firmwareVersion"], 105);
  EXPECT_EQ(doc["bootLoaderVersion"], 102);
  EXPECT_EQ(doc["activeProfile"], 1);
  EXPECT_EQ(doc["profileCount"], 3);
}

TEST(SettingsCliTest, SettersSucceedOnTheSimulatedMouse) {
  // Several values sit at the edge of their range, such as response time 16 and sync 6. The reset
  // needs --yes because stdin is empty and holds no answer.
  for (const char* args :
       {"set rate 2 500", "set response-time 1 16", "set lod 3 1", "set angle-snapping 1 0",
        "led off", "profile select 2", "profile copy 3 1", "profile sync 6", "factory-reset --yes",
        "performance 1 --rate 250 --stage 6:10000@00ffff",
        "lighting save 1 --effect 1 --color ff0000 --option 7",
        "lighting preview 2 --effect 19 --option 2"}) {
    const ToolResult r = RunSettingsCli(std::string("--simulate ") + args);
    EXPECT_EQ(r.exit_code, 0) << args << "\n" << r.out;
  }
}

// No mouse is needed to refuse a bad value: it is checked before the
// library is asked to do anything.
TEST(SettingsCliTest, OutOfRangeValuesNameTheAllowedRange) {
  // Some limits depend on another argument: a stage count of 4 lowers the highest active stage
  // from 6 to 4, and effect 19 stops at option 2 where effect 1 takes 7.
  const std::pair<const char*, const char*> cases[] = {
      {"set rate 1 300", "125, 250, 500 or 1000"},
      {"set response-time 1 3", "an even number from 0 to 16"},
      {"set lod 4 0", "PROFILE must be 1 to 3"},
      {"set angle-snapping 1 2", "0 to 1"},
      {"profile sync 7", "1 to 6"},
      {"profile copy 1 4", "TO must be 1 to 3"},
      {"performance 1 --stage 7:100", "1 to 6"},
      {"performance 1 --active-stage 5 --stage-count 4", "1 to 4"},
      {"lighting save 1 --effect 3", "one of 0, 1, 2, 4, 5, 6, 7, 9, 15, 19"},
      {"lighting save 1 --effect 1 --color 12345", "RRGGBB"},
      {"lighting preview 1 --effect 19 --option 3", "1 to 2"},
  };
  for (const auto& [args, message] : cases) {
    const ToolResult r = RunSettingsCli(args);
    EXPECT_EQ(r.exit_code, 2) << args << "\n" << r.out;
    EXPECT_NE(r.out.find(message), std::string::npos) << args << "\n" << r.out;
  }
}

TEST(SettingsCliTest, FactoryResetAsksFirstAndNobodyAnswersForTheUser) {
  // A pipe cannot answer: "n" or "y" piped in, the reset is refused with
  // the words to add, and only --yes goes ahead.
  for (const char* piped : {"n\\n", "y\\n"}) {
    const ToolResult r = RunSettingsCli("--simulate factory-reset", piped);
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find("the factory reset asks for confirmation, and standard input is not a "
                         "terminal"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Add --yes"), std::string::npos) << r.out;
  }
  const ToolResult r = RunSettingsCli("--simulate --yes factory-reset");
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
