// SPDX-License-Identifier: MIT
// Read_profile_data_path against a simulated mouse that holds whatever the
// input says: the profile image (the first 1024 bytes), the blocks of
// buttons 1 to 6 (the next 1024 bytes each), and the statuses of the
// answers (any bytes after those). Whatever the mouse holds, the call
// answers 1 or 20, bounds the counts to the host's record and writes only
// the path slots and words of buttons 1 to 6.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "buttons/macro_data.h"
#include "device/platform.h"
#include "fuzz/fuzz_check.h"
#include "orvin_dll.h"
#include "sim/profile_store.h"
#include "sim/sim_mouse.h"

using namespace orvin;

namespace {

constexpr size_t kBlock = 1024;
constexpr size_t kPathButtons = 6;
constexpr size_t kMaxStatuses = 16;

struct Mouse {
  sim::SimMouse mouse;
  sim::SimPlatform platform{mouse};
  Mouse() {
    mouse.Plug(sim::SimMouse::Mode::kApplication);
    device::SetPlatform(&platform);
  }
};

std::array<uint8_t, kBlock> Chunk(const uint8_t* data, size_t size, size_t n) {
  std::array<uint8_t, kBlock> chunk{};
  const size_t from = n * kBlock;
  if (from < size) std::memcpy(chunk.data(), data + from, std::min(kBlock, size - from));
  return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Mouse* sim = new Mouse;  // lives for the whole run
  sim->mouse.profiles().Reset();
  sim->mouse.profiles().PlantImage(1, Chunk(data, size, 0));
  for (size_t k = 1; k <= kPathButtons; ++k) {
    sim->mouse.profiles().PlantBlock(1, static_cast<uint8_t>(k), Chunk(data, size, k));
  }
  std::vector<uint8_t> statuses;
  for (size_t i = (kPathButtons + 1) * kBlock; i < size && statuses.size() < kMaxStatuses; ++i) {
    statuses.push_back(data[i]);
  }
  sim->mouse.ScriptStatuses(statuses);
  sim->mouse.ClearLog();

  auto record = std::make_unique<ProfileData>();
  std::memset(record.get(), 0xEE, sizeof *record);
  auto paths = std::make_unique<ProfilePathArea>();
  std::memset(paths.get(), 0xCC, sizeof *paths);
  const uint8_t result = Read_profile_data_path(1, record.get(), paths.get());
  sim->mouse.ScriptStatuses({});

  FUZZ_CHECK(result == RESULT_OK || result == RESULT_FAILED);
  for (size_t k = kPathButtons; k < 18; ++k) {
    FUZZ_CHECK(std::all_of(paths->pathSlot[k], paths->pathSlot[k] + kBlock,
                           [](uint8_t b) { return b == 0xCC; }));
  }
  if (result != RESULT_OK) return 0;
  FUZZ_CHECK(record->stages.stageCount <= 6);
  for (const ButtonSetting& b : record->buttons) {
    if (b.actionType == 17) FUZZ_CHECK(b.eventCount <= buttons::kMaxMacroEvents);
  }
  return 0;
}
