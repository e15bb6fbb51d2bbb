// SPDX-License-Identifier: MIT
// orvinctl where a mistake would cost the user: a backup that fails
// half-way, output that cannot be written, a firmware update started by
// accident, a mouse left in its boot loader, and the trace a bug report
// needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/tool_run.h"

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

// Bytes that look like a program image: neither text nor one byte over
// and over.
std::string SafetyImage(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 8));
  return bytes;
}

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("orvin_cli_safety_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Runs a shell line with @ standing for orvinctl.
  ToolResult Shell(std::string line) {
    for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, ORVINCTL_PATH);
    ToolResult r;
    const std::string out = (folder_ / "out").string(), err = (folder_ / "err").string();
    const int status =
        std::system(("ORVIN_SIM_STATE= sh -c '" + line + "' >" + out + " 2>" + err).c_str());
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(out);
    r.err = Read(err);
    return r;
  }
  fs::path folder_;
};

TEST_F(CliSafetyTest, ABackupThatFailsHalfWayLeavesYesterdaysBackupByteForByte) {
  const fs::path backup = folder_ / "mouse.json";
  ASSERT_EQ(Shell("@ --simulate backup " + backup.string()).exit_code, 0);
  const std::string yesterday = Read(backup);
  ASSERT_GT(yesterday.size(), 8192u);
  // The file size limit stops the write after 4 KiB (ulimit -f counts
  // 512-byte blocks); SIGXFSZ is ignored, so the write fails.
  const ToolResult r = Shell("ulimit -f 8; @ --simulate --json backup " + backup.string());
  EXPECT_EQ(r.exit_code, 4) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(backup.string() + ": cannot be written: "), std::string::npos) << r.err;
  EXPECT_EQ(Read(backup), yesterday);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 3) << "a temporary file was left";
}

// Output that did not reach standard output fails with one message,
// whether the command wrote a document there or printed its report.
TEST_F(CliSafetyTest, AFullStandardOutputExits4WithOneMessage) {
  for (const char* line :
       {"@ --simulate info >/dev/full", "@ --simulate backup - >/dev/full",
        "@ --simulate profile export 1 - >/dev/full", "@ --simulate --json status >/dev/full"}) {
    const ToolResult r = Shell(line);
    EXPECT_EQ(r.exit_code, 4) << line << "\n" << r.err;
    const std::string message =
        "orvinctl: standard output: cannot be written: No space left on device\n";
    EXPECT_EQ(r.err.substr(0, r.err.find('{')), message) << line;  // --json adds its line
    EXPECT_EQ(r.err.find(message, 1), std::string::npos) << r.err;
  }
}

