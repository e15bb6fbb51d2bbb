// SPDX-License-Identifier: MIT
// orvinctl --simulate keeps the simulated mouse between runs, and its sim
// commands call up failures that give each documented exit code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/tool_run.h"

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Runs orvinctl with a simulated mouse and checks exit codes, standard error and the JSON it
// prints. Each test gets its own directory and state file, and that file is the only link between
// one run of the tool and the next: a setting or fault made by one command is seen by a later one
// because both name the same file. A typical test therefore resets or prepares the mouse with a
// sim command, runs the command under test, then reads the result back.
class OrvinctlSim : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time in separate processes out
    // of each other's state.
    dir_ = fs::path(::testing::TempDir()) /
           ("orvinctl-sim-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left; a path that does not exist is
    // no error here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The file is only named, not created, so a test's first run finds no saved state.
    file_ = (dir_ / "mouse.state").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // orvinctl --simulate ARGS on this test's state file.
  ToolResult Run(Args args) {
    // The option goes ahead of the command: {"sim", "reset"} runs as --simulate sim reset. args is
    // a copy, so the caller's list stays as it was.
    args.insert(args.begin(), "--simulate");
    return RunTool(args, "", {"ORVIN_SIM_STATE=" + file_});
  }
  int ReportRate(int profile) {
    const ToolResult r = Run({"--json", "profile", "export", std::to_string(profile), "-"});
    // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns int.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // An exported object without reportRate gives -1, which no test expects as a rate.
    return nlohmann::json::parse(r.out, nullptr, false).value("reportRate", -1);
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(OrvinctlSim, ASettingStaysForTheNextRunUntilReset) {
  ASSERT_EQ(Run({"set", "rate", "1", "500"}).exit_code, 0);
  EXPECT_EQ(ReportRate(1), 500);
  // Profile 2 still has the starting rate, so the set above changed only the profile it named.
  EXPECT_EQ(ReportRate(2), 1000);
  ASSERT_EQ(Run({"sim", "reset"}).exit_code, 0);
  EXPECT_EQ(ReportRate(1), 1000);
}

TEST_F(OrvinctlSim, EachExitCodeFromWhatTheMouseDoes) {
  struct Case {
    const char* name;
    Args fault;  // a sim command, run first (empty: none)
    Args command;
    int exit_code;
    std::string err;  // the beginning of standard error
  };
  const Case cases[] = {
      {"no fault", {}, {"set", "rate", "1", "500"}, 0, ""},
      {"refused",
       {"sim", "refuse", "1"},
       {"set", "rate", "1", "500"},
       1,
       "orvinctl: the mouse did not accept the report rate"},
      {"not answering", {"sim", "hang"}, {"info"}, 1, "orvinctl: the mouse did not accept"},
      {"a final transfer failure",
       {"sim", "fail", "1", "final"},
       {"set", "lod", "2", "1"},
       1,
       "orvinctl: the mouse did not accept the lift-off distance"},
      {"4 retryable failures",
       {"sim", "fail", "4", "retryable"},
       {"set", "rate", "1", "500"},
       1,
       "orvinctl: the mouse did not accept"},
      {"3 retryable failures, retried",
       {"sim", "fail", "3", "retryable"},
       {"set", "rate", "1", "500"},
       0,
       ""},
      {"unplugged", {"sim", "unplug"}, {"set", "rate", "1", "500"}, 3, "orvinctl: no mouse found"},
      {"unplugged: status", {"sim", "unplug"}, {"status"}, 3, "orvinctl: no mouse found"},
      {"in its boot loader",
       {"sim", "boot-loader"},
       {"set", "rate", "1", "500"},
       3,
       "orvinctl: no mouse found"},
      {"a bad fault",
       {},
       {"sim", "fail", "1", "sometimes"},
       2,
       "orvinctl: sim fail: KIND must be retryable or final (got sometimes)"},
      // A sign is not a decimal digit: refused as every number form is.
      {"a count out of range",
       {},
       {"sim", "refuse", "-1"},
       2,
       "orvinctl: sim refuse: N must be a whole number written in decimal digits (got '-1')"},
      {"a file that cannot be written",
       {},
       {"profile", "export", "1", "/proc/orvin/no.json"},
       4,
       "orvinctl: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run({"sim", "reset"}).exit_code, 0);
    if (!c.fault.empty()) {
      const ToolResult f = Run(c.fault);
      ASSERT_EQ(f.exit_code, 0) << f.err;
    }
    const ToolResult r = Run(c.command);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // The faults are used up: the mouse answers again.
  ASSERT_EQ(Run({"sim", "reset"}).exit_code, 0);
  ASSERT_EQ(Run({"sim", "refuse", "1"}).exit_code, 0);
  EXPECT_EQ(Run({"set", "rate", "1", "500"}).exit_code, 1);
  EXPECT_EQ(Run({"set", "rate", "1", "500"}).exit_code, 0);
}

TEST_F(OrvinctlSim, StatusShowsTheFileAndTheFaultsToCome) {
  ASSERT_EQ(Run({"sim", "refuse", "2"}).exit_code, 0);
  ASSERT_EQ(Run({"sim", "fail", "3", "retryable"}).exit_code, 0);
  ASSERT_EQ(Run({"sim", "boot-loader"}).exit_code, 0);
  const ToolResult r = Run({"--json", "sim", "status"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Whole objects are compared, so an extra or missing key fails too. The path is pasted in
  // unescaped and must hold no quote or backslash.
  EXPECT_EQ(nlohmann::json::parse(r.out, nullptr, false),
            nlohmann::json::parse(R"({"mode":"boot-loader","stateFile":")" + file_ +
                                  R"(","refusals":2,"unresponsive":false,"failures":3,)"
                                  R"("failureKind":"retryable"})"));
}

TEST_F(OrvinctlSim, TheStateFileIsChosenByFlagThenVariableThenStateFolder) {
  const std::string flag = (dir_ / "flag.state").string();
  const std::string xdg = (dir_ / "xdg").string();
  // Stands in for Run, which would set ORVIN_SIM_STATE every time.
  const auto run = [&](Args args, std::vector<std::string> env) {
    args.insert(args.begin(), "--simulate");
    return RunTool(args, "", env);
  };
  // putenv of a name without "=" removes it: no ORVIN_SIM_STATE at all.
  const std::vector<std::string> folder = {"ORVIN_SIM_STATE", "XDG_STATE_HOME=" + xdg};
  // Each of the three places gets its own rate (250, 125 and 500), so the rate read back later
  // tells which file was used.
  ASSERT_EQ(run({"set", "rate", "1", "250"}, folder).exit_code, 0);
  EXPECT_TRUE(fs::exists(xdg + "/orvin/sim-mouse.state"));
  ASSERT_EQ(run({"--simulate-state", flag, "set", "rate", "1", "125"}, folder).exit_code, 0);
  EXPECT_TRUE(fs::exists(flag));
  ASSERT_EQ(run({"set", "rate", "1", "500"}, {"ORVIN_SIM_STATE=" + file_}).exit_code, 0);

  const auto rate = [&](Args choice, std::vector<std::string> env) {
    Args args = {"--json", "profile", "export", "1", "-"};
    // The choice goes before --json, and run then puts --simulate before both.
    args.insert(args.begin(), choice.begin(), choice.end());
    const ToolResult r = run(args, env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false).value("reportRate", -1);
  };
  EXPECT_EQ(rate({}, folder), 250);
  EXPECT_EQ(rate({"--simulate-state", flag}, folder), 125);
  // Both places are given here; 125 rather than 500 shows that the flag wins over the variable.
  EXPECT_EQ(rate({"--simulate-state", flag}, {"ORVIN_SIM_STATE=" + file_}), 125);
  EXPECT_EQ(rate({}, {"ORVIN_SIM_STATE=" + file_}), 500);
  EXPECT_EQ(rate({}, {"ORVIN_SIM_STATE="}), 1000);  // set but empty: none
}

TEST_F(OrvinctlSim, ADamagedStateFileIsNotedAndTheMouseStartsFresh) {
  { std::ofstream(file_) << "orvin simulated mouse\nversion 1\nimage 1 zz\nend\n"; }
  // The stream above is a temporary, closed at the end of its statement, so the damaged text is on
  // disk before the tool starts.
  const ToolResult r = Run({"set", "rate", "1", "500"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("orvinctl: note: the simulated mouse's state file " + file_ + " is damaged"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(file_ + ".damaged"));
  const ToolResult again = Run({"info"});
  EXPECT_EQ(again.err, "");  // the fresh state replaced it
  // The rate set during the damaged run was saved, not just accepted.
  EXPECT_EQ(ReportRate(1), 500);
}

TEST_F(OrvinctlSim, SimCommandsNeedTheSimulatedMouse) {
  const ToolResult r = RunTool({"sim", "reset"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(
      r.err,
      "orvinctl: sim reset: sim commands need --simulate (they change the simulated mouse)\n");
}

}  // namespace
}  // namespace orvin::test

#endif
