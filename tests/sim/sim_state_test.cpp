// SPDX-License-Identifier: MIT
// The simulated mouse as one state: what a command writes is what every
// later read of the profile returns; the state survives a reload from its
// file; faults called up give the results a real mouse's failures give.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/platform.h"
#include "sim/profile_store.h"
#include "sim/settings_model.h"
#include "sim/state_file.h"
#include "support/records.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

namespace fs = std::filesystem;
using sim::SimMouse;
using sim::StateFile;

constexpr uint8_t kKeyA = 0x41;  // virtual-key code of the letter A

// One profile read back whole, with its launch targets and macros.
struct ReadBack {
  // Each read owns its two buffers, so results of several reads can be held side by side.
  std::unique_ptr<ProfileData> data = std::make_unique<ProfileData>();
  std::unique_ptr<ProfilePathArea> paths = std::make_unique<ProfilePathArea>();
};

ReadBack Read(uint32_t profile) {
  ReadBack r;
  // Cleared first, so anything the read does not fill shows as zero and not as leftover memory.
  std::memset(r.data.get(), 0, sizeof *r.data);
  std::memset(r.paths.get(), 0, sizeof *r.paths);
  // EXPECT, because ASSERT needs a function that returns nothing. After a failed read the caller
  // still gets the buffers, and the test goes on with what they hold.
  EXPECT_EQ(Read_profile_data_path(profile, r.data.get(), r.paths.get()), RESULT_OK);
  return r;
}

DpiStages Stages() {
  DpiStages s{};
  s.stageCount = 4;
  s.activeStage = 3;
  for (int n = 0; n < 6; ++n) {
    // Each value follows from the index: stage 2 has X 400 * 2 = 800, stage 6 has Y 300 * 6 = 1800
    // and stage 5 has red 4. The cases below rely on these numbers.
    s.stage[n] = DpiStage{static_cast<uint16_t>(400 * (n + 1)),
                          static_cast<uint16_t>(300 * (n + 1)),
                          static_cast<uint8_t>(n),
                          0x80,
                          0xF0,
                          0};
  }
  return s;
}

LightingSettings Lighting(int32_t effect) {
  LightingSettings l{};
  l.effect = effect;
  // The bytes count up from 0x90, so the last one, index 38, is 0xB6.
  for (size_t i = 0; i < sizeof l.colors; ++i) l.colors[i] = static_cast<uint8_t>(0x90 + i);
  l.effectOption = 2;
  l.effectValueA = 33;
  l.effectValueB = 44;
  l.effectValueC = 5;
  return l;
}

uint8_t SetMacro(uint32_t profile, uint32_t button) {
  ButtonSetting b = Button(button, ACTION_MACRO, 0);
  b.macroParam = 1;
  // Must agree with the number of events filled in below.
  b.eventCount = 2;
  b.events[0] = Event(0x10, kKeyA);
  b.events[1] = Event(0x11, kKeyA);
  return Set_button_settings(profile, &b);
}

// The bytes have no terminating zero; the length travels beside the pointer. At namespace scope
// they outlive every call that points to them.
const std::vector<uint8_t> kTarget = {'g', 'a', 'm', 'e', '.', 'e', 'x', 'e'};

// Buttons are numbered from 1, while the read-back indexes its slots from 0: a target set for
// button 4 is found in slot 3.
uint8_t SetLaunch(uint32_t profile, int32_t button) {
  LaunchSetting launch{};
  launch.profileNumber = profile;
  launch.buttonNumber = button;
  launch.target = kTarget.data();
  launch.targetLength = static_cast<uint16_t>(kTarget.size());
  return Set_button_run_program(&launch);
}

class SimStateTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The test name is part of the folder name, so tests do not share a state file.
    dir_ = fs::temp_directory_path() /
           ("orvin-sim-state-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an earlier run may have left behind; a folder that does not exist is no error.
    fs::remove_all(dir_);
    // The subfolder is not created here, so a test that uses this path directly also shows that
    // the state file creates the folders it needs.
    file_ = (dir_ / "sub" / "sim-mouse.state").string();
  }
  void TearDown() override {
    SimTest::TearDown();
    fs::remove_all(dir_);
  }

  // Commands go to other's mouse from now on.
  void Use(sim::SimPlatform& other) {
    // The open link belongs to the old platform and has to be closed before the platform is
    // exchanged. The platform is passed as a bare pointer, so other must stay alive until another
    // one is set.
    Close_device();
    device::SetPlatform(&other);
  }

  fs::path dir_;
  std::string file_;
};

