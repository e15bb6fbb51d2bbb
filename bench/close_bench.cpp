// SPDX-License-Identifier: MIT
// How long Close_device takes while a capture runs, as a distribution over
// many capture/close cycles: median, 99th percentile and maximum, in
// milliseconds of real time (counters p50_ms, p99_ms, max_ms).
//
// The reader is caught in each of its states: waiting in a read with no
// report coming, in its pause after a report, passing on a burst of
// reports, and (over the stand-in hidapi) asleep after its first read
// timed out. On the simulated mouse (its pauses run on virtual time, so only
// the read is a real wait) and on the production backend over a stand-in
// hidapi (the test suite's fake, loaded under hidapi's soname before the
// library looks for hidapi), where the read and the 80 ms pause are real:
// on a node the reader polls, and on one whose reads wait in slices.
//
//   build/bench/orvin_bench --benchmark_filter=CloseDevice
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "bench/fake_hidapi.h"
#include "device/platform.h"
#include "device/protocol.h"
#include "orvin_dll.h"
#include "sim/sim_mouse.h"

namespace {

using namespace orvin;
using Clock = std::chrono::steady_clock;

enum class ReaderState { kInRead, kInPause, kBurst, kAsleep };

std::atomic<int> g_events{0};
void CountEvent(uint8_t*, uint8_t*) { g_events.fetch_add(1); }

std::vector<uint8_t> Report(uint8_t code) {
  std::vector<uint8_t> r(protocol::kEventReportSize, 0);
  r[0] = protocol::kEventReportIdInitial;
  r[protocol::kEventCodeOffset] = code;
  return r;
}

// Where the reports come from: the simulated mouse or the fake hidapi.
struct Source {
  virtual ~Source() = default;
  virtual void Push() = 0;
};

struct SimSource : Source {
  sim::SimMouse mouse;
  sim::SimPlatform platform{mouse};
  SimSource() {
    mouse.Plug(sim::SimMouse::Mode::kApplication);
    device::SetPlatform(&platform);
  }
  ~SimSource() override { device::SetPlatform(nullptr); }
  void Push() override { mouse.PushInputReport(Report(1)); }
};

struct FakeHidapiSource : Source {
  bench::FakeHidapi fake;
  bool ok;
  explicit FakeHidapiSource(bool pollable) : ok(fake.Load(pollable)) {}
  void Push() override { fake.Push(Report(1)); }
};

void RunCycles(benchmark::State& state, Source& source, ReaderState reader) {
  std::mt19937 random(13);
  std::vector<double> took_ms;
  for (auto _ : state) {
    g_events.store(0);
    if (Capture_cb_data(&CountEvent) != RESULT_CAPTURE_STARTED) {
      state.SkipWithError("the capture did not start");
      break;
    }
    std::atomic<bool> bursting{reader == ReaderState::kBurst};
    std::thread burst;
    if (reader == ReaderState::kBurst) {
      burst = std::thread([&] {
        while (bursting.load()) {
          source.Push();
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });
    }
    if (reader == ReaderState::kInPause) {
      // A report read and passed on: the reader is in its pause now.
      source.Push();
      while (g_events.load() == 0) std::this_thread::yield();
    }
    // Lands anywhere in the read's (or the pause's) wait; asleep: past the
    // first read's timeout, where an idle reader sleeps until a report.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    if (reader == ReaderState::kAsleep) {
      std::this_thread::sleep_for(std::chrono::milliseconds(120 + random() % 100));
    }
    const Clock::time_point start = Clock::now();
    Close_device();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    took_ms.push_back(ms);
    bursting.store(false);
    if (burst.joinable()) burst.join();
  }
  if (took_ms.empty()) return;
  std::sort(took_ms.begin(), took_ms.end());
  auto at = [&took_ms](double q) {
    return took_ms[std::min(took_ms.size() - 1, static_cast<size_t>(q * took_ms.size()))];
  };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = took_ms.back();
}

void BM_CloseDeviceSim(benchmark::State& state) {
  SimSource source;
  RunCycles(state, source, static_cast<ReaderState>(state.range(0)));
}

// On a node the reader polls (its wake-up descriptor ends the wait), and
// on one it cannot open again (its reads wait in 100 ms slices).
void BM_CloseDeviceHidapi(benchmark::State& state) {
  FakeHidapiSource source(state.range(1) != 0);
  if (!source.ok) {
    for (auto _ : state) state.SkipWithError("the fake hidapi is not built");
    return;
  }
  RunCycles(state, source, static_cast<ReaderState>(state.range(0)));
}

// The reader in a read, in its pause, in a burst.
void States(benchmark::internal::Benchmark* b) {
  b->ArgName("reader")->Arg(0)->Arg(1)->Arg(2);
  b->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
}
void NodesAndStates(benchmark::internal::Benchmark* b) {
  b->ArgNames({"reader", "polled"})->ArgsProduct({{0, 1, 2}, {1, 0}});
  b->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CloseDeviceSim)->Apply(States);
BENCHMARK(BM_CloseDeviceHidapi)->Apply(NodesAndStates);
// Asleep after the first read, on the polled node: fewer cycles, as each
// waits past that read.
BENCHMARK(BM_CloseDeviceHidapi)
    ->ArgNames({"reader", "polled"})
    ->Args({3, 1})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