TEST_F(CliSafetyTest, DebugPrintsEveryReportSentAndReadWithTimes) {
  const ToolResult r = RunTool({"--simulate", "--debug", "info"}, "", kFreshSimState);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("firmware version:"), std::string::npos);
  EXPECT_NE(r.err.find("] search for 3F1C:2A17: opened\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("] sent a1 version query (64 bytes): a1 02"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("] read a1 status 1 (after version query) (64 bytes): a1 01"),
            std::string::npos)
      << r.err;
  // It opens with what made it: the versions, the library, the system and
  // the command line, then the timed lines.
  EXPECT_EQ(r.err.rfind("orvinctl: orvinctl ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(", orvin_dll version 50\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(simulated mouse)\norvinctl: system: "), std::string::npos) << r.err;
  const size_t command = r.err.find("\norvinctl: command line: orvinctl --simulate --debug info\n");
  ASSERT_NE(command, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("orvinctl: [", 0), r.err.find('\n', command + 1) + 1) << r.err;
  // --verbose: the searches and retries, no reports.
  const ToolResult verbose = RunTool({"--simulate", "-v", "info"}, "", kFreshSimState);
  EXPECT_NE(verbose.err.find("search for 3F1C:2A17: opened"), std::string::npos) << verbose.err;
  EXPECT_EQ(verbose.err.find("] sent "), std::string::npos) << verbose.err;
  // Without either, stderr stays quiet.
  EXPECT_EQ(RunTool({"--simulate", "info"}, "", kFreshSimState).err, "");
}

TEST_F(CliSafetyTest, AMouseLeftInItsBootLoaderIsNamedWithTheCommandThatRecoversIt) {
  const std::string recovery = "orvinctl firmware update FILE";
  // The simulated mouse keeps its state in a file of this test's: left in
  // its boot loader as an interrupted update leaves it.
  const std::vector<std::string> state = {"ORVIN_SIM_STATE=" + (folder_ / "sim.state").string()};
  ASSERT_EQ(RunTool({"--simulate", "sim", "boot-loader"}, "", state).exit_code, 0);
  const ToolResult status = RunTool({"--simulate", "status"}, "", state);
  EXPECT_EQ(status.exit_code, 0);
  EXPECT_NE(status.out.find("state: the mouse waits in its boot loader"), std::string::npos);
  EXPECT_NE(status.out.find(recovery), std::string::npos) << status.out;
  const ToolResult json = RunTool({"--simulate", "--json", "status"}, "", state);
  EXPECT_EQ(nlohmann::json::parse(json.out)["recovery"], recovery);

  const ToolResult info = RunTool({"--simulate", "--json", "info"}, "", state);
  EXPECT_EQ(info.exit_code, 1);
  EXPECT_EQ(nlohmann::json::parse(info.out),
            nlohmann::json::parse(
                R"({"mode":"boot-loader","recovery":"orvinctl firmware update FILE"})"));
  EXPECT_NE(info.err.find(recovery), std::string::npos) << info.err;

  const ToolResult doctor = RunTool({"--simulate", "--json", "doctor"}, "", state);
  const nlohmann::json doc = nlohmann::json::parse(doctor.out);
  EXPECT_EQ(doc["mouseMode"], "boot-loader");
  bool named = false;
  for (const auto& check : doc["checks"]) {
    if (check["id"] == "mouse") {
      named = check["verdict"] == "warning" &&
              check["advice"].get<std::string>().find(recovery) != std::string::npos;
    }
  }
  EXPECT_TRUE(named) << doc.dump(1);

  // And the recovery works from there.
  const fs::path image = folder_ / "firmware.bin";
  std::ofstream(image, std::ios::binary) << SafetyImage(3000);
  const ToolResult update =
      RunTool({"--simulate", "--yes", "firmware", "update", image.string()}, "", state);
  EXPECT_EQ(update.exit_code, 0) << update.err;
  EXPECT_NE(update.out.find("firmware updated; the mouse now reports firmware version"),
            std::string::npos)
      << update.out;
}

TEST_F(CliSafetyTest, AFirmwareUpdateAsksOnATerminalAndNotInAScript) {
  if (Shell("command -v script >/dev/null && echo yes").out != "yes\n") {
    GTEST_SKIP() << "needs script(1) for a terminal";
  }
  const fs::path image = folder_ / "firmware.bin";
  std::ofstream(image, std::ios::binary) << SafetyImage(3000);
  // On a terminal, "n" cancels before anything is written.
  const ToolResult no = Shell("echo n | script -qec \"@ --simulate firmware update " +
                              image.string() + "\" /dev/null");
  EXPECT_NE(no.out.find("Continue? [y/N]"), std::string::npos) << no.out;
  EXPECT_NE(no.out.find("firmware update cancelled; nothing was written"), std::string::npos)
      << no.out;
  EXPECT_EQ(no.out.find("firmware updated"), std::string::npos) << no.out;
  // --yes answers; standard input that is not a terminal asks nothing.
  const ToolResult yes = Shell("script -qec \"@ --simulate --yes firmware update " +
                               image.string() + "\" /dev/null </dev/null");
  EXPECT_EQ(yes.out.find("Continue?"), std::string::npos) << yes.out;
  EXPECT_NE(yes.out.find("firmware updated"), std::string::npos) << yes.out;
  // Without a terminal nobody can answer: "n" or nothing piped in, the
  // update is refused with the words to add and the mouse keeps its
  // firmware.
  const std::string state = "ORVIN_SIM_STATE=" + (folder_ / "sim.state").string();
  for (const char* piped : {"n\n", ""}) {
    const ToolResult r =
        RunTool({"--simulate", "firmware", "update", image.string()}, piped, {state});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("the firmware update asks for confirmation, and standard input is not a "
                         "terminal that could answer; nothing was written. Add --yes"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("firmware updated"), std::string::npos) << r.out;
    const ToolResult version = RunTool({"--simulate", "firmware", "version"}, "", {state});
    EXPECT_EQ(version.out, "firmware version 105\n") << version.err;
  }
}

TEST_F(CliSafetyTest, WhatIsPlainlyNotFirmwareIsRefusedUnlessForced) {
  const std::string state = "ORVIN_SIM_STATE=" + (folder_ / "sim.state").string();
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"a profile", "{\n  \"formatVersion\": 1,\n  \"reportRate\": 500\n}\n",
       "is plainly not firmware: it is JSON text"},
      {"notes", "release notes: the new firmware\n", "is plainly not firmware: it is text"},
      {"blank", std::string(2048, '\xff'), "is plainly not firmware: every byte is 0xFF"},
      {"empty", "", "is empty; an empty image writes no firmware at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / "not-firmware";
    std::ofstream(file, std::ios::binary) << c.bytes;
    const ToolResult r =
        RunTool({"--simulate", "--yes", "firmware", "update", file.string()}, "", {state});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(file.string() + ": " + c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  }
  const ToolResult forced = RunTool(
      {"--simulate", "--yes", "firmware", "update", "--force", (folder_ / "not-firmware").string()},
      "", {state});
  EXPECT_EQ(forced.exit_code, 0) << forced.err;
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