// ---- one state ----------------------------------------------------------------

TEST_F(SimStateTest, WhatACommandWritesIsWhatTheProfileReadReturns) {
  struct Case {
    const char* name;
    // Not always the profile that was written: the copy cases change profile 1 and read profile 3.
    uint32_t profile;  // the profile read back
    std::function<void()> write;
    // Readings are returned as long, so bytes, words and enumerators fit one table.
    std::function<long(const ReadBack&)> read;
    long expected;
  };
  // ASSERT returns from the function it stands in, here only this lambda. A failed command is
  // reported, but the case goes on to its read.
  const auto ok = [](uint8_t result) { ASSERT_EQ(result, RESULT_OK); };
  // Shared by the cases that each look at one field of the same report; the rate of 250 is read
  // back as code 4.
  const auto perf = [ok] { ok(Set_performance_settings(2, 250, 6, 1, Stages())); };
  const Case cases[] = {
      {"report rate", 1, [ok] { ok(Set_polling_rate(1, 500)); },
       [](const ReadBack& r) { return r.data->reportRate; }, 2},
      {"response time", 1, [ok] { ok(Set_button_response_time(1, 4)); },
       [](const ReadBack& r) { return r.data->buttonResponseTime; }, 4},
      {"lift-off distance", 3, [ok] { ok(Set_lod(3, 1)); },
       [](const ReadBack& r) { return long(r.data->liftOffDistance); }, 1},
      {"performance: rate", 2, perf, [](const ReadBack& r) { return r.data->reportRate; }, 4},
      {"performance: response time", 2, perf,
       [](const ReadBack& r) { return r.data->buttonResponseTime; }, 6},
      {"performance: lift-off", 2, perf,
       [](const ReadBack& r) { return long(r.data->liftOffDistance); }, 1},
      {"performance: stage count", 2, perf,
       [](const ReadBack& r) { return r.data->stages.stageCount; }, 4},
      {"performance: active stage", 2, perf,
       [](const ReadBack& r) { return r.data->stages.activeStage; }, 3},
      {"performance: stage 2 X", 2, perf,
       [](const ReadBack& r) { return r.data->stages.stage[1].dpiX; }, 800},
      {"performance: stage 6 Y", 2, perf,
       [](const ReadBack& r) { return r.data->stages.stage[5].dpiY; }, 1800},
      {"performance: stage 5 red", 2, perf,
       [](const ReadBack& r) { return r.data->stages.stage[4].red; }, 4},
      {"performance: stage 1 blue", 2, perf,
       [](const ReadBack& r) { return r.data->stages.stage[0].blue; }, 0xF0},
      {"stored lighting: effect", 1,
       [ok] {
         // Effect 2 travels to the mouse as 21 and is read back as 2, so the case covers the
         // translation in both directions.
         const LightingSettings l = Lighting(2);
         ok(Update_lighting_settings(1, &l));
       },
       [](const ReadBack& r) { return r.data->lighting.effect; }, 2},
      {"stored lighting: last colour byte", 1,
       [ok] {
         const LightingSettings l = Lighting(2);
         ok(Update_lighting_settings(1, &l));
       },
       [](const ReadBack& r) { return r.data->lighting.colors[38]; }, 0x90 + 38},
      {"stored lighting: value C", 1,
       [ok] {
         const LightingSettings l = Lighting(2);
         ok(Update_lighting_settings(1, &l));
       },
       [](const ReadBack& r) { return r.data->lighting.effectValueC; }, 5},
      // A preview is shown, not stored: the default effect (host 1) stays.
      {"lighting preview", 1, [ok] { ok(Update_lighting_settings_dont_save(1, Lighting(2))); },
       [](const ReadBack& r) { return r.data->lighting.effect; }, 1},
      {"one button", 1,
       [ok] {
         // Button 3 is read back at index 2.
         const ButtonSetting b = Button(3, ACTION_KEY, 0, kKeyA);
         ok(Set_button_settings(1, &b));
       },
       [](const ReadBack& r) { return r.data->buttons[2].actionType; }, ACTION_KEY},
      {"all buttons", 2,
       [ok] {
         // The command receives only a pointer, so the array must hold a full set of
         // ORVIN_BUTTON_COUNT entries.
         std::vector<ButtonSetting> all(ORVIN_BUTTON_COUNT);
         for (uint32_t k = 0; k < ORVIN_BUTTON_COUNT; ++k) all[k] = Button(k + 1, ACTION_MOUSE, 1);
         // One button differs from the rest, which shows that the entries keep their places: index
         // 11 is button 12.
         all[11] = Button(12, ACTION_KEY, 0, kKeyA);
         ok(Set_all_button_settings(2, all.data()));
       },
       [](const ReadBack& r) { return r.data->buttons[11].actionType; }, ACTION_KEY},
      {"macro block", 1, [ok] { ok(SetMacro(1, 2)); },
       [](const ReadBack& r) { return r.data->buttons[1].events[1].keyCode; }, kKeyA},
      {"launch target", 1, [ok] { ok(SetLaunch(1, 4)); },
       [](const ReadBack& r) { return r.paths->pathSlot[3][kTarget.size() - 1]; }, 'e'},
      {"whole profile", 3,
       [ok] {
         auto data = std::make_unique<ProfileData>();
         // Fields not set below are written as zero.
         std::memset(data.get(), 0, sizeof *data);
         // The record to be written takes the rate itself, while the one read back holds its code:
         // 125 goes in and 8 comes out.
         data->reportRate = 125;
         data->stages = Stages();
         ok(Write_profile_data(3, data.get()));
       },
       [](const ReadBack& r) { return r.data->reportRate; }, 8},
      {"copy: setting", 3,
       [ok] {
         // Changed just before the copy, so the expected code 4 can reach profile 3 only by way of
         // profile 1.
         ok(Set_polling_rate(1, 250));
         ok(Copy_profile_data(1, 3));
       },
       [](const ReadBack& r) { return r.data->reportRate; }, 4},
      {"copy: macro block", 3,
       [ok] {
         // The macro belongs to the button and has to follow it into the other profile.
         ok(SetMacro(1, 2));
         ok(Copy_profile_data(1, 3));
       },
       [](const ReadBack& r) { return r.data->buttons[1].events[0].keyCode; }, kKeyA},
      {"copy: profile number", 3, [ok] { ok(Copy_profile_data(1, 3)); },
       [](const ReadBack& r) { return long(r.data->profileId); }, 3},
      {"reset profile: setting", 2,
       [ok] {
         ok(Set_performance_settings(2, 125, 2, 0, Stages()));
         ok(Reset_profile_default(2));
       },
       [](const ReadBack& r) { return r.data->stages.stage[1].dpiX; }, 800},
      {"reset profile: launch target", 1,
       [ok] {
         // The reset must clear the launch target too, leaving zero as the first byte of its slot.
         ok(SetLaunch(1, 4));
         ok(Reset_profile_default(1));
       },
       [](const ReadBack& r) { return r.paths->pathSlot[3][0]; }, 0},
      {"factory reset: setting", 3,
       [ok] {
         // Moves the rate code to 8 first, so the expected 1 can come only from the reset.
         ok(Set_polling_rate(3, 125));
         ok(Reset_factory_default());
       },
       [](const ReadBack& r) { return r.data->reportRate; }, 1},
      {"factory reset: macro block", 1,
       [ok] {
         // Turns button 2 into a macro button; after the reset it must be a mouse button again.
         ok(SetMacro(1, 2));
         ok(Reset_factory_default());
       },
       [](const ReadBack& r) { return r.data->buttons[1].actionType; }, ACTION_MOUSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one mouse, and a change left over from the case before could otherwise pass for
    // the result of this one.
    sim::ResetToFactoryFresh(mouse());
    c.write();
    EXPECT_EQ(c.read(Read(c.profile)), c.expected);
  }
}

TEST_F(SimStateTest, TheOtherProfilesAndAngleSnappingKeepTheirOwnValues) {
  ASSERT_EQ(Set_polling_rate(2, 500), RESULT_OK);
  ASSERT_EQ(Set_angle_snapping(3, 1), RESULT_OK);
  // 1 is the factory rate code, while profile 2 now holds code 2.
  EXPECT_EQ(Read(1).data->reportRate, 1);
  EXPECT_EQ(Read(3).data->reportRate, 1);
  // The image has no place for angle snapping: the mouse keeps it apart.
  EXPECT_EQ(mouse().settings().profile(3).angle_snapping, 1);
  EXPECT_EQ(mouse().settings().profile(2).angle_snapping, 0);
  // The copy has to carry angle snapping along although it lies outside the image that the read
  // returns.
  ASSERT_EQ(Copy_profile_data(3, 1), RESULT_OK);
  EXPECT_EQ(mouse().settings().profile(1).angle_snapping, 1);
  ASSERT_EQ(Reset_factory_default(), RESULT_OK);
  EXPECT_EQ(mouse().settings().profile(1).angle_snapping, 0);
}

// ---- kept in a file ---------------------------------------------------------------

TEST_F(SimStateTest, ASecondMouseLoadingTheFileFindsTheWholeState) {
  StateFile state(mouse());
  ASSERT_TRUE(state.Use(file_)) << state.message();
  ASSERT_EQ(Set_polling_rate(1, 500), RESULT_OK);
  ASSERT_EQ(Set_angle_snapping(2, 1), RESULT_OK);
  ASSERT_EQ(Set_led_off(), RESULT_OK);
  ASSERT_EQ(Set_current_profile_id(3), RESULT_OK);
  ASSERT_EQ(SetMacro(2, 5), RESULT_OK);
  ASSERT_EQ(SetLaunch(3, 1), RESULT_OK);
  mouse().RefuseNextCommands(2);

  SimMouse other;
  sim::SimPlatform other_platform(other);
  StateFile other_state(other);
  ASSERT_TRUE(other_state.Use(file_)) << other_state.message();
  EXPECT_TRUE(sim::SerializeState(other) == sim::SerializeState(mouse()));
  EXPECT_EQ(other.settings().profile(2).angle_snapping, 1);
  EXPECT_FALSE(other.settings().led_on());
  EXPECT_EQ(other.faults().refuse, 2);

  // Through the library on the second mouse: the refusals come first.
  Use(other_platform);
  ProfileData data;
  EXPECT_EQ(Read_profile_data(1, &data), RESULT_FAILED);
  EXPECT_EQ(Read_profile_data(1, &data), RESULT_FAILED);
  EXPECT_EQ(Read(1).data->reportRate, 2);
  EXPECT_EQ(Read(2).data->buttons[4].events[1].keyCode, kKeyA);
  EXPECT_EQ(Read(3).paths->pathSlot[0][0], 'g');
  uint8_t active = 0;
  ASSERT_EQ(Get_current_profile_id(&active), RESULT_OK);
  EXPECT_EQ(active, 3);
  Use(platform());  // back to the fixture's mouse before other goes

  // Only whole files and the lock, no temporary ones, are left in the
  // folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(file_).parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sim-mouse.state", "sim-mouse.state.lock"}));
}

TEST_F(SimStateTest, TheModeAndAnInterruptedUpdateAreKept) {
  StateFile state(mouse());
  ASSERT_TRUE(state.Use(file_));
  mouse().Plug(SimMouse::Mode::kBootLoader);
  {
    // The inner block ends the second mouse and its state file before the first mouse changes the
    // file again.
    SimMouse other;
    StateFile other_state(other);
    ASSERT_TRUE(other_state.Use(file_));
    EXPECT_EQ(other.mode(), SimMouse::Mode::kBootLoader);
  }
  // Being unplugged is saved like any other mode, so a mouse loaded from this file starts absent.
  mouse().Unplug();
  SimMouse other;
  StateFile other_state(other);
  ASSERT_TRUE(other_state.Use(file_));
  EXPECT_EQ(other.mode(), SimMouse::Mode::kAbsent);
}

TEST_F(SimStateTest, AFactoryFreshMouseReplacesEverythingInTheFile) {
  StateFile state(mouse());
  ASSERT_TRUE(state.Use(file_));
  ASSERT_EQ(Set_polling_rate(1, 500), RESULT_OK);
  ASSERT_EQ(SetMacro(1, 2), RESULT_OK);
  // A fault is set along with the settings, so the comparison also proves that the reset clears
  // faults.
  mouse().SetUnresponsive(true);
  sim::ResetToFactoryFresh(mouse());

  SimMouse fresh;
  // A factory-fresh mouse is plugged in and in application mode, so the reference has to be put
  // into that mode before the two are compared.
  fresh.Plug(SimMouse::Mode::kApplication);
  SimMouse other;
  StateFile other_state(other);
  ASSERT_TRUE(other_state.Use(file_));
  EXPECT_TRUE(sim::SerializeState(other) == sim::SerializeState(fresh));
}

TEST_F(SimStateTest, ADamagedOrNewerFileGivesAMessageAndAFreshMouse) {
  const std::string good = [&] {
    SimMouse m;
    m.settings().set_active_profile(2);
    return sim::SerializeState(m);
  }();
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    const char* says;
    bool moved_aside;
  };
  const Case cases[] = {
      {"another program's file", "hello\n", "not a state file", false},
      {"cut short", good.substr(0, good.size() / 2), "damaged", true},
      {"no end line", replace("end\n", ""), "no end line", true},
      {"bad hex in an image", replace("image 1 ", "image 1 zz"), "line", true},
      {"unknown line", replace("end\n", "colour red\nend\n"), "unknown", true},
      {"profile out of range", replace("angle-snapping 1", "angle-snapping 9"), "angle", true},
      {"newer format", replace("version 1", "version 2"), "newer", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(fs::path(file_).parent_path());
    fs::remove(file_ + ".damaged");
    { std::ofstream(file_, std::ios::binary) << c.text; }
    SimMouse m;
    m.settings().set_active_profile(3);  // not what a fresh mouse holds
    StateFile state(m);
    EXPECT_FALSE(state.Use(file_));
    EXPECT_NE(state.message().find(c.says), std::string::npos) << state.message();
    EXPECT_NE(state.message().find(file_), std::string::npos) << state.message();
    EXPECT_EQ(m.settings().active_profile(), 1);  // fresh
    EXPECT_EQ(fs::exists(file_ + ".damaged"), c.moved_aside);
    std::ifstream in(file_, std::ios::binary);
    std::stringstream now;
    now << in.rdbuf();
    if (c.moved_aside) {
      // Nothing is written in the damaged file's place until a change.
      EXPECT_FALSE(fs::exists(file_));
    } else {
      // A newer version's file, or one that is not the mouse's, is never
      // overwritten.
      m.Plug(SimMouse::Mode::kApplication);
      EXPECT_EQ(now.str(), c.text);
      EXPECT_EQ(state.path(), "");
    }
  }
}

TEST_F(SimStateTest, AnEmptyFileIsUsedAsNewAndAFolderIsLeftAlone) {
  fs::create_directories(fs::path(file_).parent_path());
  { std::ofstream(file_, std::ios::binary) << ""; }
  {
    SimMouse m;
    StateFile state(m);
    EXPECT_TRUE(state.Use(file_)) << state.message();
    m.settings().set_active_profile(2);
    ASSERT_TRUE(state.Save()) << state.message();
  }
  SimMouse again;
  StateFile reread(again);
  EXPECT_TRUE(reread.Use(file_));
  EXPECT_EQ(again.settings().active_profile(), 2);

  // A folder named as the state file stays a folder, with what it holds.
  const std::string folder = file_ + ".d";
  fs::create_directories(folder + "/inside");
  SimMouse m;
  StateFile state(m);
  EXPECT_FALSE(state.Use(folder));
  EXPECT_NE(state.message().find("not a state file"), std::string::npos) << state.message();
  m.settings().set_active_profile(3);
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  EXPECT_FALSE(fs::exists(folder + ".damaged"));
#ifndef _WIN32
  // A pipe named as the state file is not read (which would wait for a
  // writer) and stays a pipe.
  const std::string pipe = file_ + ".pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  SimMouse p;
  StateFile piped(p);
  EXPECT_FALSE(piped.Use(pipe));
  EXPECT_NE(piped.message().find("not a state file"), std::string::npos) << piped.message();
  p.settings().set_active_profile(3);
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
#endif
}

TEST_F(SimStateTest, AFileWithCrLfLineEndsOrBlankLinesLoads) {
  SimMouse m;
  std::string why;
  // The third line holds only a vertical tab and counts as blank. The LEDs are set to off because
  // a mouse starts with them on, so the check below proves that the line was read.
  EXPECT_EQ(sim::DeserializeState(
                m, "orvin simulated mouse\r\nversion 1\r\n\v\r\nleds off\r\nend\r\n", &why),
            sim::LoadResult::kLoaded)
      << why;
  EXPECT_FALSE(m.settings().led_on());
}

TEST_F(SimStateTest, AChangeWhoseStateCannotBeWrittenFailsAndIsNotKept) {
  fs::create_directories(dir_);
  { std::ofstream(dir_ / "sub") << "a file where the folder should be"; }
  StateFile state(mouse());
  EXPECT_TRUE(state.Use(file_));                 // nothing to read, nothing written yet
  const auto before = Read(1).data->reportRate;  // a read writes nothing
  EXPECT_EQ(state.message(), "");
  EXPECT_NE(Set_polling_rate(1, 250), RESULT_OK);
  EXPECT_NE(state.message().find("could not be written"), std::string::npos) << state.message();
  EXPECT_EQ(Read(1).data->reportRate, before);  // the mouse is as it was
}

#ifndef _WIN32
// Every file this process writes is cut off past a few bytes, as on a full
// disk: the write fails (EFBIG) instead of the process being stopped.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = 256;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = SIG_DFL;
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A change whose save fails is put back while the change still holds the
// mouse's lock and the file's: nothing takes either again, no device
// change reaches a listener under them, and both are free afterwards.
TEST_F(SimStateTest, AFailedSaveLeavesTheStateAsItWasAndFailsTheChange) {
  StateFile state(mouse());
  ASSERT_TRUE(state.Use(file_));
  ASSERT_EQ(Set_polling_rate(1, 125), RESULT_OK);
  ASSERT_EQ(Set_led_off(), RESULT_OK);
  const std::string file_before = FileText(file_);
  const std::string state_before = sim::SerializeState(mouse());
  ASSERT_NE(file_before, "");

  std::atomic<int> delivered{0}, under_lock{0};
  mouse().SetDeviceChangeSink([&](const device::DeviceChangeEvent&) {
    ++delivered;
    const bool free = std::async(std::launch::async, [&] {
                        if (!mouse().mutex().try_lock()) return false;
                        mouse().mutex().unlock();
                        return true;
                      }).get();
    if (!free) ++under_lock;
  });

  struct Case {
    const char* name;
    std::function<bool()> change;  // true when the change reported success
    int deliveries;                // device changes handed out afterwards
  };
  const Case cases[] = {
      {"a command", [] { return Set_polling_rate(1, 500) == RESULT_OK; }, 0},
      {"a stored lighting", [] { return Set_led_on() == RESULT_OK; }, 0},
      // The rollback plugs the mouse back in: removal and arrival of both
      // interfaces, handed out after the locks are let go.
      {"an unplug",
       [&] {
         mouse().Unplug();
         return mouse().mode() != SimMouse::Mode::kApplication;
       },
       4},
      {"a reset to the factory state",
       [&] {
         sim::ResetToFactoryFresh(mouse());
         return sim::SerializeState(mouse()) != state_before;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delivered = 0;
    bool reported = false;
    {
      FileSizeLimit full_disk;
      reported = c.change();
    }
    mouse().DeliverDeviceChanges();
    EXPECT_FALSE(reported);
    EXPECT_NE(state.message().find("could not be written"), std::string::npos) << state.message();
    EXPECT_EQ(sim::SerializeState(mouse()), state_before);
    EXPECT_EQ(FileText(file_), file_before);
    EXPECT_EQ(delivered, c.deliveries);
    EXPECT_EQ(under_lock, 0);
    // The file's lock is free: another open of it takes it at once.
    const int fd = ::open((file_ + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
  }
  mouse().SetDeviceChangeSink(nullptr);

  // The disk has room again: the next change is written (on a new link:
  // the unplug and its rollback made the mouse leave and come back).
  Close_device();
  ASSERT_EQ(Set_polling_rate(1, 500), RESULT_OK);
  EXPECT_EQ(state.message(), "");
  EXPECT_NE(FileText(file_), file_before);
}
#endif

// ---- faults on call ---------------------------------------------------------------

TEST_F(SimStateTest, EachFaultGivesTheResultOfTheFailureItStandsFor) {
  struct Case {
    const char* name;
    std::function<void(SimMouse&)> fault;
    // Looking at two commands in a row tells a fault that wears off from one that stays.
    uint8_t first;   // result of the first command after the fault
    uint8_t second;  // and of the next one
    // Starts at 1 and becomes 2 as soon as one of the two commands gets through.
    long rate_code;  // the report rate the mouse holds afterwards
  };
  // Three retryable failures are absorbed inside the first command, whose fourth try succeeds.
  // Four use up all its tries, so it fails, and the second command finds no failure left. A final
  // error is not retried, which is why a single one is enough to fail the first command.
  const Case cases[] = {
      {"refuse 1", [](SimMouse& m) { m.RefuseNextCommands(1); }, RESULT_FAILED, RESULT_OK, 2},
      {"refuse 2", [](SimMouse& m) { m.RefuseNextCommands(2); }, RESULT_FAILED, RESULT_FAILED, 1},
      {"unresponsive", [](SimMouse& m) { m.SetUnresponsive(true); }, RESULT_FAILED, RESULT_FAILED,
       1},
      // The transport tries a frame four times after a retryable error.
      {"3 retryable failures", [](SimMouse& m) { m.FailNextSets(3, device::hid_error::kNotReady); },
       RESULT_OK, RESULT_OK, 2},
      {"4 retryable failures", [](SimMouse& m) { m.FailNextSets(4, device::hid_error::kNotReady); },
       RESULT_FAILED, RESULT_OK, 2},
      {"1 final failure", [](SimMouse& m) { m.FailNextSets(1, device::hid_error::kGenFailure); },
       RESULT_FAILED, RESULT_OK, 2},
      {"unplugged", [](SimMouse& m) { m.Unplug(); }, RESULT_FAILED, RESULT_FAILED, 1},
      {"in its boot loader", [](SimMouse& m) { m.Plug(SimMouse::Mode::kBootLoader); },
       RESULT_FAILED, RESULT_FAILED, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has to open the mouse anew; a link left open by the case before could hide what
    // its own fault does.
    Close_device();
    sim::ResetToFactoryFresh(mouse());
    c.fault(mouse());
    EXPECT_EQ(Set_polling_rate(1, 500), c.first);
    EXPECT_EQ(Set_polling_rate(1, 500), c.second);
    // Byte 5 of the profile image holds the report rate code. Reading it directly works even where
    // the fault would make a command fail.
    EXPECT_EQ(mouse().profiles().image(1)[5], c.rate_code);
  }
}

TEST_F(SimStateTest, AHungMouseComesBackWhenPluggedInAgain) {
  mouse().SetUnresponsive(true);
  EXPECT_EQ(Set_polling_rate(1, 500), RESULT_FAILED);
  uint16_t status = 0;
  // A hung mouse still counts as present, so a good status does not mean that commands will work.
  EXPECT_EQ(Get_device_status(&status), RESULT_OK);  // still present
  // Plugging in again clears the fault, as the next line checks, without any call to
  // SetUnresponsive.
  mouse().Plug(SimMouse::Mode::kApplication);
  EXPECT_FALSE(mouse().faults().unresponsive);
  Close_device();  // as the listener does when the mouse leaves
  EXPECT_EQ(Set_polling_rate(1, 500), RESULT_OK);
}

}  // namespace
}  // namespace orvin::test
