// The capture's end over the production backend (hidapi, here the
// stand-in: FakeHidapi* run with it first on LD_LIBRARY_PATH): whatever the
// reader is doing, Close_device returns within a few milliseconds instead
// of waiting for the read's timeout or the pause after it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/platform.h"
#include "device/protocol.h"
#include "orvin_dll.h"

namespace orvin::test {
namespace {

std::atomic<int> g_seen{0};
void ORVIN_CALL Seen(uint8_t*, uint8_t*) { ++g_seen; }

TEST(FakeHidapiCapture, CloseDeviceCutsTheReadAndThePauseShort) {
  void* hidapi = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
  auto reset = hidapi ? reinterpret_cast<void (*)()>(dlsym(hidapi, "fake_hidapi_reset")) : nullptr;
  if (reset == nullptr) GTEST_SKIP() << "needs the fake hidapi first on LD_LIBRARY_PATH";
  auto add = reinterpret_cast<void (*)(const char*, unsigned short, unsigned short, unsigned short,
                                       unsigned short, int, const wchar_t*)>(
      dlsym(hidapi, "fake_hidapi_add"));
  auto push = reinterpret_cast<void (*)(const unsigned char*, size_t)>(
      dlsym(hidapi, "fake_hidapi_push_input"));
  ASSERT_TRUE(add && push);
  reset();
  add("/dev/hidraw5", protocol::kVendorId, protocol::kProductApplication, protocol::kEventUsagePage,
      protocol::kEventUsage, 0, nullptr);
  device::SetPlatform(nullptr);
  const unsigned char report[9] = {3, 2, 1};

  // In a read with nothing coming (it waits up to 100 ms), and in the
  // 80 ms pause after a report.
  for (bool in_pause : {false, true}) {
    SCOPED_TRACE(in_pause ? "in the pause" : "in a read");
    g_seen = 0;
    ASSERT_EQ(Capture_cb_data(&Seen), RESULT_CAPTURE_STARTED);
    if (in_pause) {
      push(report, sizeof report);
      while (g_seen.load() == 0) std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Close_device(), RESULT_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  }
  dlclose(hidapi);
}

}  // namespace
}  // namespace orvin::test
