// SPDX-License-Identifier: MIT
// The library against the real kernel stack: liborvin_dll.so as a host
// loads it, hidapi's hidraw backend, the kernel's hid-generic, hidraw and
// uhid drivers, libudev and (where a test says so) systemd-udevd, with the
// virtual mouse on uhid. Runs as root inside the test VM (run.sh).
//
// The tests named Listener* start the device listener, which lives as
// long as the process; run.sh runs them in a process of their own, after
// the rest, so that a removal the listener handles never hides what the
// other suites check on a link left to itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvin_diag.h"
#include "orvin_dll.h"
#include "tests/e2e/virtual_mouse.h"

namespace orvin::e2e {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// What the library's callbacks reported, in order, from any thread.
template <typename T>
class Reports {
 public:
  void Add(T v) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(v);
    cv_.notify_all();
  }
  // Waits until pred holds for the reports so far; false after timeout_ms.
  template <typename Pred>
  bool WaitFor(Pred pred, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return pred(items_); });
  }
  std::vector<T> Items() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<T> items_;
};

Reports<uint8_t> g_changes;
Reports<std::pair<uint8_t, uint8_t>> g_events;
Reports<std::pair<uint8_t, int32_t>> g_progress;

void ORVIN_CALL OnChange(uint8_t* code) { g_changes.Add(*code); }
void ORVIN_CALL OnEvent(uint8_t* code, uint8_t* value) { g_events.Add({*code, *value}); }
void ORVIN_CALL OnProgress(uint8_t* code, int32_t* value) { g_progress.Add({*code, *value}); }

bool StartsWith(const Bytes& frame, const Bytes& head) {
  return frame.size() >= head.size() && std::equal(head.begin(), head.end(), frame.begin());
}

std::string Hex(const Bytes& b, size_t n = 16) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < b.size() && i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", b[i]);
    s += buf;
  }
  return s + "(" + std::to_string(b.size()) + " bytes)";
}

bool LastIsFinal(const std::vector<std::pair<uint8_t, int32_t>>& p) {
  return !p.empty() && p.back().first != FW_PROGRESS;
}

class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Close_device();
    g_changes.Clear();
    g_events.Clear();
    g_progress.Clear();
  }
  void TearDown() override { Close_device(); }
};

// ---- the search --------------------------------------------------------------

TEST_F(E2eTest, SearchPicksTheConfigurationNodeInEveryLayout) {
  struct Case {
    const char* what;
    Layout layout;
    int config_node;  // where the configuration collection lives
  };
  for (const Case& c :
       {Case{"one node", Layout::kSingleNode, 0}, Case{"split", Layout::kSplit, 2}}) {
    SCOPED_TRACE(c.what);
    VirtualMouse mouse(c.layout);
    ASSERT_TRUE(mouse.Plug());
    ASSERT_EQ(Open_q7_device(), 1);
    EXPECT_EQ(Get_last_search_reason(), ORVIN_SEARCH_FOUND);
    mouse.ClearWire();
    EXPECT_EQ(Set_led_on(), RESULT_OK);
    const std::vector<WireEntry> wire = mouse.Wire();
    ASSERT_EQ(wire.size(), 2u);  // the command and its acknowledgement
    for (const WireEntry& e : wire) {
      EXPECT_EQ(e.node, c.config_node);
      EXPECT_EQ(e.report_id, 0xA1);
    }
    // The event collection is found as well, on its own node when split.
    EXPECT_EQ(Open_q7Compliant_device(), 1);
    Close_device();
  }
  // The boot loader is found only under its own product ID.
  VirtualMouse boot_loader;
  ASSERT_TRUE(boot_loader.Plug(Mode::kBootLoader));
  EXPECT_EQ(Open_q7_device(), 0);
  EXPECT_EQ(Get_last_search_reason(), ORVIN_SEARCH_NO_DEVICE);
  EXPECT_EQ(Open_q7bl_device(), 1);
}

// ---- the wire ----------------------------------------------------------------

