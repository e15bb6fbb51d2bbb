// SPDX-License-Identifier: MIT
#include "firmware/boot_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/link.h"
#include "device/protocol.h"
#include "sim/boot_loader_model.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using device::hid_error::kGenFailure;
using sim::SimMouse;
using sim::Transfer;

std::vector<uint8_t> Page(uint8_t fill) {
  return std::vector<uint8_t>(protocol::boot_loader::kPageSize, fill);
}

TEST(FirmwareChecksums, PlainByteSumsThatWrap) {
  const std::vector<uint8_t> ff = Page(0xFF);
  EXPECT_EQ(firmware::PageChecksum(ff.data()), 0xFC00);  // 261120 mod 65536
  const std::vector<uint8_t> image(100 * protocol::boot_loader::kPageSize, 0xFF);
  EXPECT_EQ(firmware::ImageChecksum(image.data(), 100), 26112000u);
  EXPECT_EQ(firmware::ImageChecksum(image.data(), 0), 0u);
}

TEST_F(SimTest, EnterBootLoaderSendsTheGuardAndTheMouseRestartsAfterTheAcknowledgement) {
  ASSERT_TRUE(device::EnsureDeviceOpen());
  mouse().ClearLog();
  // The delay counts from the moment the mouse drops off, not from the command. The sleeps below
  // pin both edges: it is gone 18 ms after the command returns, still absent 299 ms later, and
  // back as a boot loader after 1 ms more.
  mouse().boot_loader().set_appear_delay_ms(300);
  EXPECT_EQ(firmware::EnterBootLoader(), RESULT_OK);

  std::vector<uint8_t> enter(protocol::kCommandReportSize, 0);
  enter[0] = 0xA1;
  enter[1] = 0x3A;
  // The guard sits in bytes 5 to 7. The whole report is compared, so bytes 2 to 4 and the tail
  // must be zero.
  enter[5] = 0x5A, enter[6] = 0xA5, enter[7] = 0x3C;
  EXPECT_EQ(sets(), std::vector<std::vector<uint8_t>>{enter});
  EXPECT_EQ(sleeps(), std::vector<uint32_t>{2});
  EXPECT_EQ(mouse().mode(), SimMouse::Mode::kApplication);  // the answer came first
  mouse().clock().Sleep(18);
  EXPECT_EQ(mouse().mode(), SimMouse::Mode::kAbsent);
  mouse().clock().Sleep(299);
  EXPECT_EQ(mouse().mode(), SimMouse::Mode::kAbsent);
  mouse().clock().Sleep(1);
  EXPECT_EQ(mouse().mode(), SimMouse::Mode::kBootLoader);
}

TEST_F(SimTest, TheMouseRefusesARestartWithoutItsGuard) {
  ASSERT_TRUE(device::EnsureDeviceOpen());
  // Built by hand because EnterBootLoader fills in the guard itself; here bytes 5 to 7 stay zero.
  auto request = device::MakeCommandReport(protocol::cmd::kEnterBootLoader);
  auto ack = device::MakeCommandReport();
  device::ExchangeSteps steps;
  steps.pause_ms = 2;
  EXPECT_EQ(device::Exchange(request.data(), request.size(), steps, ack.data(), ack.size()).status,
            0);
  // A refusing status alone would not prove that no restart was scheduled, so time runs on well
  // past the point where one would show.
  mouse().clock().Sleep(5000);
  EXPECT_EQ(mouse().mode(), SimMouse::Mode::kApplication);
}

// Starts each test with the mouse already in its boot loader and that interface open. The log is
// cleared last, so sets() and sleeps() hold only what the test's own commands cause.
class BootLoaderCommandTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mouse().Plug(SimMouse::Mode::kBootLoader);
    ASSERT_TRUE(device::OpenConfigInterface(protocol::kProductBootLoader));
    mouse().ClearLog();
  }
};

TEST_F(BootLoaderCommandTest, FramesCarryTheirFieldsAtTheirOffsets) {
  const std::vector<uint8_t> ff = Page(0xFF);
  EXPECT_EQ(firmware::BeginFirmwareWrite(26112000u, 100), RESULT_OK);
  // Image pages are numbered from 12, so 111 is the last of 100 and lands at index 111 - 12 = 99.
  EXPECT_EQ(firmware::WriteFirmwarePage(ff.data(), 111), RESULT_OK);
  // 99 pages never came: the boot loader refuses to finish.
  EXPECT_EQ(firmware::FinishFirmwareWrite(), 0);
  EXPECT_EQ(mouse().boot_loader().stored_pages()[99], ff);

  const auto frames = sets();
  ASSERT_EQ(frames.size(), 3u);
  std::vector<uint8_t> begin(protocol::kDataReportSize, 0);
  begin[0] = 0xA0;
  begin[1] = 0x03;
  begin[16] = 100;
  // The page count takes one byte, and the image sum follows it low byte first: 26112000 is
  // 0x018E7000, sent as 00 70 8E 01.
  begin[17] = 0x00, begin[18] = 0x70, begin[19] = 0x8E, begin[20] = 0x01;
  EXPECT_EQ(frames[0], begin);

  std::vector<uint8_t> page(protocol::kDataReportSize, 0);
  page[0] = 0xA0;
  page[1] = 0x06;
  page[2] = 111;
  // The page's own sum, 0xFC00, also goes low byte first; the 1024 data bytes then fill offsets 16
  // to 1039.
  page[3] = 0x00, page[4] = 0xFC;
  std::fill(page.begin() + 16, page.begin() + 1040, 0xFF);
  EXPECT_EQ(frames[1], page);

  std::vector<uint8_t> finish(protocol::kDataReportSize, 0);
  finish[0] = 0xA0;
  finish[1] = 0x09;
  EXPECT_EQ(frames[2], finish);
  // Pauses after each send: begin, page, finish.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{500, 20, 10}));
}

