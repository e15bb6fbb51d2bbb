// SPDX-License-Identifier: MIT
// How often a firmware update opens the mouse: a whole update of an image
// of the given number of pages from application mode on the simulated
// mouse (its pauses run on virtual time), counting the interfaces opened
// (counter opens), the listings of the interfaces (lists, failed searches
// while the mouse restarts included) and the virtual time the update
// takes (virtual_s, the protocol's pauses).
//
//   build/bench/orvin_bench --benchmark_filter=UpdateOpens
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "device/platform.h"
#include "firmware/update.h"
#include "orvin_dll.h"
#include "sim/sim_mouse.h"

namespace {

using namespace orvin;

void IgnoreProgress(uint8_t*, int32_t*) {}

void BM_UpdateOpens(benchmark::State& state) {
  const auto pages = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t> image(pages * firmware::kPageSize, 0x5A);
  double opens = 0, lists = 0, virtual_ms = 0;
  for (auto _ : state) {
    sim::SimMouse mouse;
    sim::SimPlatform platform{mouse};
    mouse.Plug(sim::SimMouse::Mode::kApplication);
    device::SetPlatform(&platform);
    Firmware_update_progress(&IgnoreProgress);
    const int lists_before = mouse.ListCount();
    const uint64_t start_ms = mouse.clock().NowMs();
    if (Update_firmware(static_cast<uint32_t>(image.size()), image.data()) != RESULT_OK ||
        !firmware::WaitForFirmwareUpdateEnd(std::chrono::seconds(60))) {
      state.SkipWithError("the update did not run to its end");
      device::SetPlatform(nullptr);
      break;
    }
    opens += static_cast<double>(platform.Opened().size());
    lists += mouse.ListCount() - lists_before;
    virtual_ms += static_cast<double>(mouse.clock().NowMs() - start_ms);
    Close_device();
    device::SetPlatform(nullptr);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["opens"] = opens / n;
  state.counters["lists"] = lists / n;
  state.counters["virtual_s"] = virtual_ms / n / 1000.0;
}

BENCHMARK(BM_UpdateOpens)
    ->ArgName("pages")
    ->Arg(1)
    ->Arg(100)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
