// SPDX-License-Identifier: MIT
// orvinctl firmware, run as a program against the simulated mouse.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/tool_run.h"

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

// Each test writes an image of a chosen size here, passes its path to orvinctl through the shell,
// and checks the exit code and the merged output. The bytes count up in steps of 13 and wrap at
// 256 (byte 20 is 260, stored as 4), and the stream closes on return, so the file is complete
// before the tool opens it.
std::string WriteFile(const std::string& name, size_t size) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 13));
  return path;
}

// Trailing newlines are skipped first: "a\nb\n" gives end 2 and begin 1, hence "b". Without an
// earlier newline begin is npos, and the unsigned end - begin wraps to end + 1, the whole line's
// length.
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
      {"--simulate --yes firmware update " + image, 0, "progress 1% (preparing the mouse)",
       "firmware updated; the mouse now reports firmware version 110 (was 105)"},
      {"--simulate --yes --json firmware update " + image, 0,
       "{\"type\":\"progress\",\"percent\":1,\"stage\":\"preparing\"}",
       "{\"type\":\"result\",\"result\":\"updated\",\"firmwareVersion\":110}"},
      {"--simulate firmware version", 0, "firmware version 105", "firmware version 105"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolResult run = RunToolShell("@ " + c.args, ToolStderr::kWithStdout);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out;
    EXPECT_EQ(run.out.rfind(c.first_line_part, 0), 0u) << run.out;
    EXPECT_EQ(LastLine(run.out), c.last_line) << run.out;
  }
  // Plain progress lines when the output is not a terminal.
  const ToolResult run =
      RunToolShell("@ --simulate --yes firmware update " + image, ToolStderr::kWithStdout);
  EXPECT_NE(run.out.find("\nprogress 67% (writing the firmware)\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\r'), std::string::npos);
}

TEST(OrvinctlFirmware, ATooLargeImageIsRefusedWithItsLimit) {
  // One byte over the limit of 102400.
  const std::string image = WriteFile("orvinctl_fw_big.bin", 102401);
  const ToolResult run =
      RunToolShell("@ --simulate firmware update " + image, ToolStderr::kWithStdout);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.out.find("is 102401 bytes; a firmware image holds at most 102400 bytes"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
