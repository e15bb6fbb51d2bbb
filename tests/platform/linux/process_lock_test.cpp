// SPDX-License-Identifier: MIT
// The lock that keeps several programs' commands apart on one mouse, and
// the notice of another program's change: in this process (a lock taken
// on another descriptor is another program's, as far as flock goes) and
// across processes over the simulated library (tests/platform/
// lock_worker.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/process_turn.h"
#include "device/process_lock.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "support/sim_fixture.h"

extern char** environ;

namespace orvin::test {
namespace {

// The simulated mouse of this process, shared as if over a state file
// in the test's temporary folder: its lock is a file there.
class SharedSimPlatform : public sim::SimPlatform {
 public:
  using SimPlatform::SimPlatform;
  std::string SharedIdentity(const device::HidDevice&) override { return "file:" + state; }
  std::string state = std::string(::testing::TempDir()) + "shared-sim.state";
};

class SharedLockTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    device::SetPlatform(&shared_);
    Close_device();
    core::SetTurnWaitForTests(100);
    places_ = device::PlacesFor("file:" + shared_.state);
  }
  void TearDown() override {
    core::SetTurnWaitForTests(0);
    SimTest::TearDown();
  }
  // Another program's hold on the lock: its own descriptor of the file.
  int HoldAsAnotherProgram() {
    const int fd = open(places_.lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    return fd;
  }
  SharedSimPlatform shared_{mouse_};
  device::SharedPlaces places_;
};

TEST_F(SharedLockTest, ACommandWaitsForAnotherProgramAndSaysWhyItGaveUp) {
  ASSERT_EQ(Set_led_on(), RESULT_OK);
  EXPECT_EQ(Get_last_search_reason(), ORVIN_SEARCH_FOUND);
  const int fd = HoldAsAnotherProgram();
  mouse_.ClearLog();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Set_led_off(), RESULT_FAILED);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_TRUE(sets().empty());  // nothing went to the mouse
  EXPECT_EQ(Get_last_search_reason(), ORVIN_SEARCH_BUSY);
  // The holder is named: here, this very process.
  EXPECT_EQ(device::ConfigLinkLockHolder(), static_cast<int32_t>(getpid()));

  // Freed within the wait: the command goes on.
  core::SetTurnWaitForTests(5000);
  std::thread release([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    close(fd);
  });
  EXPECT_EQ(Set_led_off(), RESULT_OK);
  release.join();
  EXPECT_EQ(sets().size(), 1u);
  EXPECT_EQ(Get_last_search_reason(), ORVIN_SEARCH_FOUND);
}

