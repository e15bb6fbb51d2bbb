// SPDX-License-Identifier: MIT
// What the lock shared among programs costs a command when no other
// program holds it, and what the change watch costs the idle listener.
//
// SharedLockTurn: one turn alone (take the lock of the open link, release
// it), on a lock file in the temporary folder: flock on a descriptor kept
// open, as on a hidraw node. Export: Get_fw_version on the simulated
// mouse with the lock (shared:1) and without (shared:0); the difference is
// what the lock adds to an export. ListenerIdle: the production listener
// (udev monitors and the change watch in one poll) over the given seconds
// of real time with nothing happening, as a share of one core (cpu_pct).
//
//   build/bench/orvin_bench --benchmark_filter='SharedLock|ListenerIdle'
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/process_turn.h"
#include "device/link.h"
#include "device/platform.h"
#include "orvin_dll.h"
#include "sim/sim_mouse.h"

namespace {

using namespace orvin;

std::string TempState() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvin-bench-lock.state";
}

class SharedSim : public sim::SimPlatform {
 public:
  using SimPlatform::SimPlatform;
  std::string SharedIdentity(const device::HidDevice&) override {
    return shared ? "file:" + TempState() : std::string();
  }
  bool shared = true;
};

struct Bench {
  sim::SimMouse mouse;
  SharedSim platform{mouse};
  explicit Bench(bool shared) {
    platform.shared = shared;
    mouse.Plug(sim::SimMouse::Mode::kApplication);
    device::SetPlatform(&platform);
    Close_device();
    device::EnsureDeviceOpen();
  }
  ~Bench() {
    Close_device();
    device::SetPlatform(nullptr);
  }
};

void BM_SharedLockTurn(benchmark::State& state) {
  Bench bench(true);
  for (auto _ : state) {
    core::ProcessTurn turn;
    benchmark::DoNotOptimize(turn.taken());
  }
}
BENCHMARK(BM_SharedLockTurn);

void BM_SharedLockExport(benchmark::State& state) {
  Bench bench(state.range(0) != 0);
  uint16_t version = 0;
  int calls = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Get_fw_version(&version));
    // The simulated mouse's records of transfers and pauses are dropped
    // now and then, outside the timing.
    if (++calls % 1024 == 0) {
      state.PauseTiming();
      bench.mouse.ClearLog();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SharedLockExport)->ArgName("shared")->Arg(0)->Arg(1);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_ListenerIdle(benchmark::State& state) {
  device::SetPlatform(nullptr);
  if (Start_device_listener() != RESULT_OK) {
    for (auto _ : state) state.SkipWithError("no udev monitor here");
    return;
  }
  const auto span = std::chrono::seconds(state.range(0));
  double cpu = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double before = CpuSeconds();
    std::this_thread::sleep_for(span);
    cpu += CpuSeconds() - before;
  }
  state.counters["cpu_pct"] = 100.0 * cpu / (double(state.iterations()) * double(state.range(0)));
}
BENCHMARK(BM_ListenerIdle)->ArgName("seconds")->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
