// SPDX-License-Identifier: MIT
// The shared library's lifetime as a host sees it, cycle after cycle: load
// it, open the mouse, send a command, capture an event, close, unload.
// After every cycle the library is gone from the process and the process
// holds as many threads, descriptors and hidapi devices as before.
//
// Runs on the stand-in hidapi (FakeHidapi*: CTest puts it first on
// LD_LIBRARY_PATH). ORVIN_LIFETIME_CYCLES cycles (default 50;
// scripts/soak.sh runs 1,000).
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "device/protocol.h"
#include "orvin_dll.h"

namespace orvin::test {
namespace {

int Entries(const char* dir) {
  DIR* d = opendir(dir);
  if (d == nullptr) return -1;
  int n = 0;
  while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

std::atomic<int> g_captured_events{0};
void ORVIN_CALL CountEvent(uint8_t* code, uint8_t* value) {
  if (*code == 1 && *value == 7) ++g_captured_events;
}

TEST(FakeHidapiLifetime, LoadCommandCaptureCloseUnloadLeavesNothingBehind) {
  void* hidapi = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
  auto reset = hidapi ? reinterpret_cast<void (*)()>(dlsym(hidapi, "fake_hidapi_reset")) : nullptr;
  if (reset == nullptr) GTEST_SKIP() << "needs the fake hidapi first on LD_LIBRARY_PATH";
  auto add = reinterpret_cast<void (*)(const char*, unsigned short, unsigned short, unsigned short,
                                       unsigned short, int, const wchar_t*)>(
      dlsym(hidapi, "fake_hidapi_add"));
  auto push = reinterpret_cast<void (*)(const unsigned char*, size_t)>(
      dlsym(hidapi, "fake_hidapi_push_input"));
  auto add_pollable =
      reinterpret_cast<int (*)(const char*, unsigned short, unsigned short, unsigned short,
                               unsigned short, int, const wchar_t*)>(
          dlsym(hidapi, "fake_hidapi_add_pollable"));
  auto open_devices = reinterpret_cast<int (*)()>(dlsym(hidapi, "fake_hidapi_open_devices"));
  ASSERT_TRUE(add && add_pollable && push && open_devices);
  reset();
  // The mouse's interface 0: the event collection and the configuration
  // collection on one node, a node the capture's reader polls (so the
  // descriptors it opens for that are counted too).
  char dir[] = "/tmp/orvin_lifetime.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string node = std::string(dir) + "/hidraw3";
  ASSERT_EQ(add_pollable(node.c_str(), protocol::kVendorId, protocol::kProductApplication,
                         protocol::kEventUsagePage, protocol::kEventUsage, 0, nullptr),
            0);
  add(node.c_str(), protocol::kVendorId, protocol::kProductApplication, protocol::kConfigUsagePage,
      protocol::kConfigUsage, 0, nullptr);

  const char* size = std::getenv("ORVIN_LIFETIME_CYCLES");
  const int cycles = size != nullptr && *size != '\0' ? std::atoi(size) : 50;
  std::thread([] {}).join();  // a sanitizer's helper thread, if any, exists now
  const int threads = Entries("/proc/self/task");
  const int fds = Entries("/proc/self/fd");
  const unsigned char report[9] = {3, 1, 7};

  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    void* lib = dlopen(ORVIN_DLL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto open = reinterpret_cast<decltype(&Open_q7_device)>(dlsym(lib, "Open_q7_device"));
    // The command with the shortest pause (30 ms).
    auto command =
        reinterpret_cast<decltype(&Set_angle_snapping)>(dlsym(lib, "Set_angle_snapping"));
    auto capture = reinterpret_cast<decltype(&Capture_cb_data)>(dlsym(lib, "Capture_cb_data"));
    auto close_device = reinterpret_cast<decltype(&Close_device)>(dlsym(lib, "Close_device"));
    ASSERT_TRUE(open && command && capture && close_device);

    ASSERT_EQ(open(), 1);
    ASSERT_EQ(command(1, 1), RESULT_OK);
    g_captured_events = 0;
    ASSERT_EQ(capture(&CountEvent), RESULT_CAPTURE_STARTED);
    push(report, sizeof report);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_captured_events.load() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(g_captured_events.load(), 1);
    ASSERT_EQ(close_device(), RESULT_OK);
    ASSERT_EQ(dlclose(lib), 0);

    EXPECT_EQ(dlopen(ORVIN_DLL_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    ASSERT_EQ(Entries("/proc/self/task"), threads);
    ASSERT_EQ(Entries("/proc/self/fd"), fds);
    ASSERT_EQ(open_devices(), 0);
  }
  reset();  // removes the node
  rmdir(dir);
  dlclose(hidapi);
}

}  // namespace
}  // namespace orvin::test
