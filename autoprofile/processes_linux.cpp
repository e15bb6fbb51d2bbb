// SPDX-License-Identifier: MIT
// The running programs from /proc: each numeric folder is a process; its
// program is the target of /proc/PID/exe (readable for the user's own
// processes) and, where that cannot be read, its name in /proc/PID/comm.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "autoprofile/focus_source.h"
#include "autoprofile/processes.h"

namespace orvin::autoprofile {
namespace {

std::string ReadSmall(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return std::string();
  std::string text(buffer, static_cast<size_t>(n));
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

std::string ExecutableOfPid(int64_t pid) {
  if (pid <= 0) return std::string();
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  char target[4096];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return std::string();
  std::string path(target, static_cast<size_t>(n));
  // A program replaced or removed while it runs reads "PATH (deleted)".
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() &&
      path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
    path.resize(path.size() - deleted.size());
  }
  return path;
}

const int kProcessReads = 2;

bool ListProcesses(const std::function<bool(int64_t pid)>& wanted,
                   const std::function<void(Process process)>& found) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  while (const dirent* entry = ::readdir(proc)) {
    const char* name = entry->d_name;
    if (name[0] < '1' || name[0] > '9') continue;
    char* end = nullptr;
    const long long pid = std::strtoll(name, &end, 10);
    if (end == nullptr || *end != '\0' || !wanted(pid)) continue;
    Process p;
    p.pid = pid;
    p.executable = ExecutableOfPid(pid);
    const size_t slash = p.executable.rfind('/');
    p.name = p.executable.empty() ? ReadSmall("/proc/" + std::string(name) + "/comm")
                                  : p.executable.substr(slash + 1);
    found(std::move(p));
  }
  ::closedir(proc);
  return true;
}

}  // namespace orvin::autoprofile
