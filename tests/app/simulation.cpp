/*
 * Puts a simulated mouse under the library and the static core behind the loader's table. The
 * constructor fills that table, sets the pace, and only then installs the platform and plugs the
 * mouse.
 */
#include "simulation.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "device/platform.h"
#include "hosts/library.h"
#include "sim/sim_mouse.h"

namespace orvin::app {
namespace {

class PacedPlatform : public sim::SimPlatform {
 public:
  using SimPlatform::SimPlatform;
  void SleepMs(uint32_t ms) override {
    const double pace = pace_.load();
    if (pace > 0 && ms > 0) {
      // Pace 0.05 turns a 100 ms pause into 5000 microseconds of real sleep; virtual time still
      // advances by the full 100.
      std::this_thread::sleep_for(
          std::chrono::microseconds(static_cast<int64_t>(ms * pace * 1000)));
    }
    SimPlatform::SleepMs(ms);
  }
  std::atomic<double> pace_{0};
};

}  // namespace

struct Simulation::Parts {
  sim::SimMouse mouse;
  // Holds a reference to mouse, so it must stay declared after it.
  PacedPlatform platform{mouse};
};

Simulation::Simulation(double pace) : parts_(std::make_unique<Parts>()) {
  // The application reaches the library through the loader's table; here
  // the table points at the static core linked into the test.
  host::Api api;
#define ORVIN_TEST_LINK(name) api.name = &::name;
  ORVIN_HOST_EXPORTS(ORVIN_TEST_LINK)
#undef ORVIN_TEST_LINK
  host::UseLinked(api);
  parts_->platform.pace_.store(pace);
  device::SetPlatform(&parts_->platform);
  parts_->mouse.Plug(sim::SimMouse::Mode::kApplication);
}

// This runs before parts_ is released, so the platform is unset while it still exists.
Simulation::~Simulation() { device::SetPlatform(nullptr); }

sim::SimMouse& Simulation::mouse() { return parts_->mouse; }

void Simulation::setPace(double pace) { parts_->platform.pace_.store(pace); }

}  // namespace orvin::app
