// SPDX-License-Identifier: MIT
#include "firmware/update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/arrival_notice.h"
#include "device/link.h"
#include "device/protocol.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "sim/boot_loader_model.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using sim::BootLoaderModel;
using sim::SimMouse;
using sim::Transfer;
using Reports = std::vector<std::pair<int, int>>;  // (code, value)

constexpr int kNewVersion = 110;  // the model's default new version word 0x0110

// What the progress callback saw, with the virtual time of each report.
class ProgressLog {
 public:
  void Add(uint8_t code, int32_t value, uint64_t at_ms) {
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (reports_.size() == hook_at_ || (hook_at_ == kFinalReport && code != FW_PROGRESS))
        hook = std::exchange(hook_, nullptr);
      reports_.emplace_back(code, value);
      times_.push_back(at_ms);
    }
    if (hook) hook();  // on the update thread, as the host's callback would run
  }
  // Runs once, inside the callback of report number index (0: the first;
  // kFinalReport: the report that ends the update).
  static constexpr size_t kFinalReport = SIZE_MAX;
  void OnReport(size_t index, std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_at_ = index;
    hook_ = std::move(hook);
  }
  Reports reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }
  std::vector<uint64_t> times() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return times_;
  }

 private:
  mutable std::mutex mutex_;
  Reports reports_;
  std::vector<uint64_t> times_;
  size_t hook_at_ = 0;
  std::function<void()> hook_;
};

// Atomic: a test points it at its own log while no update runs, and the
// fixture points it back before it waits for an update a failed test left.
std::atomic<ProgressLog*> g_log{nullptr};
SimMouse* g_mouse = nullptr;

void ORVIN_CALL RecordProgress(uint8_t* code, int32_t* value) {
  g_log.load()->Add(*code, *value, g_mouse->clock().NowMs());
}

// Real time an update on the simulated mouse may take: it sleeps only on
// the virtual clock, so even the largest image ends within milliseconds.
constexpr std::chrono::seconds kUpdateBound{10};

std::string Describe(const firmware::UpdateSlotState& slot) {
  std::ostringstream out;
  out << "slot " << (slot.running ? "taken" : "free") << ", thread "
      << (slot.thread_entered ? "in its body" : "not in its body") << ", "
      << (slot.thread_unjoined ? "not joined" : "joined");
  return out.str();
}

// Waits, bounded, for the running update to end and joins its thread. When
// the bound passes: fails with what the update was doing, then stops it, so
// that the simulated mouse outlives the thread and the next test starts
// with the slot free. An update that cannot be stopped either ends the
// program: the thread would go on using a mouse about to be destroyed.
bool AwaitUpdateEnd(const ProgressLog& log) {
  if (firmware::WaitForFirmwareUpdateEnd(kUpdateBound)) return true;
  const Reports reports = log.reports();
  std::ostringstream what;
  what << "the update did not end within " << kUpdateBound.count()
       << " s: " << Describe(firmware::FirmwareUpdateSlotState()) << "; " << reports.size()
       << " reports";
  if (!reports.empty()) {
    what << ", the last (" << reports.back().first << ", " << reports.back().second << ")";
  }
  what << "; virtual time " << g_mouse->clock().NowMs() << " ms";
  ADD_FAILURE() << what.str();
  // Without a mouse every step fails or searches on the virtual clock, so
  // the update ends at once, before the simulated mouse goes away.
  g_mouse->Unplug();
  if (!firmware::WaitForFirmwareUpdateEnd(kUpdateBound)) {
    std::fprintf(stderr, "%s\nthe update thread did not stop either (%s); ending the tests\n",
                 what.str().c_str(), Describe(firmware::FirmwareUpdateSlotState()).c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  return false;
}

std::vector<uint8_t> FirmwareImage(size_t size) {
  std::vector<uint8_t> image(size);
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 1024 + 1);
  return image;
}

// The image as the mouse should have stored it: zero-filled to whole pages.
std::vector<uint8_t> AsPages(std::vector<uint8_t> image) {
  image.resize(firmware::PageCountFor(static_cast<uint32_t>(image.size())) * firmware::kPageSize);
  return image;
}

std::vector<uint32_t> Repeat(uint32_t ms, size_t times) { return std::vector<uint32_t>(times, ms); }

std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
  std::vector<uint32_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Pauses of the switch from application mode to an open boot loader with
// the default appear delay: the restart's 2 ms, three failed opens, the
// settle pause.
const std::vector<uint32_t> kSwitchPauses = {2, 0, 500, 1000, 1000};
// From the finish to the version: the finish's 10 ms, 21 polls until the
// mouse is back (2 s return delay), the version query's 50 ms.
const std::vector<uint32_t> kFinishPauses = Join({{10}, Repeat(100, 21), {50}});

class FirmwareUpdateTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    g_log = &log_;
    g_mouse = &mouse();
    ASSERT_EQ(Firmware_update_progress(RecordProgress), RESULT_OK);
  }
  void TearDown() override {
    g_log = &log_;
    EXPECT_TRUE(AwaitUpdateEnd(log_));
    SimTest::TearDown();
  }

  // Starts an update of image and waits for it to end.
  Reports Update(const std::vector<uint8_t>& image) {
    EXPECT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
    EXPECT_TRUE(AwaitUpdateEnd(log_));
    Reports reports = log_.reports();
    // Callers look at the last report; an update that never reported is a
    // failure, not an empty list to read past.
    if (reports.empty()) {
      ADD_FAILURE() << "the update reported nothing";
      reports.emplace_back(0, 0);
    }
    return reports;
  }

  BootLoaderModel& boot_loader() { return mouse().boot_loader(); }

  ProgressLog log_;
};

