// SPDX-License-Identifier: MIT
// Commands on several threads while other threads open and close the link
// and the mouse comes and goes. Run under ThreadSanitizer and
// AddressSanitizer in CI: no race, no handle freed under a transfer, and
// every result is one the interface defines.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/command_frame.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/link.h"
#include "device/protocol.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using sim::SimMouse;

// A locked command whose argument check fails on profile 0.
uint8_t RateCommand(bool valid_argument) { return Set_polling_rate(valid_argument ? 1 : 0, 1000); }

using ThreadsTest = SimTest;

TEST_F(ThreadsTest, CommandsRunSafelyWhileTheLinkOpensAndCloses) {
  constexpr int kRounds = 300;
  const int handles_before = platform().open_handles();
  std::atomic<int> unexpected{0};
  std::atomic<bool> stop{false};
  auto expect = [&](bool ok) {
    if (!ok) ++unexpected;
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        uint16_t version = 0;
        expect(Get_dll_version(&version) == RESULT_OK && version == 50);
        uint16_t status = 0;
        const uint8_t s = Get_device_status(&status);
        expect((s == RESULT_OK && status == 1) || (s == RESULT_FAILED && status == 255));
        const uint8_t r = RateCommand((i + t) % 7 != 0);
        expect(r == RESULT_OK || r == RESULT_FAILED || r == RESULT_INVALID_ARGUMENT);
      }
    });
  }
  // The host, the listener and the firmware update all open and close the
  // link outside the API lock.
  threads.emplace_back([&] {
    while (!stop) {
      const int32_t opened = Open_q7_device();
      expect(opened == 0 || opened == 1);
      expect(Close_q7_device() == 1);
      expect(Open_q7bl_device() == 0 || mouse().mode() == SimMouse::Mode::kBootLoader);
      expect(Open_q7Compliant_device() >= 0);
      expect(Close_device() == RESULT_OK);
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; !stop; ++i) {
      if (i % 3 == 0) {
        mouse().Unplug();
      } else {
        mouse().Plug(SimMouse::Mode::kApplication);
      }
      std::this_thread::yield();
    }
  });

  for (int t = 0; t < 3; ++t) threads[t].join();
  stop = true;
  for (size_t t = 3; t < threads.size(); ++t) threads[t].join();

  EXPECT_EQ(unexpected.load(), 0);
  // The last open may have been made before the last plug: that handle is
  // dead, and a failed command leaves the link as it is. Start afresh.
  Close_device();
  mouse().Plug(SimMouse::Mode::kApplication);
  EXPECT_EQ(RateCommand(true), RESULT_OK);
  Close_device();
  device::CloseEventCollectionHandle();
  EXPECT_EQ(platform().open_handles(), handles_before);
}

}  // namespace
}  // namespace orvin::test
