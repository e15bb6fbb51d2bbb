// SPDX-License-Identifier: MIT
// orvinctl watch: prints the mouse's arrivals and removals, the changes
// other programs make to it, and its own events as they happen, until
// Ctrl-C. With --simulate it runs a scripted
// demonstration on the simulated mouse (events, unplug, the boot loader
// coming and going, the mouse back) and ends by itself, or at Ctrl-C.
// With --json the first line is a start record and the last a stop record.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "forms/records.h"
#include "hosts/library.h"
#include "orvin_dll.h"
#include "tools/cli.h"

namespace orvin::tools {
namespace {

// What the library's callbacks report, queued for the main thread, which
// prints: the callbacks run on the library's threads and must return soon.
struct Notice {
  bool device_change = false;
  uint8_t code = 0;
  uint8_t value = 0;  // events only
};

// The library's listener runs until the process ends, so a callback may
// still arrive while static destructors run: the queue is never destroyed.
struct NoticeQueue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Notice> notices;  // guarded by mutex
};
NoticeQueue& Queue() {
  static NoticeQueue* queue = new NoticeQueue();
  return *queue;
}
std::atomic<bool> g_interrupted{false};

void ORVIN_CALL OnDeviceChange(uint8_t* code) {
  {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    Queue().notices.push_back(Notice{true, *code, 0});
  }
  Queue().cv.notify_all();
}

void ORVIN_CALL OnEvent(uint8_t* code, uint8_t* value) {
  {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    Queue().notices.push_back(Notice{false, *code, *value});
  }
  Queue().cv.notify_all();
}

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

void Print(const Notice& n) {
  if (Options().json) {
    const forms::Json line = n.device_change ? forms::DeviceChangeRecord(n.code)
                                             : forms::InputEventRecord(n.code, n.value);
    std::printf("%s\n", line.dump().c_str());
  } else if (n.device_change) {
    switch (n.code) {
      case DEVICE_ARRIVED: std::printf("device: arrived in application mode (1)\n"); break;
      case DEVICE_ARRIVED_BOOT_LOADER:
        std::printf("device: arrived in boot-loader mode (2)\n");
        break;
      case DEVICE_CHANGED: std::printf("device: changed by another program (3)\n"); break;
      default: std::printf("device: removed (%u)\n", static_cast<unsigned>(n.code)); break;
    }
  } else {
    const std::string name = forms::EventName(n.code);
    if (name.empty()) {
      std::printf("event: code %u, value %u\n", static_cast<unsigned>(n.code),
                  static_cast<unsigned>(n.value));
    } else {
      std::printf("event: %s (code %u), value %u\n", name.c_str(), static_cast<unsigned>(n.code),
                  static_cast<unsigned>(n.value));
    }
  }
  std::fflush(stdout);
}

// Starts capturing the mouse's events; false when its event collection is
// not there.
bool StartCapture() {
  const int32_t r = orvin::host::Dll().Capture_cb_data(&OnEvent);
  if (r == RESULT_CAPTURE_STARTED) return true;
  if (r != RESULT_NO_DEVICE) throw CommandFailed{kExitFailed, "the capture could not be started"};
  return false;
}

// Prints what is queued, waiting up to wait for the first notice. Returns
// the notices printed; an arrival in application mode starts the capture
// again (the removal before it ended it).
size_t PrintQueued(std::chrono::milliseconds wait) {
  std::vector<Notice> taken;
  {
    std::unique_lock<std::mutex> lock(Queue().mutex);
    Queue().cv.wait_for(lock, wait, [] { return !Queue().notices.empty(); });
    taken.assign(Queue().notices.begin(), Queue().notices.end());
    Queue().notices.clear();
  }
  for (const Notice& n : taken) {
    Print(n);
    if (n.device_change && n.code == DEVICE_ARRIVED) StartCapture();
  }
  return taken.size();
}

void Say(const char* text) {
  if (!Options().json) {
    std::printf("%s\n", text);
    std::fflush(stdout);
  }
}

// Waits between two steps of the demonstration, so that it can be
// followed (and interrupted) as it runs; true once Ctrl-C was pressed.
constexpr auto kDemoStepPause = std::chrono::milliseconds(60);
bool DemoPause() {
  const auto until = std::chrono::steady_clock::now() + kDemoStepPause;
  while (!g_interrupted.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return g_interrupted.load();
}

// The demonstration on the simulated mouse. Each step's notices are
// printed before the next step, so the output is always the same. Returns
// false when Ctrl-C ended it early.
// The simulated mouse is driven through the simulated library's controls.
bool RunDemo() {
  const host::Api& dll = host::Dll();
  // Events 7 and 0 are not the mouse's own and are not passed on.
  auto events = [&](std::vector<std::pair<uint8_t, uint8_t>> codes, size_t passed) {
    for (const auto& c : codes) dll.Sim_inject_event(c.first, c.second);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t printed = 0;
    while (printed < passed && std::chrono::steady_clock::now() < deadline &&
           !g_interrupted.load()) {
      printed += PrintQueued(std::chrono::milliseconds(100));
    }
  };
  const std::vector<std::function<void()>> steps = {
      [&] { dll.Sim_plug(MODE_APPLICATION); },
      [&] {
        events({{1, 2}, {7, 1}, {35, 1}, {0, 0}, {36, 4}}, 3);
      },
      [&] { dll.Sim_unplug(); },
      [&] { dll.Sim_plug(MODE_BOOT_LOADER); },
      [&] { dll.Sim_unplug(); },
      [&] { dll.Sim_plug(MODE_APPLICATION); },
      [&] {
        events({{5, 1}}, 1);
      },
      [&] { dll.Sim_unplug(); },
  };
  for (const auto& step : steps) {
    step();
    PrintQueued(std::chrono::milliseconds(0));
    if (DemoPause()) return false;
  }
  return true;
}

void Watch() {
  const bool simulated = Simulated();
  // The demonstration starts with the mouse unplugged, before anyone listens.
  // It is a show: the mouse kept in the state file is left as it was.
  if (simulated) {
    host::Dll().Sim_use_state_file(nullptr);
    host::Dll().Sim_unplug();
  }
  if (orvin::host::Dll().Device_change_message(&OnDeviceChange) != RESULT_OK ||
      orvin::host::Dll().Start_device_listener() != RESULT_OK) {
    throw CommandFailed{kExitFailed, "cannot listen for device changes here"};
  }
  g_interrupted.store(false);
  auto previous = std::signal(SIGINT, OnInterrupt);
  auto previous_term = std::signal(SIGTERM, OnInterrupt);
  if (Options().json) {
    std::printf("%s\n", forms::WatchStartRecord(simulated).dump().c_str());
    std::fflush(stdout);
  }
  const bool capturing = StartCapture();
  bool finished = false;
  if (simulated) {
    finished = RunDemo();
  } else {
    Say(capturing ? "watching the mouse (Ctrl-C to stop)"
                  : "mouse not present; waiting for it (Ctrl-C to stop)");
    while (!g_interrupted.load()) PrintQueued(std::chrono::milliseconds(100));
    PrintQueued(std::chrono::milliseconds(0));
  }
  // Close the link (which also ends the capture) before the stop record,
  // while Ctrl-C is still caught: nothing is left running when it prints.
  orvin::host::Dll().Close_device();
  std::signal(SIGINT, previous);
  std::signal(SIGTERM, previous_term);
  if (Options().json) {
    std::printf("%s\n",
                forms::WatchStopRecord(finished ? "finished" : "interrupted").dump().c_str());
  } else if (!finished) {
    std::printf("stopped\n");
  }
  std::fflush(stdout);
}

void InstallWatch(CLI::App& app) {
  app.add_subcommand("watch",
                     "Print the mouse's arrivals, removals and events until Ctrl-C "
                     "(--simulate: a scripted demonstration)")
      ->callback(Watch);
}

const CommandRegistrar watch_registrar("watch", InstallWatch);

}  // namespace
}  // namespace orvin::tools