TEST_F(FirmwareUpdateTest, FromApplicationModeEveryStepReportsAndTheNewVersionComesLast) {
  const std::vector<uint8_t> image = FirmwareImage(2048);
  EXPECT_EQ(
      Update(image),
      (Reports{{1, 1}, {1, 1}, {1, 3}, {1, 4}, {1, 4}, {1, 54}, {1, 100}, {96, kNewVersion}}));
  EXPECT_EQ(sleeps(), Join({kSwitchPauses, {500, 20, 70, 20, 70, 200}, kFinishPauses}));
  EXPECT_EQ(boot_loader().installed_image(), image);
  EXPECT_EQ(mouse().mode(), SimMouse::Mode::kApplication);
  EXPECT_TRUE(device::LinkIsOpen());
}

TEST_F(FirmwareUpdateTest, InBootLoaderModeTheSwitchIsSkipped) {
  mouse().Plug(SimMouse::Mode::kBootLoader);
  mouse().ClearLog();
  const std::vector<uint8_t> image = FirmwareImage(1024);
  EXPECT_EQ(Update(image), (Reports{{1, 1}, {1, 4}, {1, 4}, {1, 100}, {96, kNewVersion}}));
  EXPECT_EQ(sleeps(), Join({{500, 20, 70, 200}, kFinishPauses}));
  EXPECT_EQ(boot_loader().installed_image(), image);
}

TEST_F(FirmwareUpdateTest, WithTheMouseAbsentTheSearchGivesUpAfter48Seconds) {
  mouse().Unplug();
  mouse().ClearLog();
  EXPECT_EQ(Update(FirmwareImage(10)), (Reports{{1, 1}, {86, 2}}));
  EXPECT_EQ(sleeps(), Join({Repeat(500, 3), Repeat(1500, 31)}));
  const auto times = log_.times();
  EXPECT_EQ(times[1] - times[0], 48000u);
}

TEST_F(FirmwareUpdateTest, TheSearchAlternatesBetweenTheModes) {
  struct Case {
    SimMouse::Mode mode;
    uint32_t plugged_at_ms;
    uint8_t expect_mode;
    std::vector<uint32_t> expect_sleeps;
  };
  const Case cases[] = {
      // The boot loader is probed alone first, then on the even tries.
      {SimMouse::Mode::kBootLoader, 1200, MODE_BOOT_LOADER, {500, 500, 500}},
      {SimMouse::Mode::kBootLoader, 1600, MODE_BOOT_LOADER, {500, 500, 500, 1500, 1500}},
      // Application mode is probed on the odd tries, from the second on.
      {SimMouse::Mode::kApplication, 1600, MODE_APPLICATION, {500, 500, 500, 1500}},
      {SimMouse::Mode::kApplication, 3100, MODE_APPLICATION, {500, 500, 500, 1500, 1500, 1500}},
  };
  for (const Case& c : cases) {
    mouse().Unplug();
    mouse().ClearLog();
    const SimMouse::Mode mode = c.mode;
    mouse().clock().Schedule(c.plugged_at_ms, [this, mode] { mouse().Plug(mode); });
    EXPECT_EQ(firmware::DetectDeviceMode(), c.expect_mode);
    EXPECT_EQ(sleeps(), c.expect_sleeps);
    EXPECT_TRUE(device::LinkIsOpen());
  }
}