TEST_F(E2eTest, EachCommandFamilyReachesTheMouseAsWholeFrames) {
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  LightingSettings lighting{};
  lighting.effect = 1;
  lighting.colors[0] = 0xFF;
  lighting.effectOption = 3;
  DpiStages stages{};
  stages.stageCount = 6;
  stages.activeStage = 2;
  for (auto& s : stages.stage) s = DpiStage{800, 800, 0, 0xFF, 0, 0};
  ButtonSetting key{};
  key.buttonNumber = 4;
  key.actionType = 10;
  uint8_t u8 = 0;
  uint16_t u16 = 0;

  struct Case {
    const char* what;
    std::function<uint8_t()> call;
    size_t length;          // of the frame written
    Bytes head;             // its first bytes, report ID included
    bool rest_zero = true;  // every byte after the head is 0
  };
  const Case cases[] = {
      {"report rate", [] { return Set_polling_rate(2, 500); }, 64, {0xA1, 0x0D, 0x01, 0, 0, 2, 2}},
      {"response time",
       [] { return Set_button_response_time(1, 4); },
       64,
       {0xA1, 0x0D, 0x02, 0, 0, 1, 4}},
      {"angle snapping",
       [] { return Set_angle_snapping(3, 1); },
       64,
       {0xA1, 0x0D, 0x03, 0, 0, 3, 1}},
      {"lift-off", [] { return Set_lod(1, 1); }, 64, {0xA1, 0x0D, 0x04, 0, 0, 1, 1}},
      {"LED off", [] { return Set_led_off(); }, 64, {0xA1, 0x2C, 0x0B}},
      {"version", [&] { return Get_fw_version(&u16); }, 64, {0xA1, 0x02, 0}},
      {"choose profile", [] { return Set_current_profile_id(2); }, 64, {0xA1, 0x0B, 0x04, 0, 0, 2}},
      {"active profile", [&] { return Get_current_profile_id(&u8); }, 64, {0xA1, 0x0B, 0x03}},
      {"copy profile", [] { return Copy_profile_data(1, 3); }, 64, {0xA1, 0x0B, 0x0A, 0, 0, 1, 3}},
      {"sync profile", [] { return Sync_profile(5); }, 64, {0xA1, 0x0B, 0x02, 0, 0, 5}},
      {"performance",
       [&] { return Set_performance_settings(1, 500, 10, 0, stages); },
       1041,
       {0xA0, 0x0D, 0x1F, 0, 0, 1},
       false},
      {"lighting saved",
       [&] { return Update_lighting_settings(2, &lighting); },
       64,
       {0xA1, 0x0C},
       false},
      {"lighting shown",
       [&] { return Update_lighting_settings_dont_save(2, lighting); },
       64,
       {0xA1, 0x3C},
       false},
      {"one button",
       [&] { return Set_button_settings(1, &key); },
       64,
       {0xA1, 0x0A, 0, 0, 0, 1, 4},
       false},
      {"factory reset", [] { return Reset_factory_default(); }, 64, {0xA1, 0x0E, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mouse.ClearWire();
    EXPECT_EQ(c.call(), RESULT_OK);
    const std::vector<Bytes> sets = mouse.Sets();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets[0].size(), c.length) << Hex(sets[0]);
    EXPECT_TRUE(StartsWith(sets[0], c.head)) << Hex(sets[0]);
    if (c.rest_zero) {
      EXPECT_TRUE(std::all_of(sets[0].begin() + static_cast<long>(c.head.size()), sets[0].end(),
                              [](uint8_t b) { return b == 0; }))
          << Hex(sets[0], 64);
    }
  }
  // The answers came back through the kernel intact.
  EXPECT_EQ(Get_fw_version(&u16), RESULT_OK);
  EXPECT_EQ(u16, 105);
  EXPECT_EQ(Get_bl_version(&u16), RESULT_OK);
  EXPECT_EQ(u16, 102);
  EXPECT_EQ(Set_current_profile_id(3), RESULT_OK);
  EXPECT_EQ(Get_current_profile_id(&u8), RESULT_OK);
  EXPECT_EQ(u8, 3);
  EXPECT_EQ(Get_number_of_profiles_in_mouse(&u8), RESULT_OK);
  EXPECT_EQ(u8, 3);
}

// ---- a whole profile -----------------------------------------------------------

TEST_F(E2eTest, WholeProfileWithAMacroAndALaunchTargetIsWrittenAndReadBack) {
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  static ProfileData profile;  // 16 KB: not on the stack
  std::memset(&profile, 0, sizeof profile);
  profile.profileId = 2;
  profile.reportRate = 500;
  profile.buttonResponseTime = 6;
  profile.stages.stageCount = 6;
  profile.stages.activeStage = 3;
  for (int i = 0; i < 6; ++i) {
    profile.stages.stage[i] = DpiStage{static_cast<uint16_t>(400 * (i + 1)),
                                       static_cast<uint16_t>(400 * (i + 1)),
                                       0x10,
                                       0x20,
                                       0x30,
                                       0};
  }
  profile.lighting.effect = 1;
  profile.lighting.effectOption = 2;
  for (int k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
    profile.buttons[k].buttonNumber = static_cast<uint32_t>(k + 1);
    profile.buttons[k].actionType = 10;
  }
  // Button 2: a macro of two key events.
  ButtonSetting& macro = profile.buttons[1];
  macro.actionType = 17;
  macro.actionByte = 1;
  macro.macroParam = 2;
  macro.eventCount = 2;
  macro.events[0] = MacroEvent{0x12, 0, 0x41, 1, {}, 100};
  macro.events[1] = MacroEvent{0x11, 0, 0x42, 0, {}, 20};
  // Button 3: runs a program.
  profile.buttons[2].actionType = 18;
  profile.buttons[2].actionByte = 35;

  ASSERT_EQ(Write_profile_data(2, &profile), RESULT_OK);
  const Bytes target = {'C',  ':', '\\', 'G', 'a', 'm', 'e', 's',
                        '\\', 'r', 'u',  'n', '.', 'e', 'x', 'e'};
  LaunchSetting launch{};
  launch.profileNumber = 2;
  launch.buttonNumber = 3;
  launch.target = target.data();
  launch.targetLength = static_cast<uint16_t>(target.size());
  ASSERT_EQ(Set_button_run_program(&launch), RESULT_OK);

  // The mouse holds the image and both blocks as they crossed the kernel.
  const Bytes macro_block = mouse.Block(2, 2);
  ASSERT_EQ(macro_block.size(), 1024u);
  EXPECT_EQ(Hex(Bytes(macro_block.begin(), macro_block.begin() + 7)),
            Hex(Bytes{0x01, 0x04, 0x00, 0x01, 100, 0, 0}));  // 'A' as HID usage 4
  const Bytes launch_block = mouse.Block(2, 3);
  ASSERT_EQ(launch_block.size(), 1024u);
  EXPECT_TRUE(StartsWith(launch_block, target));

  static ProfileData back;
  static ProfilePathArea paths;
  std::memset(&back, 0, sizeof back);
  std::memset(&paths, 0, sizeof paths);
  ASSERT_EQ(Read_profile_data_path(2, &back, &paths), RESULT_OK);
  // The response time travels in image byte 53; the read-back takes it
  // from another byte, so only the mouse's copy shows it.
  EXPECT_EQ(mouse.ProfileImage(2).at(53), 6);
  EXPECT_EQ(back.stages.activeStage, 3);
  EXPECT_EQ(back.stages.stage[5].dpiX, 2400);
  EXPECT_EQ(back.buttons[1].actionType, 17);
  ASSERT_EQ(back.buttons[1].eventCount, 2);
  EXPECT_EQ(back.buttons[1].events[0].eventKind, 0x12);
  EXPECT_EQ(back.buttons[1].events[0].keyCode, 0x41);
  EXPECT_EQ(back.buttons[1].events[0].eventValue, 100u);
  EXPECT_EQ(back.buttons[1].events[1].keyCode, 0x42);
  EXPECT_EQ(back.buttons[2].actionType, 18);
  EXPECT_EQ(back.buttons[2].actionByte, 35);
  EXPECT_TRUE(StartsWith(Bytes(paths.pathSlot[2], paths.pathSlot[2] + 1024), target));
  // Reading it again without the paths gives the same profile.
  static ProfileData again;
  ASSERT_EQ(Read_profile_data(2, &again), RESULT_OK);
  EXPECT_EQ(again.buttons[1].eventCount, 2);
  EXPECT_EQ(again.stages.stage[0].dpiX, 400);
}

// ---- kernel errors ----------------------------------------------------------

double Gap(const std::vector<WireEntry>& w, size_t a, size_t b) { return w[b].ms - w[a].ms; }

TEST_F(E2eTest, KernelErrorsAreRetriedOnTheTransportsSchedule) {
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  ASSERT_EQ(Open_q7_device(), 1);

  // EIO on set feature: tried again at once, then after 50 ms.
  mouse.ClearWire();
  mouse.FailSets(2);
  EXPECT_EQ(Set_led_on(), RESULT_OK);
  std::vector<WireEntry> w = mouse.Wire();
  ASSERT_EQ(w.size(), 4u);  // two failed sets, the set, the acknowledgement
  EXPECT_NE(w[0].error, 0);
  EXPECT_NE(w[1].error, 0);
  EXPECT_EQ(w[2].error, 0);
  EXPECT_LT(Gap(w, 0, 1), 45);
  EXPECT_GE(Gap(w, 1, 2), 48);

  // EIO on get feature: read again, the status of that read not judged by
  // the retry itself; the command succeeds on the second read.
  mouse.ClearWire();
  mouse.FailGets(1);
  EXPECT_EQ(Set_led_on(), RESULT_OK);
  w = mouse.Wire();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_NE(w[1].error, 0);
  EXPECT_EQ(w[2].error, 0);

  // Busy three times: re-read with pauses 0 and 30 ms after the busy re-reads.
  mouse.ClearWire();
  mouse.ScriptStatuses({3, 4, 3});
  EXPECT_EQ(Set_led_on(), RESULT_OK);
  w = mouse.Wire();
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[1].bytes[1], 3);
  EXPECT_EQ(w[4].bytes[1], 1);
  EXPECT_LT(Gap(w, 2, 3), 25);
  EXPECT_GE(Gap(w, 3, 4), 28);

  // Refused: no re-read, the command fails, the link stays usable.
  mouse.ClearWire();
  mouse.Refuse(1);
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  EXPECT_EQ(mouse.Wire().size(), 2u);
  EXPECT_EQ(Set_led_on(), RESULT_OK);

  // No answer at all: the kernel gives up on the read after its own
  // timeout, and the transport reads again.
  mouse.ClearWire();
  mouse.IgnoreGets(1);
  EXPECT_EQ(Set_led_on(), RESULT_OK);
  w = mouse.Wire();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[1].error, ETIMEDOUT);
}

