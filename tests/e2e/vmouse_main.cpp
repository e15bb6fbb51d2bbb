// SPDX-License-Identifier: MIT
// orvin_vmouse: the virtual mouse as a process of its own, for the checks
// that run the tools and other users' programs against it.
//
//   orvin_vmouse [--split] [--boot-loader]
//
// Prints its hidraw nodes, one a line, then "ready", and serves until
// SIGTERM or SIGINT. SIGUSR1 unplugs it or plugs it in again (printing
// "removed" or "ready"); SIGUSR2 sends the event code 1, value 2.
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "tests/e2e/virtual_mouse.h"

int main(int argc, char** argv) {
  using orvin::e2e::Layout;
  using orvin::e2e::Mode;
  Layout layout = Layout::kSingleNode;
  Mode mode = Mode::kApplication;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--split") == 0) {
      layout = Layout::kSplit;
    } else if (std::strcmp(argv[i], "--boot-loader") == 0) {
      mode = Mode::kBootLoader;
    } else {
      std::fprintf(stderr, "usage: %s [--split] [--boot-loader]\n", argv[0]);
      return 2;
    }
  }
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaddset(&signals, s);
  // Blocked in every thread, taken by sigwait below.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  orvin::e2e::VirtualMouse mouse(layout);
  auto plug = [&] {
    if (!mouse.Plug(mode)) {
      std::fprintf(stderr, "orvin_vmouse: the kernel did not enumerate the mouse\n");
      return false;
    }
    for (const std::string& node : mouse.DeviceNodes()) std::printf("%s\n", node.c_str());
    std::printf("ready\n");
    std::fflush(stdout);
    return true;
  };
  if (!plug()) return 1;
  for (;;) {
    int s = 0;
    if (sigwait(&signals, &s) != 0) return 1;
    if (s == SIGUSR1) {
      if (mouse.mode() == Mode::kAbsent) {
        if (!plug()) return 1;
      } else {
        mouse.Unplug();
        std::printf("removed\n");
        std::fflush(stdout);
      }
    } else if (s == SIGUSR2) {
      mouse.SendEvent(1, 2);
    } else {
      return 0;
    }
  }
}
