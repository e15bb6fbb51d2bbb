// SPDX-License-Identifier: MIT
// The number of threads of this process, from /proc/self/task; -1 when
// unreadable.
#pragma once

#include <dirent.h>

namespace orvin::test {

inline int ThreadsOfThisProcess() {
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return -1;
  int n = 0;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') ++n;
  }
  closedir(dir);
  return n;
}

}  // namespace orvin::test
