// SPDX-License-Identifier: MIT
// The service as it runs: its loop on a thread of the test, the simulated
// library loaded as the service loads it, and the focus coming from a real
// X server (Xvfb, with the test setting _NET_ACTIVE_WINDOW as a window
// manager would), from programs the test starts and ends, and from the
// KWin script's calls over a private session bus.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "autoprofile/focus_source.h"
#include "autoprofile/rules.h"
#include "autoprofile/service.h"
#include "forms/file_io.h"
#include "hosts/library.h"
#include "support/fake_desktop.h"
#include "support/xvfb.h"

namespace orvin::autoprofile {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return done();
}

int MouseProfile() {
  uint8_t profile = 0;
  return host::Dll().Get_current_profile_id(&profile) == RESULT_OK ? profile : -1;
}

// A program started by the test; ended (and reaped) with its object.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() { End(); }
  void End() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The service on a thread, with rules and status files of its own.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::Load(host::Flavour::kSimulated, &error)) << error;
    dir_ = fs::path(::testing::TempDir()) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
    rules_path_ = (dir_ / "orvin" / "rules.json").string();
    status_path_ = (dir_ / "status.json").string();
    host::Dll().Sim_plug(MODE_APPLICATION);
    ASSERT_EQ(host::Dll().Set_current_profile_id(1), RESULT_OK);
  }
  void TearDown() override {
    Stop();
    host::Dll().Close_device();
  }

  void WriteRules(const std::string& text) {
    fs::create_directories(fs::path(rules_path_).parent_path());
    forms::WriteTextFile(rules_path_, text);
  }

  void Start(const std::string& source, const char* display = nullptr) {
    ServiceOptions options;
    options.rules_path = rules_path_;
    options.status_path = status_path_;
    options.source = source;
    options.display = display;
    options.load_kwin_script = load_kwin_script_;
    options.scan_ms = 100;
    options.log = [](bool, const std::string& line) {
      std::fprintf(stderr, "service: %s\n", line.c_str());
    };
    service_ = std::make_unique<Service>(options);
    thread_ = std::thread([this] { service_->Run(); });
    ASSERT_TRUE(WaitFor([this] { return fs::exists(status_path_); })) << "no status file";
  }

  void Stop() {
    if (thread_.joinable()) {
      Service::Stop();
      thread_.join();
    }
    service_.reset();
  }

  Json Status() {
    try {
      return forms::ReadJsonFileCapped(status_path_);
    } catch (const std::exception&) {
      return Json::object();
    }
  }

  // Waits until the status says what is asked (a key and its value).
  bool StatusShows(const std::string& key, const Json& value) {
    return WaitFor([&] {
      const Json s = Status();
      return s.contains(key) && s[key] == value;
    });
  }

  fs::path dir_;
  std::string rules_path_, status_path_;
  bool load_kwin_script_ = true;
  std::unique_ptr<Service> service_;
  std::thread thread_;
};

// --- X11 -------------------------------------------------------------------

TEST_F(ServiceTest, X11FocusSwitchesTheProfileAndTheOwnerComesFirst) {
  test::Xvfb x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  test::FakeDesktop wm(x.display());
  ASSERT_TRUE(wm.ok());
  WriteRules(R"({"defaultProfile": 1, "settleMs": 20, "rules": [
      {"match": "class", "pattern": "OrvinGame", "profile": 2, "stage": 3},
      {"match": "title", "pattern": "*[Rr]ecording*", "profile": 3}]})");
  const xcb_window_t game = wm.Window("orvin-game", "OrvinGame", "The game", getpid());
  const xcb_window_t editor = wm.Window("editor", "Editor", "notes.txt", 1);
  wm.Focus(editor);
  // The window manager's list, as orvin-config offers it to choose from.
  wm.List({game, editor});
  const std::vector<Window> open = ListX11Windows(x.display().c_str());
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].window_class, "OrvinGame");
  EXPECT_EQ(open[0].instance, "orvin-game");
  EXPECT_EQ(open[0].title, "The game");
  EXPECT_EQ(open[0].executable, ExecutableOfPid(getpid()));
  EXPECT_EQ(open[1].window_class, "Editor");
  Start("x11", x.display().c_str());
  EXPECT_TRUE(StatusShows("source", "x11"));
  EXPECT_EQ(Status()["switchCount"], 0) << "profile 1 was already right: nothing sent";

  wm.Focus(game);
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 2; })) << Status().dump();
  EXPECT_TRUE(StatusShows("rule", 1));
  EXPECT_EQ(Status()["window"]["executable"], ExecutableOfPid(getpid()));
  // The stage is the service's second command, after the switch.
  EXPECT_TRUE(WaitFor([] {
    ProfileData data{};
    return host::Dll().Read_profile_data(2, &data) == RESULT_OK && data.stages.activeStage == 3;
  }));

  wm.Focus(editor);
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 1; }));
  // A title that changes on the focused window is followed.
  wm.Title(editor, "Recording - notes.txt");
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 3; }));
  wm.Title(editor, "notes.txt");
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 1; }));

  // The owner presses the profile button: the mouse runs profile 3 and
  // reports an event. It stands while the focus stays...
  ASSERT_EQ(host::Dll().Set_current_profile_id(3), RESULT_OK);
  host::Dll().Sim_inject_event(1, 3);
  EXPECT_TRUE(StatusShows("ownerChose", true));
  wm.Title(editor, "notes.txt - saved");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(MouseProfile(), 3);
  // ...and the next focus change applies the rules again.
  wm.Focus(game);
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 2; }));
  EXPECT_TRUE(StatusShows("ownerChose", false));
}

