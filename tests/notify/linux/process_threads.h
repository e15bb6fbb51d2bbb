// SPDX-License-Identifier: MIT
// This process's threads, from /proc/self/task.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace orvin::test {

// The thread ids; empty when unreadable.
inline std::set<int> ThreadIdsOfThisProcess() {
  std::set<int> ids;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return ids;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') ids.insert(std::stoi(e->d_name));
  }
  closedir(dir);
  return ids;
}

// The number of threads; -1 when unreadable.
inline int ThreadsOfThisProcess() {
  const std::set<int> ids = ThreadIdsOfThisProcess();
  return ids.empty() ? -1 : static_cast<int>(ids.size());
}

// The signals a thread blocks (bit n-1 for signal n), from its SigBlk line.
inline uint64_t BlockedSignalsOf(int thread_id) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread_id) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

}  // namespace orvin::test
