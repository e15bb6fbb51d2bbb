// SPDX-License-Identifier: MIT
// The number of threads of this process, from /proc/self/task; -1 when
// unreadable. A thread that has been joined is still listed for a moment
// after pthread_join returns, while the kernel finishes its exit: counts
// taken after a thread ends wait for it to leave the list.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

// Polls `done` every millisecond until it holds, for at most 2 s: a
// thread that ended leaves the list within microseconds, one that is still
// running never does.
template <typename Done>
void UntilThreadsSettle(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The count once it equals `expected`, or after 2 s the count as it is
// then.
inline int ThreadsOfThisProcessOnceAt(int expected) {
  int n = -1;
  UntilThreadsSettle([&n, expected] { return (n = ThreadsOfThisProcess()) == expected; });
  return n;
}

// Starts and joins a thread that does nothing, and waits until it has
// left the list: a runtime that adds a helper thread with the first thread
// it sees (a sanitizer's) has then done so, and a count taken next is of
// the threads that stay.
inline void StartAndEndAThread() {
  long tid = 0;
  std::thread([&tid] { tid = syscall(SYS_gettid); }).join();
  const std::string entry = "/proc/self/task/" + std::to_string(tid);
  UntilThreadsSettle([&entry] {
    struct stat st {};
    return stat(entry.c_str(), &st) != 0;
  });
}

}  // namespace orvin::test
