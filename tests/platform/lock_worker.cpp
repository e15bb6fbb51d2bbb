// SPDX-License-Identifier: MIT
// A host for the tests of the shared lock: several of these run at once
// over one simulated mouse (the state file ORVIN_SIM_STATE names), each
// printing what the test judges, one line at a time.
//
//   lock_worker rate ROUNDS PACE [PROFILE]
//                                    alternates a profile's report rate
//                                    (500/1000 Hz; profile 1 by default)
//                                    and reads the profile back
//   lock_worker response ROUNDS PACE PROFILE
//                                    alternates a profile's button
//                                    response time (4/12) and reads it back
//   lock_worker lod ROUNDS PACE PROFILE
//                                    alternates a profile's lift-off
//                                    distance (0/1) and reads it back
//   lock_worker read ROUNDS PACE PROFILE
//                                    reads a profile, which must be the
//                                    one asked for
//   lock_worker stages ROUNDS PACE [PROFILE]
//                                    writes a profile's resolution stages
//                                    (profile 2 by default) and reads the
//                                    profile back
//   lock_worker hold PACE            one long command (every button a
//                                    macro), "holding" on its first report
//   lock_worker once                 one command: "once RESULT REASON MS END",
//                                    END the monotonic time (ns) it ended
//   lock_worker listen SECONDS       "changed NS" for every DEVICE_CHANGED
//   lock_worker once-listening SECONDS
//                                    listens, then "listening", then one
//                                    command as once does, then listens on:
//                                    a program that must not hear its own
//                                    change
//
// Each command prints "command PID FIRST LAST RESULT OK": the monotonic
// times (ns) of its first and last report on the wire, its result, and
// whether what it read back was what it wrote (1) or not (0). The
// monotonic clock is the system's, the same in every process (Linux and
// Windows).
#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "orvin_diag.h"
#include "orvin_dll.h"
#include "orvin_sim.h"