// --- running programs and the rules file --------------------------------------

TEST_F(ServiceTest, ProcessRuleFollowsAProgramStartingAndEnding) {
  const fs::path program = dir_ / "orvin-probe-game";
  fs::copy_file("/bin/sleep", program);
  WriteRules(R"({"defaultProfile": 2, "settleMs": 0, "rules": [
      {"match": "process", "pattern": "orvin-probe-*", "profile": 3}]})");
  Start("none");
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 2; }));
  EXPECT_NE(Status()["sourceNote"].get<std::string>().find("running process"), std::string::npos);
  Child child({program.string(), "30"});
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 3; }));
  child.End();
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 2; }));
}

TEST_F(ServiceTest, RulesAreReadAgainAndABrokenFileIsRefused) {
  WriteRules(R"({"defaultProfile": 2})");
  Start("none");
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 2; }));
  WriteRules(R"({"defaultProfile": 3})");
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 3; }));
  WriteRules("{\n  \"defaultProfile\": 1,\n  \"settleMs\": -5\n}\n");
  EXPECT_TRUE(WaitFor([this] { return Status()["rulesError"].is_string(); }));
  EXPECT_NE(Status()["rulesError"].get<std::string>().find("line 3: settleMs"), std::string::npos);
  EXPECT_EQ(MouseProfile(), 3) << "the rules read before stay in force";
  // Mouse unplugged and back on another profile: the rule in force is
  // applied on arrival. (The profile is changed before the unplug: changed
  // after the arrival, it could come after the service's own read.)
  ASSERT_EQ(host::Dll().Set_current_profile_id(1), RESULT_OK);
  host::Dll().Sim_unplug();
  EXPECT_TRUE(StatusShows("mouse", "absent"));
  host::Dll().Sim_plug(MODE_APPLICATION);
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 3; }));
}

// --- KWin over a private session bus ---------------------------------------------

// A private session bus for the test, ended with the object.
class PrivateBus {
 public:
  PrivateBus() {
    FILE* out =
        popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (out == nullptr) return;
    char line[512];
    if (fgets(line, sizeof line, out) != nullptr) address_ = line;
    if (fgets(line, sizeof line, out) != nullptr) pid_ = std::atoi(line);
    pclose(out);
    while (!address_.empty() && address_.back() == '\n') address_.pop_back();
    if (!address_.empty()) {
      const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
      if (old != nullptr) saved_ = old;
      setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
  }
  ~PrivateBus() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (saved_.empty()) {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
    }
  }
  bool ok() const { return !address_.empty(); }

 private:
  std::string address_, saved_;
  int pid_ = 0;
};