TEST_F(E2eTest, AfterUnplugTheDeadLinkFailsOnceWithoutRetriesAndIsThenSearchedAgain) {
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  ASSERT_EQ(Open_q7_device(), 1);
  ASSERT_TRUE(mouse.Unplug());
  // ENODEV is final: no further tries, no retry pauses.
  const auto start = Clock::now();
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  const double elapsed_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  EXPECT_LT(elapsed_ms, 45);

  // Plugged in again with no listener running: the link the failure
  // closed is searched again, and the status and commands reach the
  // mouse, not the dead handle.
  ASSERT_TRUE(mouse.Plug());
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_OK);
  mouse.ClearWire();
  EXPECT_EQ(Set_led_on(), RESULT_OK);
  EXPECT_EQ(mouse.Sets().size(), 1u);

  // Replugged between two commands: the first on the dead link fails and
  // closes it, the next one finds the mouse again.
  ASSERT_TRUE(mouse.Unplug());
  ASSERT_TRUE(mouse.Plug());
  EXPECT_EQ(Get_device_status(&status), RESULT_OK);  // an open link is not re-enumerated
  EXPECT_EQ(Set_led_on(), RESULT_FAILED);
  EXPECT_EQ(Set_led_on(), RESULT_OK);
}

// ---- firmware ------------------------------------------------------------------

