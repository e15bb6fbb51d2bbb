// SPDX-License-Identifier: MIT
// The capture's reader thread, seen from the process: it exists while a
// capture runs and is gone when Close_device returns.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "orvin_dll.h"
#include "platform/linux/process_threads.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

void Ignore(uint8_t*, uint8_t*) {}

using CaptureThreadTest = SimTest;

TEST_F(CaptureThreadTest, OneReaderWhileCapturingAndNoneAfterCloseDevice) {
  ASSERT_EQ(Capture_cb_data(&Ignore), RESULT_CAPTURE_STARTED);
  const int capturing = ThreadsOfThisProcess();
  ASSERT_GT(capturing, 1);
  // A second capture replaces the reader instead of adding one.
  ASSERT_EQ(Capture_cb_data(&Ignore), RESULT_CAPTURE_STARTED);
  EXPECT_EQ(ThreadsOfThisProcess(), capturing);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the reader waits in its read
  const auto start = std::chrono::steady_clock::now();
  Close_device();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(ThreadsOfThisProcessOnceAt(capturing - 1), capturing - 1);
}

}  // namespace
}  // namespace orvin::test
