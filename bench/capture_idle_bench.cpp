// SPDX-License-Identifier: MIT
// What a capture costs while nothing happens: Capture_cb_data runs on the
// production backend over the stand-in hidapi with no input for the given
// number of seconds of real time, and the process's CPU time over that
// span (getrusage: every thread, user and system) is given as a share of
// one core (counter cpu_pct), with the hidapi reads a second
// (hidapi_reads_per_s). On a node the reader polls, and for comparison on
// one whose reads wait in 100 ms slices.
//
//   build/bench/orvin_bench --benchmark_filter=CaptureIdle
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "bench/fake_hidapi.h"
#include "orvin_dll.h"

namespace {

void Ignore(uint8_t*, uint8_t*) {}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_CaptureIdle(benchmark::State& state) {
  const bool polled = state.range(1) != 0;
  orvin::bench::FakeHidapi fake;
  if (!fake.Load(polled)) {
    for (auto _ : state) state.SkipWithError("the fake hidapi is not built");
    return;
  }
  const auto span = std::chrono::seconds(state.range(0));
  double cpu = 0, reads = 0;
  for (auto _ : state) {
    if (Capture_cb_data(&Ignore) != RESULT_CAPTURE_STARTED) {
      state.SkipWithError("the capture did not start");
      break;
    }
    // The reader settles into its first wait before the span starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int reads_before = fake.Calls("hid_read_timeout");
    const double cpu_before = CpuSeconds();
    std::this_thread::sleep_for(span);
    cpu += CpuSeconds() - cpu_before;
    reads += fake.Calls("hid_read_timeout") - reads_before;
    Close_device();
  }
  const double seconds = double(state.iterations()) * double(span.count());
  state.counters["cpu_pct"] = 100.0 * cpu / seconds;
  state.counters["hidapi_reads_per_s"] = reads / seconds;
}

BENCHMARK(BM_CaptureIdle)
    ->ArgNames({"seconds", "polled"})
    ->Args({30, 1})
    ->Args({30, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