TEST_F(FirmwareUpdateTest, PageReportsRiseWithThePageAndPassOneHundredForLargeImages) {
  struct Case {
    size_t pages;
    std::vector<int> first_values;  // after the begin's (1, 4)
    int last_page_value;
  };
  const Case cases[] = {
      {0, {}, 0}, {1, {4}, 4}, {2, {4, 54}, 54}, {50, {4, 6, 8}, 102}, {100, {4, 5, 6}, 103},
  };
  mouse().Plug(SimMouse::Mode::kBootLoader);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    ProgressLog log;
    g_log = &log;
    mouse().ClearLog();
    const std::vector<uint8_t> image = FirmwareImage(c.pages * firmware::kPageSize);
    ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
    ASSERT_TRUE(AwaitUpdateEnd(log));
    const Reports reports = log.reports();
    ASSERT_EQ(reports.size(), c.pages + 4);
    EXPECT_EQ(reports[1], std::make_pair(1, 4));
    for (size_t k = 0; k < c.first_values.size(); ++k) {
      EXPECT_EQ(reports[2 + k], std::make_pair(1, c.first_values[k]));
    }
    if (c.pages > 0) {
      EXPECT_EQ(reports[1 + c.pages], std::make_pair(1, c.last_page_value));
    }
    EXPECT_EQ(reports[c.pages + 2], std::make_pair(1, 100));
    EXPECT_EQ(reports.back(), std::make_pair(96, kNewVersion));
    // The begin frame announces the count; pages go out as 12, 13, ...
    EXPECT_EQ(boot_loader().installed_image(), image);
    const auto frames = sets();
    EXPECT_EQ(frames[0][16], c.pages);
    if (c.pages == 100) {
      EXPECT_EQ(frames[1][2], 12);
      EXPECT_EQ(frames[100][2], 111);
    }
    // Back in boot-loader mode for the next case.
    mouse().Plug(SimMouse::Mode::kBootLoader);
  }
  g_log = &log_;
}

TEST_F(FirmwareUpdateTest, AHundredPageUpdateOpensTheMouseOncePerMode) {
  platform().ClearOpened();
  const std::vector<uint8_t> image = FirmwareImage(100 * firmware::kPageSize);
  const Reports reports = Update(image);
  ASSERT_EQ(reports.size(), 100u + 6u);
  EXPECT_EQ(reports.back(), std::make_pair(96, kNewVersion));
  // Application mode, the boot loader, application mode again: each its
  // configuration interface, opened once. The searches that found no mouse
  // (the boot loader still starting, the restart) open nothing.
  std::vector<std::pair<uint16_t, uint16_t>> opened;
  for (const auto& info : platform().Opened()) opened.emplace_back(info.product_id, info.usage);
  EXPECT_EQ(opened, (std::vector<std::pair<uint16_t, uint16_t>>{
                        {protocol::kProductApplication, protocol::kConfigUsage},
                        {protocol::kProductBootLoader, protocol::kConfigUsage},
                        {protocol::kProductApplication, protocol::kConfigUsage}}));
  EXPECT_EQ(boot_loader().installed_image(), image);
}

