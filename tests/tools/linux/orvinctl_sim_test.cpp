// SPDX-License-Identifier: MIT
// orvinctl --simulate keeps the simulated mouse between runs, and its sim
// commands call up failures that give each documented exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/tool_run.h"

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class OrvinctlSim : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("orvinctl-sim-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "mouse.state").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // orvinctl --simulate ARGS on this test's state file.
  ToolResult Run(Args args) {
    args.insert(args.begin(), "--simulate");
    return RunTool(args, "", {"ORVIN_SIM_STATE=" + file_});
  }
  int ReportRate(int profile) {
    const ToolResult r = Run({"--json", "profile", "export", std::to_string(profile), "-"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false).value("reportRate", -1);
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(OrvinctlSim, ASettingStaysForTheNextRunUntilReset) {
  ASSERT_EQ(Run({"set", "rate", "1", "500"}).exit_code, 0);
  EXPECT_EQ(ReportRate(1), 500);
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
  EXPECT_EQ(nlohmann::json::parse(r.out, nullptr, false),
            nlohmann::json::parse(R"({"mode":"boot-loader","stateFile":")" + file_ +
                                  R"(","refusals":2,"unresponsive":false,"failures":3,)"
                                  R"("failureKind":"retryable"})"));
}

TEST_F(OrvinctlSim, TheStateFileIsChosenByFlagThenVariableThenStateFolder) {
  const std::string flag = (dir_ / "flag.state").string();
  const std::string xdg = (dir_ / "xdg").string();
  const auto run = [&](Args args, std::vector<std::string> env) {
    args.insert(args.begin(), "--simulate");
    return RunTool(args, "", env);
  };
  // putenv of a name without "=" removes it: no ORVIN_SIM_STATE at all.
  const std::vector<std::string> folder = {"ORVIN_SIM_STATE", "XDG_STATE_HOME=" + xdg};
  ASSERT_EQ(run({"set", "rate", "1", "250"}, folder).exit_code, 0);
  EXPECT_TRUE(fs::exists(xdg + "/orvin/sim-mouse.state"));
  ASSERT_EQ(run({"--simulate-state", flag, "set", "rate", "1", "125"}, folder).exit_code, 0);
  EXPECT_TRUE(fs::exists(flag));
  ASSERT_EQ(run({"set", "rate", "1", "500"}, {"ORVIN_SIM_STATE=" + file_}).exit_code, 0);

  const auto rate = [&](Args choice, std::vector<std::string> env) {
    Args args = {"--json", "profile", "export", "1", "-"};
    args.insert(args.begin(), choice.begin(), choice.end());
    const ToolResult r = run(args, env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false).value("reportRate", -1);
  };
  EXPECT_EQ(rate({}, folder), 250);
  EXPECT_EQ(rate({"--simulate-state", flag}, folder), 125);
  EXPECT_EQ(rate({"--simulate-state", flag}, {"ORVIN_SIM_STATE=" + file_}), 125);
  EXPECT_EQ(rate({}, {"ORVIN_SIM_STATE=" + file_}), 500);
  EXPECT_EQ(rate({}, {"ORVIN_SIM_STATE="}), 1000);  // set but empty: none
}

TEST_F(OrvinctlSim, ADamagedStateFileIsNotedAndTheMouseStartsFresh) {
  { std::ofstream(file_) << "orvin simulated mouse\nversion 1\nimage 1 zz\nend\n"; }
  const ToolResult r = Run({"set", "rate", "1", "500"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("orvinctl: note: the simulated mouse's state file " + file_ + " is damaged"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(file_ + ".damaged"));
  const ToolResult again = Run({"info"});
  EXPECT_EQ(again.err, "");  // the fresh state replaced it
  EXPECT_EQ(ReportRate(1), 500);
}

TEST_F(OrvinctlSim, ParallelProcessesLoseNoWrite) {
  // 8 processes at once, each 50 sets of a setting of its own; at the end
  // each setting holds the last value its process wrote.
  struct Writer {
    const char* setting;
    int profile;
    std::vector<int> values;  // cycled through
    const char* field;
  };
  const std::vector<int> rates = {125, 250, 500, 1000};
  const std::vector<int> times = {0, 2, 4, 6, 8, 12, 14, 16, 2};
  const Writer writers[] = {
      {"rate", 1, rates, "reportRate"},
      {"rate", 2, rates, "reportRate"},
      {"rate", 3, rates, "reportRate"},
      {"response-time", 1, times, "buttonResponseTime"},
      {"response-time", 2, times, "buttonResponseTime"},
      {"response-time", 3, times, "buttonResponseTime"},
      {"lod", 1, {0, 1}, "liftOffDistance"},
      {"lod", 2, {0, 1}, "liftOffDistance"},
  };
  constexpr int kRounds = 50;
  std::string script = "export ORVIN_SIM_STATE='" + file_ + "'; tool=@; failed=0; ";
  for (const Writer& w : writers) {
    script += "(for v in";
    for (int i = 0; i < kRounds; ++i) script += " " + std::to_string(w.values[i % w.values.size()]);
    script += std::string("; do \"$tool\" --simulate set ") + w.setting + " " +
              std::to_string(w.profile) + " $v >/dev/null || exit 1; done) & ";
  }
  script += "for job in $(jobs -p); do wait $job || failed=1; done; exit $failed";
  const ToolResult r = RunToolShell(script, ToolStderr::kWithStdout);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  int lost = 0;
  for (const Writer& w : writers) {
    const ToolResult show = Run({"--json", "profile", "export", std::to_string(w.profile), "-"});
    ASSERT_EQ(show.exit_code, 0) << show.err;
    const int last = w.values[(kRounds - 1) % w.values.size()];
    const int now = nlohmann::json::parse(show.out, nullptr, false).value(w.field, -1);
    if (now != last) ++lost;
    EXPECT_EQ(now, last) << w.setting << " of profile " << w.profile;
  }
  EXPECT_EQ(lost, 0);
}

TEST_F(OrvinctlSim, AReadWritesNothingAndAFailedSaveFailsTheCommand) {
  ASSERT_EQ(Run({"set", "rate", "1", "500"}).exit_code, 0);
  const auto stamp = fs::last_write_time(file_);
  const auto text = [&] {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = text();
  ASSERT_EQ(Run({"profile", "show", "1"}).exit_code, 0);
  ASSERT_EQ(Run({"info"}).exit_code, 0);
  EXPECT_EQ(fs::last_write_time(file_), stamp);

  // The file may not grow past 1 KiB: the state (several KiB) cannot be
  // written, as on a full disk.
  const ToolResult r = RunToolShell(
      "export ORVIN_SIM_STATE='" + file_ + "'; ulimit -f 2; @ --simulate set rate 1 250",
      ToolStderr::kWithStdout);
  EXPECT_EQ(r.exit_code, 4) << r.out;
  EXPECT_NE(r.out.find("the simulated mouse's state could not be written to " + file_),
            std::string::npos)
      << r.out;
  EXPECT_EQ(text(), before);
  EXPECT_EQ(ReportRate(1), 500);
  // Nothing of the failed write is left beside the file.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".orvin-tmp."), std::string::npos)
        << entry.path();
  }
}

TEST_F(OrvinctlSim, AnExportToAPipeOrADeviceIsWrittenThereNeverReplaced) {
  // A named pipe's reader gets the whole profile, and the pipe stays a pipe.
  const std::string pipe = (dir_ / "profile.pipe").string();
  const std::string got = (dir_ / "got.json").string();
  const ToolResult r = RunToolShell(
      "export ORVIN_SIM_STATE='" + file_ + "'; mkfifo '" + pipe + "' && { cat '" + pipe + "' >'" +
          got + "' & @ --simulate profile export 1 '" + pipe + "' && wait $!; }",
      ToolStderr::kWithStdout);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  std::ifstream in(got);
  const nlohmann::json profile = nlohmann::json::parse(in, nullptr, false);
  EXPECT_EQ(profile.value("reportRate", -1), 1000) << profile;

  // /dev/stdout is the descriptor the shell opened: appended to (>>), not
  // replaced nor written from the start.
  const std::string log = (dir_ / "log.txt").string();
  const ToolResult appended =
      RunToolShell("export ORVIN_SIM_STATE='" + file_ + "'; echo earlier >'" + log +
                       "' && @ --simulate profile export 1 "
                       "/dev/stdout >>'" +
                       log + "'",
                   ToolStderr::kWithStdout);
  ASSERT_EQ(appended.exit_code, 0) << appended.out;
  std::ifstream log_in(log);
  const std::string log_text((std::istreambuf_iterator<char>(log_in)), {});
  EXPECT_EQ(log_text.rfind("earlier\n{", 0), 0u) << log_text;
  EXPECT_NE(log_text.find("\"reportRate\": 1000"), std::string::npos) << log_text;

  // Character devices of our own, made beside the test's files: one that
  // takes everything (as /dev/null), one that is always full (as
  // /dev/full). Making them needs root.
  const std::string null_node = (dir_ / "null").string(), full_node = (dir_ / "full").string();
  if (mknod(null_node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod(full_node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no character devices can be made here (not root)";
  }
  const ToolResult to_null = Run({"profile", "export", "1", null_node});
  EXPECT_EQ(to_null.exit_code, 0) << to_null.err;
  const ToolResult to_full = Run({"profile", "export", "1", full_node});
  EXPECT_EQ(to_full.exit_code, 4);
  EXPECT_NE(to_full.err.find(full_node + ": cannot be written: No space left on device"),
            std::string::npos)
      << to_full.err;
  EXPECT_EQ(to_full.out.find("written to"), std::string::npos) << to_full.out;
  for (const std::string& node : {null_node, full_node}) {
    EXPECT_EQ(fs::status(node).type(), fs::file_type::character) << node;
  }
}

TEST_F(OrvinctlSim, AFileWithAKeyTwiceIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(Run({"set", "rate", "1", "500"}).exit_code, 0);
  const std::string file = (dir_ / "twice.json").string();
  { std::ofstream(file) << "{\n  \"reportRate\": 250,\n  \"reportRate\": 125\n}\n"; }
  for (const Args& command : {Args{"profile", "import", "1", file}, Args{"restore", file}}) {
    const ToolResult r = Run(command);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(
        r.err.find(file + ": has the key \"reportRate\" twice in one object (again at line 3)"),
        std::string::npos)
        << r.err;
  }
  EXPECT_EQ(ReportRate(1), 500);
}

TEST_F(OrvinctlSim, TheLastLeftClickIsKeptUnlessForced) {
  // Button 1 is the fixture's only left click.
  ASSERT_EQ(Run({"profile", "import", "1", ORVIN_SOURCE_DIR "/tests/fidelity/full_profile.json"})
                .exit_code,
            0);
  const std::string refused =
      ": profile 1: button 1 is the only left click of the profile: after this the mouse "
      "has no left click (no primary button to click with); nothing was written. Give --force to "
      "leave the mouse without a left click all the same\n";
  for (const Args& command : {Args{"button", "set", "1", "1", "key", "A"},
                              Args{"button", "launch", "1", "1", "program", "x.exe"}}) {
    const ToolResult r = Run(command);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "orvinctl: " + command[0] + " " + command[1] + refused);
  }
  // Another button may change; button 1 may become another left click's
  // twin; with --force the user has said so.
  EXPECT_EQ(Run({"button", "set", "1", "2", "key", "A"}).exit_code, 0);
  EXPECT_EQ(Run({"button", "set", "1", "2", "mouse", "left"}).exit_code, 0);
  EXPECT_EQ(Run({"button", "set", "1", "1", "key", "A"}).exit_code, 0);  // 2 is a left click now
  EXPECT_EQ(Run({"button", "set", "1", "2", "key", "B"}).exit_code, 2);
  EXPECT_EQ(Run({"button", "set", "1", "2", "key", "B", "--force"}).exit_code, 0);
}

TEST_F(OrvinctlSim, ARestoreOverAMouseWithOtherFirmwareAsksAndNobodyAnswersForTheUser) {
  const std::string backup = (dir_ / "other.json").string();
  ASSERT_EQ(Run({"backup", backup}).exit_code, 0);
  nlohmann::json doc;
  {
    std::ifstream in(backup);
    doc = nlohmann::json::parse(in);
  }
  doc["firmwareVersion"] = 261;  // not the simulated mouse's 105
  { std::ofstream(backup) << doc.dump(2); }
  ASSERT_EQ(Run({"set", "rate", "1", "250"}).exit_code, 0);
  const ToolResult r = Run({"restore", backup});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("the restore over a mouse with other firmware asks for confirmation, and "
                       "standard input is not a terminal"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReportRate(1), 250);  // nothing written
  EXPECT_EQ(Run({"--yes", "restore", backup}).exit_code, 0);
  EXPECT_EQ(ReportRate(1), 1000);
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
