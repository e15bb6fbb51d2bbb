// SPDX-License-Identifier: MIT
// orvin_vmouse: the virtual mouse as a process of its own, for the checks
// that run the tools and other users' programs against it.
//
//   orvin_vmouse [--split] [--boot-loader]
//
// Prints its hidraw nodes, one a line, then "ready", and serves until
// SIGTERM or SIGINT. SIGUSR1 unplugs it or plugs it in again (printing
// "removed" or "ready"); SIGUSR2 sends the event code 1, value 2. At the
// end it prints what it was sent, for the checks of several programs at
// once: "sets after a set without a get: N" and, per written command,
// "written REPORT CODE SUB profile P: N" (hexadecimal, P decimal).
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "tests/e2e/virtual_mouse.h"

namespace {

void PrintSummary(const orvin::e2e::VirtualMouse& mouse) {
  using orvin::e2e::WireEntry;
  int set_after_set = 0;
  bool last_was_set = false;
  std::map<std::tuple<int, int, int, int>, int> written;
  for (const WireEntry& e : mouse.Wire()) {
    if (e.kind == WireEntry::Kind::kInput) continue;
    const bool set = e.kind == WireEntry::Kind::kSet;
    if (set && last_was_set) ++set_after_set;
    last_was_set = set;
    if (set && e.bytes.size() > 5) {
      ++written[{e.report_id, e.bytes[1], e.bytes[2], e.bytes[5]}];
    }
  }
  std::printf("sets after a set without a get: %d\n", set_after_set);
  for (const auto& [key, n] : written) {
    std::printf("written %02x %02x %02x profile %d: %d\n", std::get<0>(key), std::get<1>(key),
                std::get<2>(key), std::get<3>(key), n);
  }
  std::fflush(stdout);
}

}  // namespace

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
      PrintSummary(mouse);
      return 0;
    }
  }
}
