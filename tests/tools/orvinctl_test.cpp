// SPDX-License-Identifier: MIT
// orvinctl as a user runs it: exit codes and output of its first commands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

struct ToolRun {
  int exit_code;
  std::string out;  // stdout and stderr
};

// args may name environment settings before an @ that stands for the tool.
ToolRun Orvinctl(const std::string& args) {
  std::string command = args;
  const size_t at = command.find('@');
  if (at == std::string::npos) {
    command = std::string(ORVINCTL_PATH) + " " + command;
  } else {
    command.replace(at, 1, ORVINCTL_PATH);
  }
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  std::array<char, 256> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(OrvinctlTest, ExitCodesAndOutput) {
  struct Case {
    const char* args;
    int exit_code;
    const char* contains;
  };
  const Case cases[] = {
      {"--simulate status", 0, "open to the application"},
      {"status --simulate", 0, "open to the application"},
      {"version", 0, "version 50"},
      {"", 2, "a command is required"},
      {"frobnicate", 2, "frobnicate"},
      {"status --bogus", 2, "--bogus"},
#ifdef ORVIN_INCOMPLETE_HIDAPI_DIR
      // No usable hidapi on this machine: no mouse can be found.
      {"LD_LIBRARY_PATH=" ORVIN_INCOMPLETE_HIDAPI_DIR " @ status", 3, "no mouse found"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = Orvinctl(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_NE(r.out.find(c.contains), std::string::npos) << r.out;
  }
}

TEST(OrvinctlTest, JsonOutput) {
  ToolRun r = Orvinctl("--simulate --json status");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["present"], true);
  EXPECT_EQ(doc["mode"], "application");
  EXPECT_EQ(doc["status"], 1);

  r = Orvinctl("--json version");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out)["dllVersion"], 50);
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
