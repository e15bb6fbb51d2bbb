// SPDX-License-Identifier: MIT
// Test fixture: a simulated mouse plugged in application mode behind the
// simulated platform, installed for the library; the library's link is
// closed before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/state.h"
#include "device/platform.h"
#include "orvin_dll.h"
#include "sim/sim_mouse.h"

namespace orvin::test {

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::SetPlatform(&platform_);
    Close_device();
    core::ClearCallbacksForTests();
    mouse_.Plug(sim::SimMouse::Mode::kApplication);
    mouse_.ClearLog();
  }
  void TearDown() override {
    Close_device();
    device::SetPlatform(nullptr);
  }

  sim::SimMouse& mouse() { return mouse_; }
  sim::SimPlatform& platform() { return platform_; }
  // Frames written since the last ClearLog.
  std::vector<std::vector<uint8_t>> sets() const { return mouse_.Sets(); }
  std::vector<uint32_t> sleeps() const { return mouse_.Sleeps(); }

  sim::SimMouse mouse_;
  sim::SimPlatform platform_{mouse_};
};

}  // namespace orvin::test
