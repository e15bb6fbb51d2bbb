// Device model of the simulated mouse (placeholder, grown by its subsystem).
#pragma once

namespace orvin::sim {

class SimMouse;

class BootLoaderModel {
 public:
  explicit BootLoaderModel(SimMouse& mouse);
  // Back to the state of a new mouse.
  void Reset();

 private:
  SimMouse& mouse_;
};

}  // namespace orvin::sim
