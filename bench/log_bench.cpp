// SPDX-License-Identifier: MIT
// Cost of the library's trace points. With no log hook a trace point is
// one relaxed load; the pair below compares a whole device command (a
// version query on the simulated mouse, two reports) with no hook and with
// a hook that hears every report.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "device/log.h"
#include "device/platform.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "sim/sim_mouse.h"

namespace {

using namespace orvin;

void ORVIN_CALL CountLine(int32_t, const char* line) { benchmark::DoNotOptimize(line); }

// One trace point of the transport's kind, no hook set.
void BM_TracePointNoHook(benchmark::State& state) {
  Set_log_callback(nullptr, ORVIN_LOG_OFF);
  uint32_t error = 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(error);
    ORVIN_LOG(ORVIN_LOG_INFO, "write failed with error %u: try %d of %d", error, 1, 3);
  }
}
BENCHMARK(BM_TracePointNoHook);

void VersionQuery(benchmark::State& state, LogCallback hook, int32_t level) {
  sim::SimMouse mouse;
  sim::SimPlatform platform{mouse};
  device::SetPlatform(&platform);
  mouse.Plug(sim::SimMouse::Mode::kApplication);
  Set_log_callback(hook, level);
  uint16_t version = 0;
  for (auto _ : state) {
    if (Get_fw_version(&version) != RESULT_OK) state.SkipWithError("version query failed");
    mouse.ClearLog();
  }
  Set_log_callback(nullptr, ORVIN_LOG_OFF);
  Close_device();
  device::SetPlatform(nullptr);
}

void BM_VersionQueryNoHook(benchmark::State& state) { VersionQuery(state, nullptr, ORVIN_LOG_OFF); }
BENCHMARK(BM_VersionQueryNoHook);

void BM_VersionQueryDebugHook(benchmark::State& state) {
  VersionQuery(state, CountLine, ORVIN_LOG_DEBUG);
}
BENCHMARK(BM_VersionQueryDebugHook);

}  // namespace
