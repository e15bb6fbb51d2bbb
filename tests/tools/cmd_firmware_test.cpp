// SPDX-License-Identifier: MIT
// orvinctl firmware, run as a program against the simulated mouse.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

struct ToolRun {
  int exit_code = -1;
  std::string output;  // stdout and stderr
};

ToolRun Orvinctl(const std::string& args) {
  ToolRun run;
  const std::string command = std::string(ORVINCTL_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[512];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string WriteFile(const std::string& name, size_t size) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 13));
  return path;
}

std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  const size_t begin = text.rfind('\n', end);
  return text.substr(begin == std::string::npos ? 0 : begin + 1, end - begin);
}

TEST(OrvinctlFirmware, UpdatesTheSimulatedMouseAndShowsTheNewVersion) {
  const std::string image = WriteFile("orvinctl_fw_3000.bin", 3000);
  struct Case {
    std::string args;
    int exit_code;
    std::string first_line_part;
    std::string last_line;
  };
  const Case cases[] = {
      {"--simulate firmware update " + image, 0, "progress 1% (preparing the mouse)",
       "firmware updated; the mouse now reports firmware version 110 (was 105)"},
      {"--simulate --json firmware update " + image, 0,
       "{\"type\":\"progress\",\"percent\":1,\"stage\":\"preparing\",\"value\":1}",
       "{\"type\":\"result\",\"result\":\"updated\",\"firmwareVersion\":110}"},
      {"--simulate firmware version", 0, "firmware version 105", "firmware version 105"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = Orvinctl(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_EQ(run.output.rfind(c.first_line_part, 0), 0u) << run.output;
    EXPECT_EQ(LastLine(run.output), c.last_line) << run.output;
  }
  // Plain progress lines when the output is not a terminal.
  const ToolRun run = Orvinctl("--simulate firmware update " + image);
  EXPECT_NE(run.output.find("\nprogress 67% (writing the firmware)\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
}

TEST(OrvinctlFirmware, ATooLargeImageIsRefusedWithItsLimit) {
  const std::string image = WriteFile("orvinctl_fw_big.bin", 102401);
  const ToolRun run = Orvinctl("--simulate firmware update " + image);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.output.find("is 102401 bytes; a firmware image holds at most 102400 bytes"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
