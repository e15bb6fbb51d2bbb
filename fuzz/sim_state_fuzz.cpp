// SPDX-License-Identifier: MIT
// A state file of the simulated mouse, as orvinctl --simulate reads it at
// start: any text is either refused with a reason, leaving the mouse as it
// was, or loaded; a loaded state is written out and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sim/sim_mouse.h"
#include "sim/state_file.h"

using namespace orvin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sim::SimMouse mouse;
  mouse.Plug(sim::SimMouse::Mode::kApplication);
  const std::string before = sim::SerializeState(mouse);
  std::string why;
  const sim::LoadResult result = sim::DeserializeState(mouse, text, &why);
  if (result != sim::LoadResult::kLoaded) {
    FUZZ_CHECK(!why.empty());
    FUZZ_CHECK(sim::SerializeState(mouse) == before);
    return 0;
  }
  const std::string saved = sim::SerializeState(mouse);
  sim::SimMouse again;
  FUZZ_CHECK(sim::DeserializeState(again, saved, &why) == sim::LoadResult::kLoaded);
  FUZZ_CHECK(sim::SerializeState(again) == saved);
  return 0;
}
