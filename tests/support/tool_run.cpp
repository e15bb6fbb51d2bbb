// SPDX-License-Identifier: MIT
#include "support/tool_run.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

extern char** environ;

namespace orvin::test {

std::string TempFile(const std::string& name, const std::string& text) {
  const std::string path = std::string(::testing::TempDir()) + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

#ifdef ORVINCTL_PATH

const std::vector<std::string> kFreshSimState = {"ORVIN_SIM_STATE="};

ToolResult RunTool(const std::vector<std::string>& args, const std::string& input,
                   const std::vector<std::string>& env, const char* interrupt_at) {
  ToolResult result;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
  // The tool's environment: this process's, with env's settings in place
  // of the variables they name; a setting without "=" removes its
  // variable (as putenv does).
  const auto name_of = [](const char* setting) {
    return std::string(setting, std::strcspn(setting, "="));
  };
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& setting : env)
      replaced = replaced || name_of(setting.c_str()) == name_of(*e);
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& setting : env) {
    if (setting.find('=') != std::string::npos) envp.push_back(const_cast<char*>(setting.c_str()));
  }
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(ORVINCTL_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // posix_spawn, not fork: it does not copy this process's page tables,
  // which under the sanitizers (their shadow memory, ASan's quarantine) cost
  // more than the tool's whole run.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, ORVINCTL_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    result.exit_code = 127;
    return result;
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The input is small; a child that does not read it gets EPIPE, not us.
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) {
    const ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
  }
  close(in[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  bool interrupted = false;
  while (open_fds > 0) {
    // Once interrupted, the tool is interrupted again every 2 s until it
    // ends, as a user presses Ctrl-C again: under ThreadSanitizer the
    // first SIGINT was seen lost, about once in 40 runs, with the tool's
    // handler installed and the signal neither blocked nor pending.
    const int ready = poll(fds, 2, interrupted ? 2000 : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      kill(pid, SIGINT);
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
    if (interrupt_at != nullptr && !interrupted &&
        result.out.find(interrupt_at) != std::string::npos) {
      kill(pid, SIGINT);
      interrupted = true;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ToolResult RunToolShell(std::string command, ToolStderr stderr_to) {
  const size_t at = command.find('@');
  if (at != std::string::npos) command.replace(at, 1, ORVINCTL_PATH);
  command += stderr_to == ToolStderr::kDiscarded ? " 2>/dev/null" : " 2>&1";
  ToolResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buf;
  while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) result.out.append(buf.data(), n);
  const int status = pclose(pipe);
  if (status == -1) return result;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

#endif

}  // namespace orvin::test
