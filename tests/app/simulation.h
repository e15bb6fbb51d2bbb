// SPDX-License-Identifier: MIT
// The simulated mouse behind the application's tests: it replaces the library's platform
// for the life of the object, and the app calls the linked static core
// through the loader's table (orvin::host::UseLinked).
//
// The simulated mouse keeps virtual time, so a 48 s search passes at once.
// The pace makes each virtual pause also take real time (pace 1: as long
// as on a real mouse; 0.05: a twentieth), so the window can be watched, and
// tested, while commands take the time they take on a real mouse.
#pragma once

#include <memory>

namespace orvin::sim {
class SimMouse;
}

namespace orvin::app {

class Simulation {
 public:
  // Installs a simulated mouse, plugged in application mode.
  explicit Simulation(double pace);
  // Puts the production platform back.
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  sim::SimMouse& mouse();
  void setPace(double pace);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace orvin::app