Bytes FirmwareImage(size_t size) {
  Bytes image(size);
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  return image;
}

// The update as the host sees it, through both re-enumerations.
void RunFirmwareUpdate(VirtualMouse& mouse) {
  const Bytes image = FirmwareImage(2500);  // three pages, the last one short
  ASSERT_EQ(Firmware_update_progress(OnProgress), 1);
  ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  const bool ended = g_progress.WaitFor(LastIsFinal, 90000);
  std::string reports;
  for (const auto& p : g_progress.Items()) {
    reports += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ") ";
  }
  ASSERT_TRUE(ended) << reports << "; the mouse is "
                     << (mouse.mode() == Mode::kApplication  ? "in application mode"
                         : mouse.mode() == Mode::kBootLoader ? "in its boot loader"
                                                             : "away");
  using P = std::pair<uint8_t, int32_t>;
  EXPECT_EQ(g_progress.Items(),
            (std::vector<P>{
                {1, 1}, {1, 1}, {1, 3}, {1, 4}, {1, 4}, {1, 37}, {1, 70}, {1, 100}, {96, 110}}));
  Bytes padded = image;
  padded.resize(3 * 1024, 0);
  EXPECT_EQ(mouse.FirmwareImage(), padded);
  EXPECT_EQ(mouse.mode(), Mode::kApplication);
}

