// SPDX-License-Identifier: MIT
// orvin-autoprofile's goals, on a real X server (Xvfb) and the simulated
// mouse:
//   AutoprofileFocusToWire: from the root window's _NET_ACTIVE_WINDOW
//     changing to the profile switch leaving for the mouse (the library's
//     trace of the report sent), with a settle time of 0; the service's
//     loop runs on a thread of this program. Manual time: each iteration
//     is one focus change.
//   AutoprofileIdle/focus and /process: the service as its own process
//     (the built orvin-autoprofile --simulate), idle for 20 s with focus
//     rules only, then with a process rule: the CPU it used (every thread,
//     and its main thread alone, from /proc/PID/task/*/schedstat, in
//     nanoseconds) as a share of one core, and its resident memory (VmRSS,
//     VmHWM).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "autoprofile/service.h"
#include "forms/file_io.h"
#include "hosts/library.h"
#include "support/fake_desktop.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;
namespace ap = orvin::autoprofile;
using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& argv, int keep_fd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (keep_fd < 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 2);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// The moment the library sends the profile switch, from its trace.
std::mutex g_mutex;
std::condition_variable g_cv;
int g_sent = 0;
Clock::time_point g_sent_at;

void ORVIN_CALL OnTrace(int32_t, const char* line) {
  if (std::strstr(line, "sent a1 profile slot: set current profile") == nullptr) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_sent;
  g_sent_at = Clock::now();
  g_cv.notify_all();
}

void AutoprofileFocusToWire(benchmark::State& state) {
  std::string error;
  if (!orvin::host::Load(orvin::host::Flavour::kSimulated, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  orvin::test::Xvfb x;
  if (x.display().empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  orvin::test::FakeDesktop desk(x.display());
  const xcb_window_t game = desk.Window("game", "Game"), editor = desk.Window("editor", "Editor");
  const fs::path dir = fs::temp_directory_path() / ("orvin-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ap::ServiceOptions options;
  options.rules_path = (dir / "rules.json").string();
  options.status_path = (dir / "status.json").string();
  options.source = "x11";
  options.display = x.display().c_str();
  orvin::forms::WriteTextFile(options.rules_path,
                              R"({"defaultProfile": 1, "settleMs": 0, "rules": [
                                 {"match": "class", "pattern": "Game", "profile": 2}]})");
  desk.Focus(editor);
  orvin::host::Dll().Set_log_callback(&OnTrace, ORVIN_LOG_DEBUG);
  ap::Service service(options);
  std::thread loop([&service] { service.Run(); });
  while (!fs::exists(options.status_path))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  bool to_game = true;
  double worst = 0, total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(g_mutex);
    const int before = g_sent;
    lock.unlock();
    const Clock::time_point start = Clock::now();
    desk.Focus(to_game ? game : editor);
    to_game = !to_game;
    lock.lock();
    if (!g_cv.wait_for(lock, std::chrono::seconds(2), [before] { return g_sent > before; })) {
      state.SkipWithError("no switch within 2 s");
      break;
    }
    const double seconds = std::chrono::duration<double>(g_sent_at - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    total += seconds;
    ++n;
  }
  ap::Service::Stop();
  loop.join();
  orvin::host::Dll().Set_log_callback(nullptr, ORVIN_LOG_OFF);
  orvin::host::Dll().Close_device();
  state.counters["worst_ms"] = 1000 * worst;
  state.counters["mean_ms"] = n > 0 ? 1000 * total / static_cast<double>(n) : 0;
  fs::remove_all(dir);
}
BENCHMARK(AutoprofileFocusToWire)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU time of every thread of a process (or only its main thread, which
// runs the service's loop), in seconds.
double CpuSeconds(pid_t pid, bool main_thread_only = false) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    if (main_thread_only && task.path().filename() != std::to_string(pid)) continue;
    std::ifstream in(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (in >> ns) total += static_cast<double>(ns) / 1e9;
  }
  return total;
}

double StatusKb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, std::strlen(key), key) == 0) {
      return std::strtod(line.c_str() + std::strlen(key) + 1, nullptr);
    }
  }
  return 0;
}

void AutoprofileIdle(benchmark::State& state) {
  const bool process_rule = state.range(0) >= 1;
  orvin::test::Xvfb x;
  if (x.display().empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  orvin::test::FakeDesktop desk(x.display());
  desk.Window("game", "Game");
  desk.Focus(desk.Window("editor", "Editor"));
  const fs::path dir = fs::temp_directory_path() / ("orvin-bench-idle-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string rules = (dir / "rules.json").string();
  orvin::forms::WriteTextFile(
      rules, process_rule ? R"({"rules": [{"match": "class", "pattern": "Game", "profile": 2},
                                          {"match": "process", "pattern": "obs", "profile": 3}]})"
                          : R"({"rules": [{"match": "class", "pattern": "Game", "profile": 2}]})");
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("ORVIN_AUTOPROFILE_STATUS", (dir / "status.json").string().c_str(), 1);
  const std::string command =
      std::string("exec ") + ORVIN_AUTOPROFILE_PATH + " --simulate --source x11 --rules " + rules;
  pid_t service = -1, outer = -1;
  if (state.range(0) == 2) {
    // A desktop without this machine's builds around it: a process
    // namespace of its own with 300 programs that stay (the machine this
    // runs on starts some 20 processes a second, each read once or twice).
    outer = Spawn({"unshare", "--pid", "--fork", "--mount-proc", "sh", "-c",
                   "for i in $(seq 300); do sleep 600 & done; " + command});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::ifstream children("/proc/" + std::to_string(outer) + "/task/" + std::to_string(outer) +
                           "/children");
    children >> service;
  } else {
    service = Spawn({"sh", "-c", command});
  }
  if (service <= 0) {
    End(outer);
    state.SkipWithError("the service did not start");
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // started, rules read, first scan done
  double cpu = 0, loop_cpu = 0, seconds = 0;
  for (auto _ : state) {
    const double before = CpuSeconds(service);
    const double loop_before = CpuSeconds(service, true);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    cpu = CpuSeconds(service) - before;
    loop_cpu = CpuSeconds(service, true) - loop_before;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_pct"] = 100.0 * cpu / seconds;
  // The service's own loop, without the library's capture thread (which
  // in the simulated library reads every 80 ms; the production backend's
  // idle capture is the CaptureIdle figure of orvin_bench).
  state.counters["loop_cpu_pct"] = 100.0 * loop_cpu / seconds;
  state.counters["rss_kb"] = StatusKb(service, "VmRSS:");
  state.counters["peak_rss_kb"] = StatusKb(service, "VmHWM:");
  End(service);
  End(outer);
  fs::remove_all(dir);
}
// 0: focus rules only; 1: and a process rule; 2: the same in a quiet
// process namespace (needs root, for unshare).
BENCHMARK(AutoprofileIdle)
    ->ArgName("process_rule")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
