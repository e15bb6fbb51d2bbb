// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "core/api_lock.h"
#include "core/command_frame.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/platform.h"
#include "device/protocol.h"
#include "sim/sim_mouse.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using sim::Transfer;

uint8_t Exchanged(uint8_t code) {
  auto request = device::MakeCommandReport(code);
  device::CommandReport ack{};
  device::ExchangeSteps steps;
  steps.pause_ms = 30;
  const auto r = device::Exchange(request.data(), request.size(), steps, ack.data(), ack.size());
  return r.accepted ? uint8_t{RESULT_OK} : uint8_t{RESULT_FAILED};
}

uint8_t Command(uint8_t code) {
  return core::LockedCommand([] { return true; }, [code] { return Exchanged(code); });
}

// Is the API lock free for another thread right now?
bool LockFreeElsewhere() {
  bool free = false;
  std::thread other([&free] {
    free = core::ApiLock().TryLock();
    if (free) core::ApiLock().Unlock();
  });
  other.join();
  return free;
}

// Commands of two codes the mouse always accepts, whatever its models say.
class FrameTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    for (uint8_t code : {protocol::cmd::kVersionQuery, protocol::cmd::kLed}) {
      mouse().SetHandler(protocol::kCommandReportId, code,
                         [](const uint8_t*, size_t) { return sim::Reply{}; });
    }
  }
};

TEST_F(FrameTest, DllVersionNeedsNoMouse) {
  mouse().Unplug();
  uint16_t version = 0;
  EXPECT_EQ(Get_dll_version(&version), RESULT_OK);
  EXPECT_EQ(version, 50);
  EXPECT_EQ(mouse().ListCount(), 0);
}

TEST_F(FrameTest, ArgumentCheckFailsBeforeAnyDeviceWork) {
  mouse().Unplug();
  bool body_ran = false;
  EXPECT_EQ(core::LockedCommand([] { return false; },
                                [&] {
                                  body_ran = true;
                                  return uint8_t{RESULT_OK};
                                }),
            RESULT_INVALID_ARGUMENT);
  EXPECT_FALSE(body_ran);
  EXPECT_EQ(mouse().ListCount(), 0);
  EXPECT_TRUE(LockFreeElsewhere());

  // With a valid argument the same frame finds no mouse: 20.
  EXPECT_EQ(core::LockedCommand([] { return true; }, [] { return uint8_t{RESULT_OK}; }),
            RESULT_FAILED);
  EXPECT_TRUE(LockFreeElsewhere());
}

TEST_F(FrameTest, ExceptionInACommandGives20AndReleasesTheLock) {
  EXPECT_EQ(core::LockedCommand([] { return true; }, []() -> uint8_t { throw std::bad_alloc(); }),
            RESULT_FAILED);
  EXPECT_EQ(core::LockedCommand([]() -> bool { throw std::runtime_error("check"); },
                                [] { return uint8_t{RESULT_OK}; }),
            RESULT_FAILED);
  EXPECT_TRUE(LockFreeElsewhere());
  EXPECT_EQ(core::NoThrow(7, []() -> int { throw 1; }), 7);
}

TEST_F(FrameTest, LockTakenTwiceOnOneThreadCompletes) {
  // A command that, like the macro-block writer under a button command,
  // takes the lock again through the guard and runs a second exchange.
  const uint8_t result =
      core::LockedCommand([] { return true; },
                          [] {
                            CCriticalSectionAutoLock again(&core::ApiLock());
                            const uint8_t first = Exchanged(protocol::cmd::kVersionQuery);
                            return first == RESULT_OK ? Command(protocol::cmd::kLed) : first;
                          });
  EXPECT_EQ(result, RESULT_OK);
  EXPECT_EQ(mouse().Sets().size(), 2u);
  EXPECT_TRUE(LockFreeElsewhere());
}

// Pauses of the first command hold the second thread at the lock: its
// frame is written only after the first command read its acknowledgement.
class GatedPlatform : public device::Platform {
 public:
  explicit GatedPlatform(sim::SimPlatform& inner) : inner_(inner) {}
  bool ListInterfaces(std::vector<device::HidInterfaceInfo>* out) override {
    return inner_.ListInterfaces(out);
  }
  std::unique_ptr<device::HidDevice> OpenExplained(const device::HidInterfaceInfo& info,
                                                   device::OpenMode mode,
                                                   device::OpenFailure* why) override {
    return inner_.OpenExplained(info, mode, why);
  }
  bool StartDeviceNotifications(device::DeviceChangeSink sink) override {
    return inner_.StartDeviceNotifications(std::move(sink));
  }
  void SleepMs(uint32_t ms) override {
    if (!paused_once_.exchange(true)) {
      in_pause_.set_value();
      // A short real wait inside the first command's pause, long enough
      // for the second thread to reach the lock and (wrongly) write.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    inner_.SleepMs(ms);
  }
  std::future<void> InPause() { return in_pause_.get_future(); }

 private:
  sim::SimPlatform& inner_;
  std::atomic<bool> paused_once_{false};
  std::promise<void> in_pause_;
};

TEST_F(FrameTest, SecondThreadWritesOnlyAfterFirstReadItsAcknowledgement) {
  GatedPlatform gated(platform());
  device::SetPlatform(&gated);
  ASSERT_EQ(Open_q7_device(), 1);
  mouse().ClearLog();
  std::future<void> in_pause = gated.InPause();
  auto first = std::async(std::launch::async, [] { return Command(protocol::cmd::kVersionQuery); });
  in_pause.wait();
  auto second = std::async(std::launch::async, [] { return Command(protocol::cmd::kLed); });
  EXPECT_EQ(first.get(), RESULT_OK);
  EXPECT_EQ(second.get(), RESULT_OK);
  device::SetPlatform(&platform());

  const auto transfers = mouse().Transfers();
  ASSERT_EQ(transfers.size(), 4u);
  EXPECT_EQ(transfers[0].kind, Transfer::Kind::kSet);
  EXPECT_EQ(transfers[0].bytes[protocol::kCodeOffset], protocol::cmd::kVersionQuery);
  EXPECT_EQ(transfers[1].kind, Transfer::Kind::kGet);
  EXPECT_EQ(transfers[2].kind, Transfer::Kind::kSet);
  EXPECT_EQ(transfers[2].bytes[protocol::kCodeOffset], protocol::cmd::kLed);
  EXPECT_EQ(transfers[3].kind, Transfer::Kind::kGet);
}

}  // namespace
}  // namespace orvin::test