TEST_F(E2eTest, FirmwareUpdateAcrossBothReenumerations) {
  VirtualMouse mouse(Layout::kSplit);
  ASSERT_TRUE(mouse.Plug());
  RunFirmwareUpdate(mouse);
  uint16_t version = 0;
  EXPECT_EQ(Get_fw_version(&version), RESULT_OK);
  EXPECT_EQ(version, 110);
}

TEST_F(E2eTest, FirmwareUpdateRefusedByTheMouseEndsWithItsCode) {
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  mouse.Refuse(3);  // the enter command, three times
  const Bytes image = FirmwareImage(100);
  ASSERT_EQ(Firmware_update_progress(OnProgress), 1);
  ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  ASSERT_TRUE(g_progress.WaitFor(LastIsFinal, 20000));
  EXPECT_EQ(g_progress.Items().back(), (std::pair<uint8_t, int32_t>{FW_ERR_ENTER_BOOT_LOADER, 1}));
  EXPECT_EQ(mouse.mode(), Mode::kApplication);
  EXPECT_EQ(mouse.updates(), 0);
}

TEST_F(E2eTest, FirmwareUpdateWhoseBootLoaderNeverAppearsEndsWithItsCode) {
  // The mouse leaves application mode and nothing comes back: the update
  // waits its ten tries for the boot loader (about 22 s) and gives up.
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  mouse.NoBootLoader(true);
  const Bytes image = FirmwareImage(100);
  ASSERT_EQ(Firmware_update_progress(OnProgress), 1);
  ASSERT_EQ(Update_firmware(static_cast<uint32_t>(image.size()), image.data()), RESULT_OK);
  ASSERT_TRUE(g_progress.WaitFor(LastIsFinal, 40000));
  using P = std::pair<uint8_t, int32_t>;
  EXPECT_EQ(g_progress.Items(), (std::vector<P>{{1, 1}, {1, 1}, {FW_ERR_BOOT_LOADER_MISSING, 1}}));
  EXPECT_EQ(mouse.mode(), Mode::kAbsent);
}

// ---- capture -------------------------------------------------------------------

