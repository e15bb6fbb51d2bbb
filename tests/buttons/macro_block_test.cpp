/*
 * Checks how one 1024-byte macro block reaches the mouse: its frame and sum, the result of a
 * single write, the retries around it, and the lock it takes. The fixture opens the device first
 * and then clears the log, so each test counts only its own transfers and pauses. Cases script
 * failures on the simulated mouse, call the writer, then compare the log with the blocks stored.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "buttons/macro_block.h"
#include "core/api_lock.h"
#include "device/link.h"
#include "device/platform.h"
#include "sim/profile_store.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using buttons::MacroBlock;

class MacroBlockTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(device::EnsureDeviceOpen());
    mouse().ClearLog();
  }
};

// The record encodes to 01 04 00 01 64 00 00. Those bytes add up to 0x6A, the sum the frame test
// expects.
MacroBlock OneEventBlock() {
  ButtonSetting s{};
  s.actionType = 17;
  s.eventCount = 1;
  s.events[0].eventKind = 0x12;
  s.events[0].keyCode = 0x41;
  s.events[0].attribute = 1;
  s.events[0].eventValue = 100;
  MacroBlock block{};
  buttons::EncodeMacroData(s, block.data());
  return block;
}

TEST_F(MacroBlockTest, FrameCarriesIndexProfileSumAndBlock) {
  MacroBlock ones;
  ones.fill(0xFF);
  struct Case {
    MacroBlock block;
    uint8_t sum_low, sum_high;
  };
  const Case cases[] = {
      {MacroBlock{}, 0x00, 0x00},
      {ones, 0x00, 0xFC},  // 1024 * 255 kept to 16 bits
      {OneEventBlock(), 0x6A, 0x00},
  };
  for (const Case& c : cases) {
    mouse().ClearLog();
    EXPECT_EQ(buttons::WriteMacroBlock(c.block, 3, 9), RESULT_OK);
    const auto written = sets();
    ASSERT_EQ(written.size(), 1u);
    const std::vector<uint8_t>& f = written[0];
    // 16 header bytes, 1024 of block and one trailing zero.
    ASSERT_EQ(f.size(), 1041u);
    const std::vector<uint8_t> header(f.begin(), f.begin() + 16);
    EXPECT_EQ(header, (std::vector<uint8_t>{0xA0, 0x21, 9, 0, 0, 3, 0, c.sum_low, c.sum_high, 0, 0,
                                            0, 0, 0, 0, 0}));
    EXPECT_TRUE(std::equal(c.block.begin(), c.block.end(), f.begin() + 16));
    EXPECT_EQ(f[1040], 0);
    // The mouse checks the sum: a matching block is stored.
    EXPECT_EQ(mouse().profiles().block(3, 9), c.block);
  }
  EXPECT_EQ(OneEventBlock()[0], 0x01);  // record 01 04 00 01 64 00 00, then the terminator
}

// A send that fails reports an invalid argument and reads no status, yet still takes the 100 ms
// pause. A busy mouse is asked four times, with gaps of 0, 30 and 60 ms, before the write gives
// up.
TEST_F(MacroBlockTest, ResultsAndThePauseAfterEverySend) {
  struct Case {
    const char* name;
    int failed_sends;
    std::vector<uint8_t> statuses;
    uint8_t expect;
    size_t expect_gets;
    std::vector<uint32_t> expect_sleeps;
  };
  const Case cases[] = {
      {"accepted", 0, {}, RESULT_OK, 1, {100}},
      {"not sent", 1, {}, RESULT_INVALID_ARGUMENT, 0, {100}},
      {"refused", 0, {0}, RESULT_FAILED, 1, {100}},
      {"busy to the end", 0, {4, 4, 4, 4}, RESULT_FAILED, 4, {100, 0, 30, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mouse().ClearLog();
    mouse().FailNextSets(c.failed_sends, device::hid_error::kGenFailure);
    mouse().ScriptStatuses(c.statuses);
    EXPECT_EQ(buttons::WriteMacroBlock(MacroBlock{}, 1, 2), c.expect);
    size_t gets = 0;
    for (const sim::Transfer& t : mouse().Transfers()) gets += t.kind == sim::Transfer::Kind::kGet;
    EXPECT_EQ(gets, c.expect_gets);
    EXPECT_EQ(sleeps(), c.expect_sleeps);
  }
}

// Sends are one more than the refusals, up to four. Three refusals and four therefore share the
// same pauses; only the result and the stored block differ, and no extra wait follows the last
// attempt.
TEST_F(MacroBlockTest, RetryRuleStopsAtFirstSuccessWithItsPauses) {
  struct Case {
    int refusals;
    bool expect;
    size_t expect_sends;
    std::vector<uint32_t> expect_sleeps;
  };
  const Case cases[] = {
      {0, true, 1, {100}},
      {1, true, 2, {100, 0, 100}},
      {3, true, 4, {100, 0, 100, 50, 100, 100, 100}},
      {4, false, 4, {100, 0, 100, 50, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    // Clears the block stored by the case before, which would hide the failure in the last one.
    mouse().profiles().Reset();
    mouse().ClearLog();
    mouse().profiles().RefuseBlockWrites(5, c.refusals);
    EXPECT_EQ(buttons::WriteMacroBlockWithRetries(OneEventBlock(), 2, 5), c.expect);
    EXPECT_EQ(sets().size(), c.expect_sends);
    EXPECT_EQ(sleeps(), c.expect_sleeps);
    EXPECT_EQ(mouse().profiles().HasBlock(2, 5), c.expect);
  }
}

// A caller may already hold the API lock when it writes a block, so the lock must be re-entrant
// for its thread while still keeping others out.
TEST_F(MacroBlockTest, TakesTheApiLockAgainOnTheSameThreadAndWaitsForOthers) {
  CMyCriticalSection& lock = core::ApiLock();
  lock.Lock();
  EXPECT_EQ(buttons::WriteMacroBlock(MacroBlock{}, 1, 1), RESULT_OK);  // re-entered, no deadlock

  std::atomic<bool> done{false};
  std::thread other([&] {
    buttons::WriteMacroBlock(MacroBlock{}, 1, 2);
    done = true;
  });
  // Gives the other thread time to reach the lock. If it starts late, the two checks below still
  // hold.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(done.load());
  EXPECT_FALSE(mouse().profiles().HasBlock(1, 2));
  lock.Unlock();
  // Joining before the last check ensures that the write has finished.
  other.join();
  EXPECT_TRUE(mouse().profiles().HasBlock(1, 2));
}

}  // namespace
}  // namespace orvin::test