// What KWin's /Scripting does for the service: loads the script it is
// given (keeping its file name) and runs it.
class FakeKWin {
 public:
  FakeKWin() {
    if (sd_bus_open_user(&bus_) < 0) return;
    static const sd_bus_vtable kScripting[] = {
        SD_BUS_VTABLE_START(0), SD_BUS_METHOD("loadScript", "ss", "i", &FakeKWin::OnLoad, 0),
        SD_BUS_METHOD("unloadScript", "s", "b", &FakeKWin::OnUnload, 0),
        SD_BUS_METHOD("start", "", "", &FakeKWin::OnStart, 0), SD_BUS_VTABLE_END};
    static const sd_bus_vtable kScript[] = {SD_BUS_VTABLE_START(0),
                                            SD_BUS_METHOD("run", "", "", &FakeKWin::OnStart, 0),
                                            SD_BUS_VTABLE_END};
    sd_bus_add_object_vtable(bus_, nullptr, "/Scripting", "org.kde.kwin.Scripting", kScripting,
                             this);
    sd_bus_add_object_vtable(bus_, nullptr, "/Scripting/Script7", "org.kde.kwin.Script", kScript,
                             this);
    sd_bus_request_name(bus_, "org.kde.KWin", 0);
    thread_ = std::thread([this] {
      while (!stop_) {
        if (restart_.exchange(false)) {
          // As a KWin that ended and started again: the name is given up
          // and taken anew.
          sd_bus_release_name(bus_, "org.kde.KWin");
          sd_bus_request_name(bus_, "org.kde.KWin", 0);
        }
        if (sd_bus_process(bus_, nullptr) == 0) sd_bus_wait(bus_, 20000);
      }
    });
  }
  ~FakeKWin() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    sd_bus_flush_close_unref(bus_);
  }
  std::string script_path() {
    std::lock_guard<std::mutex> lock(mutex_);
    return script_path_;
  }
  void Restart() { restart_ = true; }
  std::atomic<int> loads{0};
  std::atomic<int> runs{0};
  std::atomic<int> unloads{0};

 private:
  static int OnLoad(sd_bus_message* m, void* self, sd_bus_error*) {
    const char *path = nullptr, *plugin = nullptr;
    sd_bus_message_read(m, "ss", &path, &plugin);
    auto* kwin = static_cast<FakeKWin*>(self);
    ++kwin->loads;
    std::lock_guard<std::mutex> lock(kwin->mutex_);
    kwin->script_path_ = path;
    return sd_bus_reply_method_return(m, "i", 7);
  }
  static int OnUnload(sd_bus_message* m, void* self, sd_bus_error*) {
    ++static_cast<FakeKWin*>(self)->unloads;
    return sd_bus_reply_method_return(m, "b", 1);
  }
  static int OnStart(sd_bus_message* m, void* self, sd_bus_error*) {
    ++static_cast<FakeKWin*>(self)->runs;
    return sd_bus_reply_method_return(m, "");
  }
  std::mutex mutex_;
  std::string script_path_;  // guarded by mutex_
  sd_bus* bus_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<bool> restart_{false};
  std::thread thread_;
};

// Calls the service as the script's callDBus does.
int Activated(const std::string& window_class, const std::string& pid, const std::string& caption,
              const std::string& id) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return -1;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r =
      sd_bus_call_method(bus, kBusName, kBusPath, kBusInterface, "Activated", &error, nullptr,
                         "ssss", window_class.c_str(), pid.c_str(), caption.c_str(), id.c_str());
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return r;
}

TEST_F(ServiceTest, KWinScriptCallsSwitchTheProfile) {
  PrivateBus bus;
  if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not installed";
  FakeKWin kwin;
  WriteRules(R"({"defaultProfile": 1, "settleMs": 0, "rules": [
      {"match": "class", "pattern": "org.kde.orvingame", "profile": 3},
      {"match": "executable", "pattern": "autoprofile_*", "profile": 2}]})");
  setenv("ORVIN_AUTOPROFILE_STATUS", status_path_.c_str(), 1);
  Start("kwin");
  unsetenv("ORVIN_AUTOPROFILE_STATUS");
  EXPECT_TRUE(StatusShows("source", "kwin"));
  // The script was written beside the status file, loaded and run.
  EXPECT_EQ(kwin.script_path(), (dir_ / "autoprofile-kwin.js").string());
  EXPECT_EQ(kwin.runs.load(), 1);
  std::ifstream script(kwin.script_path());
  std::stringstream text;
  text << script.rdbuf();
  EXPECT_EQ(text.str(), KWinScript());
  EXPECT_NE(KWinScript().find("\"org.orvin.AutoProfile\", \"/org/orvin/AutoProfile\""),
            std::string::npos);

  ASSERT_GE(Activated("org.kde.orvingame", "0", "A game", "{1}"), 0);
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 3; }));
  // The pid gives the executable (the test program's own).
  ASSERT_GE(Activated("konsole", std::to_string(getpid()), "Terminal", "{2}"), 0);
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 2; }));
  ASSERT_GE(Activated("", "0", "", ""), 0);  // no window has the focus
  EXPECT_TRUE(WaitFor([] { return MouseProfile() == 1; }));
  // KWin starts again: the script is loaded into the new one.
  kwin.Restart();
  EXPECT_TRUE(WaitFor([&kwin] { return kwin.loads.load() == 2 && kwin.runs.load() == 2; }));
  Stop();
  EXPECT_EQ(kwin.unloads.load(), 3)
      << "the script is replaced at each load and unloaded at the end";
}

}  // namespace
}  // namespace orvin::autoprofile