TEST_F(E2eTest, CaptureHandsOnTheMousesOwnEventsInOrder) {
  for (Layout layout : {Layout::kSingleNode, Layout::kSplit}) {
    SCOPED_TRACE(layout == Layout::kSplit ? "split" : "one node");
    g_events.Clear();
    VirtualMouse mouse(layout);
    ASSERT_TRUE(mouse.Plug());
    ASSERT_EQ(Capture_cb_data(OnEvent), RESULT_CAPTURE_STARTED);
    using E = std::pair<uint8_t, uint8_t>;
    const std::vector<E> sent = {{1, 2}, {7, 1}, {35, 1}, {0, 9}, {36, 4}, {5, 1}};
    for (const E& e : sent) ASSERT_TRUE(mouse.SendEvent(e.first, e.second));
    const std::vector<E> expected = {{1, 2}, {35, 1}, {36, 4}, {5, 1}};
    EXPECT_TRUE(g_events.WaitFor([&](const std::vector<E>& got) { return got.size() >= 4; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(g_events.Items(), expected);
    Close_device();  // ends the capture
  }
  // Without the mouse the capture does not start.
  EXPECT_EQ(Capture_cb_data(OnEvent), RESULT_NO_DEVICE);
}

// Close_device over the real kernel while the reader waits: in its first
// read (the poll with the read's timeout) or asleep after it (the poll
// without one). The figures go to the log; the check only catches an end
// that waits for a timeout or a pause.
TEST_F(E2eTest, CaptureEndsAtOnceWhileTheReaderWaits) {
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  std::vector<double> took_ms;
  for (int cycle = 0; cycle < 20; ++cycle) {
    ASSERT_EQ(Capture_cb_data(OnEvent), RESULT_CAPTURE_STARTED);
    std::this_thread::sleep_for(std::chrono::milliseconds(cycle % 2 == 0 ? 10 + cycle : 250));
    const Clock::time_point start = Clock::now();
    Close_device();
    took_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(took_ms.begin(), took_ms.end());
  std::printf("e2e: Close_device while the reader waits, %zu cycles: median %.2f ms, max %.2f ms\n",
              took_ms.size(), took_ms[took_ms.size() / 2], took_ms.back());
  EXPECT_LT(took_ms[took_ms.size() / 2], 40.0);
}

// ---- the listener (its own process) ----------------------------------------------

bool WaitForChanges(const std::vector<uint8_t>& expected, int timeout_ms = 8000) {
  const bool enough = g_changes.WaitFor(
      [&](const std::vector<uint8_t>& got) { return got.size() >= expected.size(); }, timeout_ms);
  // Give a duplicate the chance to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return enough && g_changes.Items() == expected;
}

// Registers the callback and starts the listener, once per process.
void EnsureListener() {
  static const bool started = Device_change_message(OnChange) == 1 && Start_device_listener() == 1;
  ASSERT_TRUE(started);
}

std::string Codes() {
  std::string s;
  for (uint8_t c : g_changes.Items()) s += std::to_string(c) + " ";
  return s;
}

TEST_F(E2eTest, ListenerReportsTheRemovalOfAMousePresentBeforeItStarted) {
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  EnsureListener();  // first in its process: the mouse was there before
  ASSERT_EQ(Open_q7_device(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  ASSERT_TRUE(mouse.Unplug());
  EXPECT_TRUE(WaitForChanges({DEVICE_REMOVED})) << Codes();
  // The removal closed the link: the mouse plugged in again is found anew.
  g_changes.Clear();
  ASSERT_TRUE(mouse.Plug());
  EXPECT_TRUE(WaitForChanges({DEVICE_ARRIVED})) << Codes();
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_OK);
  EXPECT_EQ(Set_led_on(), RESULT_OK);
}

TEST_F(E2eTest, ListenerReportsEachArrivalAndRemovalOnceInEveryLayout) {
  EnsureListener();
  for (Layout layout : {Layout::kSingleNode, Layout::kSplit}) {
    SCOPED_TRACE(layout == Layout::kSplit ? "split" : "one node");
    g_changes.Clear();
    VirtualMouse mouse(layout);
    ASSERT_TRUE(mouse.Plug());
    EXPECT_TRUE(WaitForChanges({DEVICE_ARRIVED})) << Codes();
    ASSERT_EQ(Open_q7_device(), 1);
    ASSERT_TRUE(mouse.Unplug());
    EXPECT_TRUE(WaitForChanges({DEVICE_ARRIVED, DEVICE_REMOVED})) << Codes();
  }
  g_changes.Clear();
  VirtualMouse boot_loader;
  ASSERT_TRUE(boot_loader.Plug(Mode::kBootLoader));
  ASSERT_TRUE(boot_loader.Unplug());
  EXPECT_TRUE(WaitForChanges({DEVICE_ARRIVED_BOOT_LOADER, DEVICE_REMOVED})) << Codes();
}

TEST_F(E2eTest, ListenerReportsTheFirmwareUpdatesDeviceChanges) {
  EnsureListener();
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  EXPECT_TRUE(WaitForChanges({DEVICE_ARRIVED})) << Codes();
  g_changes.Clear();
  RunFirmwareUpdate(mouse);
  EXPECT_TRUE(
      WaitForChanges({DEVICE_REMOVED, DEVICE_ARRIVED_BOOT_LOADER, DEVICE_REMOVED, DEVICE_ARRIVED}))
      << Codes();
}

TEST_F(E2eTest, ListenerWorksWithTheUdevDaemonStopped) {
  EnsureListener();
  ASSERT_EQ(std::system("udevadm control --exit"), 0);
  VirtualMouse mouse;
  ASSERT_TRUE(mouse.Plug());
  EXPECT_TRUE(WaitForChanges({DEVICE_ARRIVED}, 3000)) << Codes();
  ASSERT_TRUE(mouse.Unplug());
  EXPECT_TRUE(WaitForChanges({DEVICE_ARRIVED, DEVICE_REMOVED}, 3000)) << Codes();
  EXPECT_EQ(std::system("/lib/systemd/systemd-udevd --daemon"), 0);
}

}  // namespace
}  // namespace orvin::e2e
