// SPDX-License-Identifier: MIT
// A signal to orvinctl in the middle of a firmware update does not end it:
// the update runs to its end and the tool exits with the update's result.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

// Reads from fd until text has arrived (or the pipe ends).
bool ReadUntil(int fd, const std::string& text, std::string* got) {
  char buf[256];
  while (got->find(text) == std::string::npos) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got->append(buf, static_cast<size_t>(n));
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
  return all;
}

TEST(OrvinctlFirmwareSignals, AnUpdateRunsToItsEndThroughInterruptTermHangupAndQuit) {
  // 100 pages: far more progress output than the pipe holds, so the child
  // is still in the middle of its update when the test stops reading.
  const std::string image = ::testing::TempDir() + "orvinctl_fw_signal.bin";
  std::string bytes(102400, '\x33');
  for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = '\x01';  // no text, no one byte
  std::ofstream(image, std::ios::binary) << bytes;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    ASSERT_GT(fcntl(out[1], F_SETPIPE_SZ, 4096), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
      execl(ORVINCTL_PATH, ORVINCTL_PATH, "--simulate", "--yes", "--json", "firmware", "update",
            image.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    std::string stdout_text, stderr_text;
    // The first page is written: the update runs. The child now blocks on
    // its full pipe until the test reads again.
    ASSERT_TRUE(ReadUntil(out[0], "\"stage\":\"writing\"", &stdout_text)) << stdout_text;
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(ReadUntil(err[0], "\n", &stderr_text)) << stderr_text;
    EXPECT_EQ(stderr_text,
              "orvinctl: the firmware update goes on: ending it now could leave the mouse in its "
              "boot loader; orvinctl ends by itself when the update has\n");
    stdout_text += ReadAll(out[0]);
    stderr_text += ReadAll(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << stderr_text;
    const size_t last = stdout_text.rfind('\n', stdout_text.size() - 2);
    EXPECT_EQ(stdout_text.substr(last + 1),
              "{\"type\":\"result\",\"result\":\"updated\",\"firmwareVersion\":110}\n");
    std::istringstream lines(stdout_text);
    std::string line;
    int records = 0;
    while (std::getline(lines, line)) {
      const nlohmann::json record = nlohmann::json::parse(line);
      if (record["type"] == "progress") {
        EXPECT_LE(record["percent"], 100) << line;
      }
      ++records;
    }
    EXPECT_EQ(records, 1 + 1 + 1 + 1 + 100 + 1 + 1);  // found, restarted, open, begun, pages, done
  }
  std::remove(image.c_str());
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
