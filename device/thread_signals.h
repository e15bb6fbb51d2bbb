// SPDX-License-Identifier: MIT
// The library's own threads (the firmware update, the capture reader, the
// device listener) take none of the process's asynchronous signals. A
// signal sent to the process (Ctrl-C, SIGTERM) goes to a thread that does
// not block it; left open in ours, it could land on a library thread and
// not on the host's thread that waits for it with sigwait or a handler.
// Threads start with the mask of the thread that creates them, so the
// library creates each of its threads inside a ThreadSignalsBlocked.
// Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) and SIGABRT stay
// open: they are the thread's own, and blocking them would end the process
// without a report.
#pragma once

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <signal.h>
#endif

namespace orvin::device {

class ThreadSignalsBlocked {
 public:
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
  ThreadSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
      sigdelset(&all, fault);
    }
    restore_ = pthread_sigmask(SIG_BLOCK, &all, &previous_) == 0;
  }
  ~ThreadSignalsBlocked() {
    if (restore_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t previous_{};
  bool restore_ = false;
#else
  ThreadSignalsBlocked() = default;
#endif

 public:
  ThreadSignalsBlocked(const ThreadSignalsBlocked&) = delete;
  ThreadSignalsBlocked& operator=(const ThreadSignalsBlocked&) = delete;
};

}  // namespace orvin::device