TEST_F(SharedLockTest, TheUpdatesHoldKeepsTheHostsOwnThreadsOffTheMouseAtOnce) {
  ASSERT_EQ(Set_led_on(), RESULT_OK);
  std::promise<void> held, done;
  std::thread update([&] {
    core::UpdateHold hold;
    EXPECT_TRUE(core::UpdateHold::HoldOpenLink());
    // The update's own commands go through its hold.
    EXPECT_EQ(Set_led_on(), RESULT_OK);
    held.set_value();
    done.get_future().wait();
  });
  held.get_future().wait();
  // At once: the update's steps need the API lock this command holds.
  const auto start = std::chrono::steady_clock::now();
  mouse_.ClearLog();
  EXPECT_EQ(Set_led_off(), RESULT_FAILED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_TRUE(sets().empty());
  done.set_value();
  update.join();
  EXPECT_EQ(Set_led_off(), RESULT_OK);
}

TEST_F(SharedLockTest, AChangingCommandStampsAQueryDoesNot) {
  struct Case {
    const char* name;
    uint8_t (*command)();
    bool stamps;
  };
  const Case cases[] = {
      {"Set_led_on", [] { return Set_led_on(); }, true},
      {"Get_fw_version",
       [] {
         uint16_t v = 0;
         return Get_fw_version(&v);
       },
       false},
      {"Get_current_profile_id",
       [] {
         uint8_t p = 0;
         return Get_current_profile_id(&p);
       },
       false},
      {"Set_current_profile_id", [] { return Set_current_profile_id(2); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(places_.stamp_file.c_str());
    ASSERT_EQ(c.command(), RESULT_OK);
    std::ifstream stamp(places_.stamp_file);
    long pid = 0;
    stamp >> pid;
    EXPECT_EQ(stamp.good(), c.stamps);
    EXPECT_EQ(pid, c.stamps ? static_cast<long>(getpid()) : 0L);
  }
}

#ifdef ORVIN_LOCK_WORKER_PATH

// A worker process with its standard output on a pipe.
class Worker {
 public:
  Worker(const std::vector<std::string>& args, const std::string& state) {
    int out[2];
    if (pipe(out) != 0) return;
    const std::string setting = "ORVIN_SIM_STATE=" + state;
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("ORVIN_SIM_STATE=", 0) != 0) envp.push_back(*e);
    }
    envp.push_back(const_cast<char*>(setting.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(ORVIN_LOCK_WORKER_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    if (posix_spawn(&pid_, ORVIN_LOCK_WORKER_PATH, &actions, nullptr, argv.data(), envp.data()) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    fd_ = out[0];
  }
  ~Worker() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (fd_ >= 0) close(fd_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // The next line of output, waiting up to ms; "" at the end or on time out.
  std::string Line(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::string();
      pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return std::string();
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Everything up to the end of its output.
  std::vector<std::string> AllLines(int ms) {
    std::vector<std::string> lines;
    for (std::string l = Line(ms); !l.empty(); l = Line(ms)) lines.push_back(l);
    return lines;
  }
  void Kill() { kill(pid_, SIGKILL); }
  int Wait() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

std::string FreshState(const std::string& name) {
  const std::string path = std::string(::testing::TempDir()) + name;
  std::remove(path.c_str());
  return path;
}

long long MonotonicNs() {
  timespec ts = {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct WireCommand {
  long pid;
  long long first, last;
  unsigned result;
  int ok;
};

TEST(SharedLockProcessesTest, EightHostsNeverMeetOnTheWire) {
  // Eight programs at once, each on a field of its own so that what it
  // reads back is what it wrote: the rate, the response time and the
  // lift-off distance of profiles 1 and 2 (one setting command and a read
  // back of the whole profile), profile 3's stages (read, a whole-profile
  // write, a read back) and a reader of profile 3. Each pause takes a
  // fiftieth of its real time, so commands of different processes would
  // overlap without the lock many times over.
  const std::string state = FreshState("eight-hosts.state");
  constexpr int kRounds = 25;
  const std::vector<std::vector<std::string>> jobs = {
      {"rate", "1"}, {"rate", "2"}, {"response", "1"}, {"response", "2"},
      {"lod", "1"},  {"lod", "2"},  {"stages", "3"},   {"stages", "3", "read"}};
  std::vector<std::unique_ptr<Worker>> workers;
  for (const auto& job : jobs) {
    // A job of three words reads that profile, and only reads it.
    std::vector<std::string> args{job[0], std::to_string(kRounds), "0.02", job[1]};
    if (job.size() == 3) args = {"read", std::to_string(kRounds), "0.02", job[1]};
    workers.push_back(std::make_unique<Worker>(args, state));
    ASSERT_GT(workers.back()->pid(), 0);
  }
  std::vector<WireCommand> commands;
  for (auto& w : workers) {
    for (const std::string& line : w->AllLines(60000)) {
      WireCommand c{};
      ASSERT_EQ(std::sscanf(line.c_str(), "command %ld %lld %lld %u %d", &c.pid, &c.first, &c.last,
                            &c.result, &c.ok),
                5)
          << line;
      commands.push_back(c);
    }
    EXPECT_EQ(w->Wait(), 0);
  }
  // 6 x 25 x 2 + 25 x 3 + 25 commands, every one done and right.
  EXPECT_EQ(commands.size(), 400u);
  std::map<unsigned, int> results;
  int wrong = 0;
  for (const WireCommand& c : commands) {
    ++results[c.result];
    wrong += c.ok == 0;
  }
  EXPECT_EQ(results[RESULT_OK], 400);
  EXPECT_EQ(wrong, 0);
  // No command's reports fall inside another process's command.
  std::sort(commands.begin(), commands.end(),
            [](const WireCommand& a, const WireCommand& b) { return a.first < b.first; });
  int overlaps = 0;
  for (size_t k = 1; k < commands.size(); ++k) {
    if (commands[k].pid != commands[k - 1].pid && commands[k].first <= commands[k - 1].last) {
      ++overlaps;
    }
  }
  EXPECT_EQ(overlaps, 0);
}

// The lock the workers over state take, as this process sees it.
device::ProcessLock LockOf(const std::string& state) {
  return device::ProcessLock(device::PlacesFor("file:" + state));
}

TEST(SharedLockProcessesTest, AKilledHolderFreesTheMouseAtOnce) {
  const std::string state = FreshState("killed-holder.state");
  // A profile write with nine macro blocks at ten times its pace: about
  // ten seconds.
  Worker holder({"hold", "10"}, state);
  ASSERT_EQ(holder.Line(10000), "holding");
  EXPECT_EQ(LockOf(state).HolderPid(), holder.pid());
  holder.Kill();
  holder.Wait();
  EXPECT_EQ(LockOf(state).HolderPid(), 0);
  Worker next({"once"}, state);
  unsigned result = 0;
  int reason = 0;
  long long ms = -1;
  const std::string line = next.Line(15000);
  ASSERT_EQ(std::sscanf(line.c_str(), "once %u %d %lld", &result, &reason, &ms), 3) << line;
  EXPECT_EQ(result, RESULT_OK);
  EXPECT_LT(ms, 500);  // no wait for the dead holder's command
}

TEST(SharedLockProcessesTest, AnotherProgramWaitsForTheLongestCommandThenGivesUpWithTheReason) {
  const std::string state = FreshState("long-holder.state");
  // This process holds the lock as a program in a long command would.
  const std::string lock_file = device::PlacesFor("file:" + state).lock_file;
  const int fd = open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  Worker next({"once"}, state);
  unsigned result = 0;
  int reason = 0;
  long long ms = -1;
  const std::string line = next.Line(20000);
  close(fd);
  ASSERT_EQ(std::sscanf(line.c_str(), "once %u %d %lld", &result, &reason, &ms), 3) << line;
  EXPECT_EQ(result, RESULT_FAILED);
  EXPECT_EQ(reason, ORVIN_SEARCH_BUSY);
  EXPECT_GE(ms, static_cast<long long>(core::kLongestCommandMs));
  EXPECT_LT(ms, static_cast<long long>(core::kLongestCommandMs) + 1000);
}

TEST(SharedLockProcessesTest, AChangeReachesAnotherProgramWithinASecond) {
  const std::string state = FreshState("notice.state");
  Worker listener({"listen", "10"}, state);
  ASSERT_EQ(listener.Line(10000), "listening");
  const long long before = MonotonicNs();
  Worker writer({"once"}, state);
  const std::string line = listener.Line(5000);
  long long at = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "changed %lld", &at), 1) << line;
  EXPECT_LT(at - before, 1000000000LL);
  // The writer heard nothing of its own change; the listener one notice.
  EXPECT_EQ(listener.Line(300), "");
}

#endif

}  // namespace
}  // namespace orvin::test