TEST_F(FirmwareUpdateTest, AShortLastPageIsFilledWithZeros) {
  const std::vector<uint8_t> image = FirmwareImage(1280);
  EXPECT_EQ(Update(image).back(), std::make_pair(96, kNewVersion));
  const std::vector<uint8_t> installed = boot_loader().installed_image();
  ASSERT_EQ(installed.size(), 2048u);
  EXPECT_TRUE(std::equal(image.begin() + 1024, image.end(), installed.begin() + 1024));
  EXPECT_TRUE(
      std::all_of(installed.begin() + 1280, installed.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(installed, AsPages(image));
}

TEST_F(FirmwareUpdateTest, EachFailureEndsWithItsCodeAfterItsRetryWindow) {
  struct Case {
    const char* name;
    SimMouse::Mode start;
    size_t pages;
    std::function<void(BootLoaderModel&)> fault;
    Reports expect_reports;
    std::vector<uint32_t> expect_sleeps;
  };
  const Case cases[] = {
      {"restart refused",
       SimMouse::Mode::kApplication,
       1,
       [](BootLoaderModel& m) { m.RefuseEnter(3); },
       {{1, 1}, {81, 1}},
       {2, 500, 2, 1000, 2, 1500}},
      {"boot loader never appears",
       SimMouse::Mode::kApplication,
       1,
       [](BootLoaderModel& m) { m.NeverAppear(); },
       {{1, 1}, {1, 1}, {82, 1}},
       {2, 0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500}},
      {"begin refused",
       SimMouse::Mode::kBootLoader,
       1,
       [](BootLoaderModel& m) { m.RefuseBegin(10); },
       {{1, 1}, {83, 4}},
       {500, 300,  500, 600,  500, 900,  500, 1200, 500, 1500,
        500, 1800, 500, 2100, 500, 2400, 500, 2700, 500, 3000}},
      {"first page refused",
       SimMouse::Mode::kBootLoader,
       1,
       [](BootLoaderModel& m) { m.RefusePage(0, 3); },
       {{1, 1}, {1, 4}, {84, 4}},
       {500, 20, 100, 20, 100, 20, 100}},
      {"third page refused",
       SimMouse::Mode::kBootLoader,
       3,
       [](BootLoaderModel& m) { m.RefusePage(2, 3); },
       {{1, 1}, {1, 4}, {1, 4}, {1, 37}, {84, 37}},
       {500, 20, 70, 20, 70, 20, 100, 20, 100, 20, 100}},
      {"finish refused",
       SimMouse::Mode::kBootLoader,
       2,
       [](BootLoaderModel& m) { m.RefuseFinish(); },
       {{1, 1}, {1, 4}, {1, 4}, {1, 54}, {85, 54}},
       {500, 20, 70, 20, 70, 200, 10}},
      {"never returns",
       SimMouse::Mode::kBootLoader,
       0,
       [](BootLoaderModel& m) { m.NeverReturn(); },
       {{1, 1}, {1, 4}, {1, 100}, {87, 100}},
       Join({{500, 200, 10}, Repeat(100, 600)})},
      // Retries that succeed before their window closes.
      {"restart accepted on the third try",
       SimMouse::Mode::kApplication,
       0,
       [](BootLoaderModel& m) { m.RefuseEnter(2); },
       {{1, 1}, {1, 1}, {1, 3}, {1, 4}, {1, 100}, {96, kNewVersion}},
       Join({{2, 500, 2, 1000}, kSwitchPauses, {500, 200}, kFinishPauses})},
      {"begin accepted on the tenth try",
       SimMouse::Mode::kBootLoader,
       0,
       [](BootLoaderModel& m) { m.RefuseBegin(9); },
       {{1, 1}, {1, 4}, {1, 100}, {96, kNewVersion}},
       Join({{500, 300,  500, 600,  500, 900,  500, 1200, 500, 1500,
              500, 1800, 500, 2100, 500, 2400, 500, 2700, 500, 200},
             kFinishPauses})},
      {"page accepted on the third try",
       SimMouse::Mode::kBootLoader,
       1,
       [](BootLoaderModel& m) { m.RefusePage(0, 2); },
       {{1, 1}, {1, 4}, {1, 4}, {1, 100}, {96, kNewVersion}},
       Join({{500, 20, 100, 20, 100, 20, 70, 200}, kFinishPauses})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressLog log;
    g_log = &log;
    mouse().Plug(c.start);
    boot_loader().Reset();
    c.fault(boot_loader());
    Close_device();
    mouse().ClearLog();
    const std::vector<uint8_t> image = FirmwareImage(c.pages * firmware::kPageSize);
    ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
    ASSERT_TRUE(AwaitUpdateEnd(log));
    EXPECT_EQ(log.reports(), c.expect_reports);
    EXPECT_EQ(sleeps(), c.expect_sleeps);
  }
  g_log = &log_;
}

// The faults a user calls up on the simulated mouse end an update with
// the code of the failure they stand for.
TEST_F(FirmwareUpdateTest, CalledUpFaultsEndTheUpdateWithTheirCodes) {
  struct Case {
    const char* name;
    SimMouse::Mode start;
    std::function<void(SimMouse&)> fault;
    int last_code;
  };
  const Case cases[] = {
      {"restart refused 3 times", SimMouse::Mode::kApplication,
       [](SimMouse& m) { m.RefuseNextCommands(3); }, 81},
      {"begin refused 10 times", SimMouse::Mode::kBootLoader,
       [](SimMouse& m) { m.RefuseNextCommands(10); }, 83},
      {"boot loader not answering", SimMouse::Mode::kBootLoader,
       [](SimMouse& m) { m.SetUnresponsive(true); }, 83},
      {"every transfer failing finally", SimMouse::Mode::kBootLoader,
       [](SimMouse& m) { m.FailNextSets(1000, device::hid_error::kGenFailure); }, 83},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressLog log;
    g_log = &log;
    mouse().Plug(c.start);
    boot_loader().Reset();
    c.fault(mouse());
    Close_device();
    const std::vector<uint8_t> image = FirmwareImage(firmware::kPageSize);
    ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
    ASSERT_TRUE(AwaitUpdateEnd(log));
    ASSERT_FALSE(log.reports().empty());
    EXPECT_EQ(log.reports().back().first, c.last_code);
    mouse().RestoreFaults(SimMouse::Faults{});
  }
  g_log = &log_;
}

TEST_F(FirmwareUpdateTest, AThreadWithoutImageReportsNoImage) {
  EXPECT_EQ(firmware::FirmwareUpdateThread(nullptr), 0);
  EXPECT_EQ(log_.reports(), (Reports{{80, 0}}));
  EXPECT_TRUE(mouse().Transfers().empty());
}

// The simulated platform, except that the system has no memory for an
// update's image, no thread for it, or refuses to keep the library loaded,
// as a case asks.
enum class StartFault { kNone, kAllocation, kThread, kPin };
class FaultyStartPlatform : public device::Platform {
 public:
  FaultyStartPlatform(device::Platform& inner, StartFault fault) : inner_(inner), fault_(fault) {}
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
  void SleepMs(uint32_t ms) override { inner_.SleepMs(ms); }
  void SleepUnless(uint32_t ms, device::StopSignal& stop) override { inner_.SleepUnless(ms, stop); }
  std::unique_ptr<uint8_t[]> AllocateBuffer(size_t size) override {
    return fault_ == StartFault::kAllocation ? nullptr : inner_.AllocateBuffer(size);
  }
  bool StartThread(std::thread* thread, std::function<void()> body) override {
    ++threads_asked_;
    return fault_ != StartFault::kThread && inner_.StartThread(thread, std::move(body));
  }
  bool KeepLibraryLoaded() override { return fault_ != StartFault::kPin; }
  int threads_asked() const { return threads_asked_; }

 private:
  device::Platform& inner_;
  StartFault fault_;
  int threads_asked_ = 0;
};

TEST_F(FirmwareUpdateTest, RefusedStartsCopyNothingAndStartNoThread) {
  std::vector<uint8_t> too_big(firmware::kMaxImageBytes + 1, 0x55);
  struct Case {
    const char* name;
    uint32_t size;
    const uint8_t* data;
    StartFault fault;
    uint8_t expect;
  };
  const Case cases[] = {
      {"101 pages", static_cast<uint32_t>(too_big.size()), too_big.data(), StartFault::kNone,
       RESULT_INVALID_ARGUMENT},
      {"null data", 1, nullptr, StartFault::kNone, RESULT_INVALID_ARGUMENT},
      {"no memory for the image", 1024, too_big.data(), StartFault::kAllocation, RESULT_FAILED},
      {"no thread", 1024, too_big.data(), StartFault::kThread, RESULT_FAILED},
      {"the library cannot be kept loaded", 1024, too_big.data(), StartFault::kPin, RESULT_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultyStartPlatform faulty(platform(), c.fault);
    device::SetPlatform(&faulty);
    EXPECT_EQ(Update_firmware(c.size, c.data), c.expect);
    EXPECT_FALSE(firmware::FirmwareUpdateRunning());
    // No thread runs: only the case without a thread asked for one.
    EXPECT_EQ(faulty.threads_asked(), c.fault == StartFault::kThread ? 1 : 0);
    device::SetPlatform(&platform());
  }
  EXPECT_TRUE(log_.reports().empty());
  EXPECT_TRUE(mouse().Transfers().empty());
  // The largest image still fits.
  const std::vector<uint8_t> largest = FirmwareImage(firmware::kMaxImageBytes);
  mouse().Plug(SimMouse::Mode::kBootLoader);
  EXPECT_EQ(Update(largest).back(), std::make_pair(96, kNewVersion));
}

TEST_F(FirmwareUpdateTest, ASecondUpdateIsRefusedWhileOneRuns) {
  uint8_t second = 0;
  const std::vector<uint8_t> image = FirmwareImage(3000);
  log_.OnReport(
      0, [&] { second = Update_firmware(static_cast<uint32_t>(image.size()), image.data()); });
  EXPECT_EQ(Update(image).back(), std::make_pair(96, kNewVersion));
  EXPECT_EQ(second, RESULT_FAILED);
  EXPECT_EQ(boot_loader().finished_updates(), 1);
  // Once the first has ended, the next one may start.
  ProgressLog log;
  g_log = &log;
  const uint8_t next = Update_firmware(static_cast<uint32_t>(image.size()), image.data());
  const bool ended = next == RESULT_OK && AwaitUpdateEnd(log);
  const Reports reports = log.reports();
  g_log = &log_;
  ASSERT_EQ(next, RESULT_OK);
  ASSERT_TRUE(ended);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(96, kNewVersion));
}

// A host that has seen the final report may start the next update at once
// from its own thread, while that report's callback is still returning;
// from inside the callback (the update's own thread) the start is refused,
// without waiting for itself.
TEST_F(FirmwareUpdateTest, TheNextUpdateMayStartAsSoonAsTheLastHasReportedItsEnd) {
  const std::vector<uint8_t> image = FirmwareImage(3000);
  const auto size = static_cast<uint32_t>(image.size());
  std::promise<void> final_report;
  uint8_t from_callback = 0;
  std::chrono::steady_clock::duration refused_in{};
  log_.OnReport(ProgressLog::kFinalReport, [&] {
    const auto before = std::chrono::steady_clock::now();
    from_callback = Update_firmware(size, image.data());
    refused_in = std::chrono::steady_clock::now() - before;
    final_report.set_value();
    // The host's callback is still running when the next update starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  ASSERT_EQ(Update_firmware(size, image.data()), RESULT_OK);
  ASSERT_EQ(final_report.get_future().wait_for(kUpdateBound), std::future_status::ready);
  ProgressLog log;
  g_log = &log;
  const uint8_t next = Update_firmware(size, image.data());
  const bool ended = next == RESULT_OK && AwaitUpdateEnd(log);
  const Reports reports = log.reports();
  g_log = &log_;
  EXPECT_EQ(from_callback, RESULT_FAILED);
  EXPECT_LT(refused_in, std::chrono::seconds(1));
  ASSERT_EQ(next, RESULT_OK);
  ASSERT_TRUE(ended);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(96, kNewVersion));
  EXPECT_EQ(log_.reports().back(), std::make_pair(96, kNewVersion));
  EXPECT_EQ(boot_loader().finished_updates(), 2);
}

// The slot is given back on every way out: without a callback to report
// to, and when the link is closed under a running update.
TEST_F(FirmwareUpdateTest, TheSlotIsFreeAfterAnUpdateWithoutCallback) {
  core::ClearCallbacksForTests();
  const std::vector<uint8_t> image = FirmwareImage(2048);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
    ASSERT_TRUE(AwaitUpdateEnd(log_));
    EXPECT_FALSE(firmware::FirmwareUpdateRunning());
    const firmware::UpdateSlotState slot = firmware::FirmwareUpdateSlotState();
    EXPECT_FALSE(slot.running || slot.thread_entered || slot.thread_unjoined) << Describe(slot);
  }
  // A host that only watches the slot leaves the ended thread to the
  // Close_device it calls before it leaves.
  ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  for (int i = 0; i < 10000 && firmware::FirmwareUpdateRunning(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(firmware::FirmwareUpdateRunning()) << Describe(firmware::FirmwareUpdateSlotState());
  Close_device();
  EXPECT_FALSE(firmware::FirmwareUpdateSlotState().thread_unjoined);
  EXPECT_EQ(boot_loader().finished_updates(), 3);
  EXPECT_EQ(boot_loader().installed_image(), image);
  EXPECT_TRUE(log_.reports().empty());
}

TEST_F(FirmwareUpdateTest, ACloseDuringTheWriteEndsTheUpdateWithThePageError) {
  mouse().Plug(SimMouse::Mode::kBootLoader);
  mouse().ClearLog();
  // Inside the report of the accepted begin, as a host thread could.
  log_.OnReport(1, [] { Close_device(); });
  EXPECT_EQ(Update(FirmwareImage(2048)), (Reports{{1, 1}, {1, 4}, {84, 4}}));
  EXPECT_EQ(boot_loader().finished_updates(), 0);
  EXPECT_FALSE(firmware::FirmwareUpdateRunning());
  // The next update finds the boot loader again and completes.
  ProgressLog log;
  g_log = &log;
  const std::vector<uint8_t> image = FirmwareImage(1024);
  ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  ASSERT_TRUE(AwaitUpdateEnd(log));
  const Reports reports = log.reports();
  g_log = &log_;
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(96, kNewVersion));
  EXPECT_EQ(boot_loader().installed_image(), image);
}

TEST_F(FirmwareUpdateTest, ANullCallbackKeepsTheEarlierOne) {
  EXPECT_EQ(Firmware_update_progress(nullptr), RESULT_FAILED);
  mouse().Unplug();
  firmware::FirmwareUpdateThread(nullptr);
  EXPECT_EQ(log_.reports(), (Reports{{80, 0}}));
}

std::mutex g_changes_mutex;
std::vector<int> g_changes;

void ORVIN_CALL RecordDeviceChange(uint8_t* code) {
  std::lock_guard<std::mutex> lock(g_changes_mutex);
  g_changes.push_back(*code);
}

TEST_F(FirmwareUpdateTest, TheListenerSeesTheMouseLeaveAndReturnInEachMode) {
  {
    std::lock_guard<std::mutex> lock(g_changes_mutex);
    g_changes.clear();
  }
  ASSERT_EQ(Device_change_message(RecordDeviceChange), RESULT_OK);
  ASSERT_EQ(Start_device_listener(), RESULT_OK);
  const std::vector<uint8_t> image = FirmwareImage(4096);
  // Each removal closes the link under the update; the update reopens it
  // in the new mode and carries on.
  EXPECT_EQ(Update(image).back(), std::make_pair(96, kNewVersion));
  EXPECT_EQ(boot_loader().installed_image(), image);
  std::lock_guard<std::mutex> lock(g_changes_mutex);
  EXPECT_EQ(g_changes, (std::vector<int>{DEVICE_REMOVED, DEVICE_ARRIVED_BOOT_LOADER, DEVICE_REMOVED,
                                         DEVICE_ARRIVED}));
}

// On the system's own clock a pause for the mouse's arrival ends as soon
// as the listener notes it, and at once when it already has.
TEST(ArrivalNoticeTest, APauseForTheArrivalEndsWhenTheListenerNotesIt) {
  device::SetPlatform(nullptr);
  core::ArrivalNotice& notice = core::Arrivals();
  const uint64_t seen = notice.Count(DEVICE_ARRIVED);
  std::thread listener([&notice] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    notice.Note(DEVICE_ARRIVED_BOOT_LOADER);  // another mode's arrival ends nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    notice.Note(DEVICE_ARRIVED);
  });
  auto start = std::chrono::steady_clock::now();
  notice.SleepUntilPast(60000, DEVICE_ARRIVED, seen);
  const auto waited = std::chrono::steady_clock::now() - start;
  listener.join();
  EXPECT_GT(notice.Count(DEVICE_ARRIVED), seen);
  EXPECT_GE(waited, std::chrono::milliseconds(30));
  EXPECT_LT(waited, std::chrono::seconds(10));
  start = std::chrono::steady_clock::now();
  notice.SleepUntilPast(60000, DEVICE_ARRIVED, seen);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The simulated platform whose listener never hears an arrival (removals
// still come): a notice the system lost.
class LosingArrivalsPlatform : public sim::SimPlatform {
 public:
  using SimPlatform::SimPlatform;
  bool StartDeviceNotifications(device::DeviceChangeSink sink) override {
    return SimPlatform::StartDeviceNotifications([sink](const device::DeviceChangeEvent& e) {
      if (e.kind != device::DeviceChangeEvent::Kind::kArrival) sink(e);
    });
  }
};

// The waits for the boot loader and for the restarted mouse search the
// device list at every try without a listener. With one they search once
// it has reported the arrival, and with a lost notice only at their last
// try; the pauses, frames and reports stay the same.
TEST_F(FirmwareUpdateTest, WithTheListenerRunningTheWaitsSearchOnlyAtTheArrival) {
  enum class Listener { kNone, kRunning, kLosingArrivals };
  struct Case {
    const char* name;
    Listener listener;
    int searches;  // device listings of the whole update
    uint64_t done_at_ms;
  };
  // Without a listener: the mode search, 4 tries for the boot loader, 22
  // for the return. With one: one search each, at the same moments. A lost
  // notice: each wait's last try, 18 s and 60 s after it began, instead
  // of 1.5 s and 2.1 s.
  constexpr uint64_t kDoneAtMs = 2502 + 880 + 2160;  // the sum of the pauses
  const Case cases[] = {
      {"no listener", Listener::kNone, 1 + 4 + 22, kDoneAtMs},
      {"listener", Listener::kRunning, 1 + 1 + 1, kDoneAtMs},
      {"arrivals lost", Listener::kLosingArrivals, 1 + 1 + 1,
       kDoneAtMs + (18000 - 1500) + (60000 - 2100)},
  };
  const std::vector<uint8_t> image = FirmwareImage(2048);
  LosingArrivalsPlatform losing(mouse());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressLog log;
    g_log = &log;
    mouse().SetDeviceChangeSink(nullptr);  // the last case's listener goes with its sink
    device::SetPlatform(c.listener == Listener::kLosingArrivals
                            ? static_cast<device::Platform*>(&losing)
                            : &platform());
    if (c.listener != Listener::kNone) {
      ASSERT_EQ(Start_device_listener(), RESULT_OK);
    }
    mouse().Plug(SimMouse::Mode::kApplication);
    Close_device();
    mouse().ClearLog();
    const uint64_t start = mouse().clock().NowMs();
    ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
    ASSERT_TRUE(AwaitUpdateEnd(log));
    EXPECT_EQ(
        log.reports(),
        (Reports{{1, 1}, {1, 1}, {1, 3}, {1, 4}, {1, 4}, {1, 54}, {1, 100}, {96, kNewVersion}}));
    EXPECT_EQ(boot_loader().installed_image(), image);
    EXPECT_EQ(mouse().ListCount(), c.searches);
    EXPECT_EQ(log.times().back() - start, c.done_at_ms);
    if (c.listener != Listener::kLosingArrivals) {
      EXPECT_EQ(sleeps(), Join({kSwitchPauses, {500, 20, 70, 20, 70, 200}, kFinishPauses}));
    }
  }
  mouse().SetDeviceChangeSink(nullptr);
  device::SetPlatform(&platform());
  g_log = &log_;
}

TEST_F(FirmwareUpdateTest, AVersionQueryCutOffUnderTheReturnedMouseIsAskedAgain) {
  // With a listener running, the boot loader's removal can close the link
  // just as the update reads the new version; the read then fails as on a
  // device that is gone. The update asks again instead of ending silently.
  size_t next = 0;
  std::function<void()> arm = [&] {
    if (log_.reports().back() == std::make_pair(int{FW_PROGRESS}, 100)) {
      mouse().FailNextGets(1, device::hid_error::kDeviceNotConnected);
    } else {
      log_.OnReport(++next, arm);
    }
  };
  log_.OnReport(0, arm);
  EXPECT_EQ(Update(FirmwareImage(1024)).back(), std::make_pair(96, kNewVersion));
}

// A host thread issues commands all through an update. They may fail, but
// the update's exchanges stay whole and the image arrives intact.
TEST_F(FirmwareUpdateTest, HostCommandsDuringAnUpdateNeverSplitItsExchanges) {
  const std::vector<uint8_t> image = FirmwareImage(20 * 1024);
  std::atomic<bool> stop{false};
  std::vector<int> results;
  std::thread host([&] {
    while (!stop.load()) {
      uint16_t version = 0;
      results.push_back(Get_fw_version(&version));
      std::this_thread::yield();
    }
  });
  const Reports reports = Update(image);
  stop.store(true);
  host.join();

  EXPECT_EQ(reports.back(), std::make_pair(96, kNewVersion));
  EXPECT_EQ(boot_loader().installed_image(), image);
  for (int r : results) EXPECT_TRUE(r == RESULT_OK || r == RESULT_FAILED) << r;
  // Every boot-loader frame that went out is followed by its own
  // acknowledgement read, never by another thread's transfer.
  const std::vector<Transfer> log = mouse().Transfers();
  for (size_t i = 0; i < log.size(); ++i) {
    const Transfer& t = log[i];
    const bool boot_loader_frame = t.kind == Transfer::Kind::kSet && t.ok &&
                                   ((t.bytes[0] == protocol::kDataReportId &&
                                     (t.bytes[1] == protocol::cmd::kFirmwareBegin ||
                                      t.bytes[1] == protocol::cmd::kFirmwarePage ||
                                      t.bytes[1] == protocol::cmd::kFirmwareFinish)) ||
                                    (t.bytes[0] == protocol::kCommandReportId &&
                                     t.bytes[1] == protocol::cmd::kEnterBootLoader));
    if (!boot_loader_frame) continue;
    ASSERT_LT(i + 1, log.size());
    EXPECT_EQ(log[i + 1].kind, Transfer::Kind::kGet) << "transfer " << i;
  }
}

}  // namespace
}  // namespace orvin::test

namespace orvin::test {
namespace {

// A host's log hook that hands the update thread's closing line to the
// thread in Close_device, and so waits for Close_device to return first
// (up to 10 s here, where a host's would wait for ever).
std::mutex g_update_hook_mutex;
std::condition_variable g_update_hook_cv;
bool g_update_closer_returned = false;
void ORVIN_CALL WaitForTheUpdateCloser(int32_t, const char* line) {
  if (std::string(line).find("firmware update thread ends") == std::string::npos) return;
  std::unique_lock<std::mutex> lock(g_update_hook_mutex);
  g_update_hook_cv.wait_for(lock, std::chrono::seconds(10),
                            [] { return g_update_closer_returned; });
}

TEST_F(FirmwareUpdateTest, CloseDeviceWaitsBoundedForTheThreadsClosingLogLine) {
  g_update_closer_returned = false;
  ASSERT_EQ(Set_log_callback(&WaitForTheUpdateCloser, ORVIN_LOG_INFO), RESULT_OK);
  mouse().Plug(SimMouse::Mode::kBootLoader);
  const std::vector<uint8_t> image = FirmwareImage(1024);
  ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const Reports reports = log_.reports();
    if (!reports.empty() && reports.back().first != FW_PROGRESS) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no final report";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Close_device(), RESULT_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  {
    std::lock_guard<std::mutex> lock(g_update_hook_mutex);
    g_update_closer_returned = true;
  }
  g_update_hook_cv.notify_all();
  EXPECT_TRUE(AwaitUpdateEnd(log_));
  EXPECT_EQ(Set_log_callback(nullptr, ORVIN_LOG_OFF), RESULT_OK);
}

}  // namespace
}  // namespace orvin::test