// With no pages announced none can be missing, so finish succeeds at once and counts as a
// completed update.
TEST_F(BootLoaderCommandTest, AnEmptyImageIsAnnouncedWithZeroCountAndChecksumAndFinishes) {
  EXPECT_EQ(firmware::BeginFirmwareWrite(0, 0), RESULT_OK);
  EXPECT_EQ(firmware::FinishFirmwareWrite(), RESULT_OK);
  const auto frames = sets();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(
      std::all_of(frames[0].begin() + 2, frames[0].end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(mouse().boot_loader().finished_updates(), 1);
}

TEST_F(BootLoaderCommandTest, AFailedSendStillCostsThePauseAndReadsNoAcknowledgement) {
  const std::vector<uint8_t> page = Page(0x11);
  struct Case {
    const char* name;
    std::function<uint8_t()> command;
    uint32_t pause_ms;
  };
  const Case cases[] = {
      {"begin", [] { return firmware::BeginFirmwareWrite(0, 0); }, 500},
      {"page", [&] { return firmware::WriteFirmwarePage(page.data(), 12); }, 20},
      {"finish", [] { return firmware::FinishFirmwareWrite(); }, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the single pause expected below belongs to this command alone.
    mouse().ClearLog();
    mouse().FailNextSets(1, kGenFailure);  // final: no transport retry
    EXPECT_EQ(c.command(), RESULT_FAILED);
    EXPECT_EQ(sleeps(), std::vector<uint32_t>{c.pause_ms});
    for (const Transfer& t : mouse().Transfers()) EXPECT_EQ(t.kind, Transfer::Kind::kSet);
  }
}

TEST_F(SimTest, AFailedEnterSendStillCostsItsPause) {
  ASSERT_TRUE(device::EnsureDeviceOpen());
  mouse().ClearLog();
  mouse().FailNextSets(1, kGenFailure);
  EXPECT_EQ(firmware::EnterBootLoader(), RESULT_FAILED);
  EXPECT_EQ(sleeps(), std::vector<uint32_t>{2});
  // The one transfer is the failed send itself; no read of an acknowledgement follows it.
  EXPECT_EQ(mouse().Transfers().size(), 1u);
}

// Finish hands back the boot loader's own status, here 7, rather than folding it into
// RESULT_FAILED. A send that works but whose acknowledgement cannot be read gives 0.
TEST_F(BootLoaderCommandTest, FinishReturnsTheStatusOrZeroWhenTheAcknowledgementIsLost) {
  ASSERT_EQ(firmware::BeginFirmwareWrite(0, 0), RESULT_OK);
  mouse().boot_loader().RefuseFinish(7);
  EXPECT_EQ(firmware::FinishFirmwareWrite(), 7);
  mouse().FailNextGets(1, kGenFailure);
  EXPECT_EQ(firmware::FinishFirmwareWrite(), 0);
}

TEST_F(BootLoaderCommandTest, TheBootLoaderChecksPageNumbersAndSumsAndRefusesEverythingElse) {
  ASSERT_EQ(firmware::BeginFirmwareWrite(2 * 0x22, 2), RESULT_OK);
  std::vector<uint8_t> page = Page(0);
  page[0] = 0x22;
  EXPECT_EQ(firmware::WriteFirmwarePage(page.data(), 11), RESULT_FAILED);  // below the first
  EXPECT_EQ(firmware::WriteFirmwarePage(page.data(), 14), RESULT_FAILED);  // past the image
  EXPECT_EQ(firmware::WriteFirmwarePage(page.data(), 13), RESULT_OK);

  // A page whose checksum does not match its bytes.
  auto bad = device::MakeDataReport(protocol::cmd::kFirmwarePage);
  bad[protocol::boot_loader::kPageNumberOffset] = 12;
  bad[protocol::kPayloadOffset] = 0x22;
  device::PutLe16(&bad[protocol::boot_loader::kPageChecksumOffset], 0x23);
  auto ack = device::MakeDataReport();
  device::ExchangeSteps steps;
  EXPECT_EQ(device::Exchange(bad.data(), bad.size(), steps, ack.data(), ack.size()).status, 0);
  // An application command.
  auto query = device::MakeCommandReport(protocol::cmd::kVersionQuery);
  auto query_ack = device::MakeCommandReport();
  EXPECT_EQ(device::Exchange(query.data(), query.size(), steps, query_ack.data(), query_ack.size())
                .status,
            0);

  EXPECT_EQ(firmware::FinishFirmwareWrite(), 0);  // page 12 still missing
  EXPECT_EQ(firmware::WriteFirmwarePage(page.data(), 12), RESULT_OK);
  EXPECT_EQ(firmware::FinishFirmwareWrite(), RESULT_OK);
  std::vector<uint8_t> image = page;
  image.insert(image.end(), page.begin(), page.end());
  EXPECT_EQ(mouse().boot_loader().installed_image(), image);
}

}  // namespace
}  // namespace orvin::test