namespace {

std::atomic<long long> g_first{0};
std::atomic<long long> g_last{0};
std::atomic<bool> g_say_holding{false};

long long Now() {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
}

long ProcessId() {
#if defined(_WIN32)
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

// Every report written and read is a debug line, on the calling thread.
void ORVIN_CALL OnLog(int32_t level, const char* line) {
  if (level != ORVIN_LOG_DEBUG) return;
  if (std::strncmp(line, "sent", 4) != 0 && std::strncmp(line, "read", 4) != 0) return;
  const long long now = Now();
  long long zero = 0;
  g_first.compare_exchange_strong(zero, now);
  g_last.store(now);
  if (g_say_holding.exchange(false)) {
    std::printf("holding\n");
    std::fflush(stdout);
  }
}

void Report(uint8_t result, bool ok) {
  std::printf("command %ld %lld %lld %u %d\n", ProcessId(), g_first.load(), g_last.load(),
              static_cast<unsigned>(result), ok ? 1 : 0);
  std::fflush(stdout);
  g_first.store(0);
  g_last.store(0);
}

ProfileData g_profile;

int RateRounds(int rounds, uint32_t profile) {
  for (int k = 0; k < rounds; ++k) {
    const int32_t rate = k % 2 == 0 ? 500 : 1000;
    Report(Set_polling_rate(profile, rate), true);
    std::memset(&g_profile, 0, sizeof g_profile);
    const uint8_t r = Read_profile_data(profile, &g_profile);
    // The image keeps the rate's code: 2 for 500 Hz, 1 for 1000 Hz.
    Report(r, r == RESULT_OK && g_profile.reportRate == (rate == 500 ? 2 : 1));
  }
  return 0;
}

int ResponseRounds(int rounds, uint32_t profile) {
  for (int k = 0; k < rounds; ++k) {
    const uint8_t value = k % 2 == 0 ? 4 : 12;
    Report(Set_button_response_time(profile, value), true);
    std::memset(&g_profile, 0, sizeof g_profile);
    const uint8_t r = Read_profile_data(profile, &g_profile);
    Report(r, r == RESULT_OK && g_profile.buttonResponseTime == value);
  }
  return 0;
}

int LodRounds(int rounds, uint32_t profile) {
  for (int k = 0; k < rounds; ++k) {
    const uint32_t value = static_cast<uint32_t>(k % 2);
    Report(Set_lod(profile, value), true);
    std::memset(&g_profile, 0, sizeof g_profile);
    const uint8_t r = Read_profile_data(profile, &g_profile);
    Report(r, r == RESULT_OK && g_profile.liftOffDistance == value);
  }
  return 0;
}

int ReadRounds(int rounds, uint32_t profile) {
  for (int k = 0; k < rounds; ++k) {
    std::memset(&g_profile, 0, sizeof g_profile);
    const uint8_t r = Read_profile_data(profile, &g_profile);
    Report(r, r == RESULT_OK && g_profile.profileId == profile);
  }
  return 0;
}

int StageRounds(int rounds, uint32_t profile) {
  for (int k = 0; k < rounds; ++k) {
    const uint16_t dpi = static_cast<uint16_t>(800 + 100 * (k % 8));
    std::memset(&g_profile, 0, sizeof g_profile);
    uint8_t r = Read_profile_data(profile, &g_profile);
    Report(r, r == RESULT_OK);
    if (r != RESULT_OK) continue;
    g_profile.profileId = profile;
    g_profile.stages.stage[0].dpiX = dpi;
    g_profile.stages.stage[0].dpiY = dpi;
    Report(Write_profile_data(profile, &g_profile), true);
    std::memset(&g_profile, 0, sizeof g_profile);
    r = Read_profile_data(profile, &g_profile);
    Report(r, r == RESULT_OK && g_profile.stages.stage[0].dpiX == dpi &&
                  g_profile.profileId == profile);
  }
  return 0;
}

int Hold() {
  std::memset(&g_profile, 0, sizeof g_profile);
  g_profile.profileId = 3;
  g_profile.stages.stageCount = 1;
  g_profile.stages.activeStage = 1;
  for (uint32_t k = 0; k < 9; ++k) {
    ButtonSetting& b = g_profile.buttons[k];
    b.buttonNumber = k + 1;
    b.actionType = 17;  // a macro: one block each
    b.eventCount = 1;
    b.events[0].keyCode = 0x41;
  }
  g_say_holding.store(true);
  Report(Write_profile_data(3, &g_profile), true);
  return 0;
}

int Once() {
  const auto start = std::chrono::steady_clock::now();
  const uint8_t r = Set_led_on();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  std::printf("once %u %d %lld %lld\n", static_cast<unsigned>(r),
              static_cast<int>(Get_last_search_reason()), static_cast<long long>(ms), Now());
  std::fflush(stdout);
  return 0;
}

void ORVIN_CALL OnChange(uint8_t* code) {
  if (*code != DEVICE_CHANGED) return;
  std::printf("changed %lld\n", Now());
  std::fflush(stdout);
}

int Listen(int seconds, bool once_first) {
  Device_change_message(&OnChange);
  if (Start_device_listener() != RESULT_OK) return 1;
  std::printf("listening\n");
  std::fflush(stdout);
  if (once_first) Once();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
#if defined(_WIN32)
  // Windows' C library knows no line buffering: every line goes at once.
  setvbuf(stdout, nullptr, _IONBF, 0);
#else
  setvbuf(stdout, nullptr, _IOLBF, 0);
#endif
  Set_log_callback(&OnLog, ORVIN_LOG_DEBUG);
  const auto profile_or = [&](uint32_t fallback) {
    return argc == 5 ? static_cast<uint32_t>(std::atoi(argv[4])) : fallback;
  };
  using Rounds = int (*)(int, uint32_t);
  struct Mode {
    const char* name;
    Rounds rounds;
    uint32_t profile;  // 0: it must be given
  };
  const Mode modes[] = {{"rate", RateRounds, 1},
                        {"response", ResponseRounds, 0},
                        {"lod", LodRounds, 0},
                        {"stages", StageRounds, 2},
                        {"read", ReadRounds, 0}};
  for (const Mode& m : modes) {
    if (mode != m.name || (argc != 4 && argc != 5) || (m.profile == 0 && argc != 5)) continue;
    Sim_set_pace(std::atof(argv[3]));
    return m.rounds(std::atoi(argv[2]), profile_or(m.profile));
  }
  if (mode == "hold" && argc == 3) {
    Sim_set_pace(std::atof(argv[2]));
    return Hold();
  }
  if (mode == "once") return Once();
  if (mode == "listen" && argc == 3) return Listen(std::atoi(argv[2]), false);
  if (mode == "once-listening" && argc == 3) return Listen(std::atoi(argv[2]), true);
  return 2;
}
