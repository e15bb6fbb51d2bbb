// orvinctl watch, run as a user runs it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvin::test {
namespace {

struct ToolRun {
  int exit_code = -1;
  std::string out;
};

// Runs orvinctl with args; sends SIGINT once its output shows interrupt_at
// (if given).
ToolRun RunOrvinctl(const std::vector<std::string>& args, const char* interrupt_at = nullptr) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ORVINCTL_PATH));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ORVINCTL_PATH, argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  ToolRun run;
  bool interrupted = false;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) {
    run.out.append(buf, static_cast<size_t>(n));
    if (interrupt_at != nullptr && !interrupted &&
        run.out.find(interrupt_at) != std::string::npos) {
      kill(pid, SIGINT);
      interrupted = true;
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(OrvinctlWatch, SimulatedDemoPrintsChangesAndEventsInOrder) {
  const ToolRun run = RunOrvinctl({"--simulate", "watch"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "device: arrived in application mode (1)\n"
            "event: code 1 value 2\n"
            "event: code 35 value 1\n"
            "event: code 36 value 4\n"
            "device: removed (255)\n"
            "device: arrived in boot-loader mode (2)\n"
            "device: removed (255)\n"
            "device: arrived in application mode (1)\n"
            "event: code 5 value 1\n"
            "device: removed (255)\n");
}

TEST(OrvinctlWatch, JsonIsOneObjectPerLine) {
  const ToolRun run = RunOrvinctl({"--simulate", "--json", "watch"});
  EXPECT_EQ(run.exit_code, 0);
  std::istringstream lines(run.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 12u);
  EXPECT_EQ(objects[0], (nlohmann::json{{"type", "start"}, {"simulated", true}}));
  EXPECT_EQ(objects[1], (nlohmann::json{{"type", "device"}, {"change", "arrived"}, {"code", 1}}));
  EXPECT_EQ(objects[2], (nlohmann::json{{"type", "event"}, {"code", 1}, {"value", 2}}));
  EXPECT_EQ(objects[6],
            (nlohmann::json{{"type", "device"}, {"change", "arrived-boot-loader"}, {"code", 2}}));
  EXPECT_EQ(objects[10],
            (nlohmann::json{{"type", "device"}, {"change", "removed"}, {"code", 255}}));
  EXPECT_EQ(objects[11], (nlohmann::json{{"type", "stop"}, {"reason", "finished"}}));
}

TEST(OrvinctlWatch, CtrlCEndsTheWatchCleanly) {
  // Real HID layer, no mouse: it waits for one until interrupted.
  const ToolRun run = RunOrvinctl({"watch"}, "(Ctrl-C to stop)\n");
  EXPECT_EQ(run.exit_code, 0);
  // (A real mouse on this machine may add lines in between.)
  EXPECT_EQ(run.out.rfind("stopped\n"), run.out.size() - 8) << run.out;
}

TEST(OrvinctlWatch, CtrlCEndsTheSimulatedDemonstrationWithAStopRecord) {
  // Interrupted after the first arrival: the rest of the demonstration is
  // not played, the tool ends normally (not by the signal) and the link is
  // closed before the stop record is printed.
  const ToolRun run = RunOrvinctl({"--simulate", "--json", "watch"}, "\"arrived\"");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  std::istringstream lines(run.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) objects.push_back(nlohmann::json::parse(line));
  ASSERT_GE(objects.size(), 3u) << run.out;
  EXPECT_LT(objects.size(), 12u) << run.out;
  EXPECT_EQ(objects.front()["type"], "start");
  EXPECT_EQ(objects.back(), (nlohmann::json{{"type", "stop"}, {"reason", "interrupted"}}));

  const ToolRun text = RunOrvinctl({"--simulate", "watch"}, "arrived");
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_EQ(text.out.rfind("stopped\n"), text.out.size() - 8) << text.out;
}

}  // namespace
}  // namespace orvin::test
