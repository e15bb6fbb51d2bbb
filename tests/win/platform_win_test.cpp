// The Windows HID class backend against the HID devices of the system it
// runs on. Under wine these are wine's own virtual mouse and keyboard, of
// another vendor: the search must open and read them and report no mouse.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "device/link.h"
#include "device/platform.h"
#include "device/protocol.h"
#include "orvin_dll.h"

namespace orvin::test {
namespace {

class WindowsPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::SetPlatform(nullptr);
    Close_device();
  }
  void TearDown() override { Close_device(); }
};

TEST_F(WindowsPlatformTest, ListsOpensAndReadsThePresentHidInterfaces) {
  device::Platform& platform = device::ProductionPlatform();
  std::vector<device::HidInterfaceInfo> interfaces;
  ASSERT_TRUE(platform.ListInterfaces(&interfaces));
  ASSERT_FALSE(interfaces.empty()) << "the system presents no HID interface to search";
  int read = 0;
  for (const device::HidInterfaceInfo& info : interfaces) {
    EXPECT_FALSE(info.path.empty());
    EXPECT_EQ(info.vendor_id, 0) << "identity comes from the opened interface";
    std::unique_ptr<device::HidDevice> dev = platform.Open(info, device::OpenMode::kSynchronous);
    if (!dev) continue;  // refused by the system: skipped by the search
    uint16_t vid = 0, pid = 0, page = 0, usage = 0;
    ASSERT_TRUE(dev->GetAttributes(&vid, &pid)) << info.path;
    ASSERT_TRUE(dev->GetCaps(&page, &usage)) << info.path;
    EXPECT_NE(vid, 0) << info.path;
    EXPECT_NE(page, 0) << info.path;
    ++read;
  }
  EXPECT_GT(read, 0) << "no interface could be opened and read";
}

TEST_F(WindowsPlatformTest, SearchSkipsOtherDevicesAndReportsNoMouse) {
  uint16_t status = 0;
  EXPECT_EQ(Get_device_status(&status), RESULT_FAILED);
  EXPECT_EQ(status, RESULT_NO_DEVICE);
  EXPECT_FALSE(device::LinkIsOpen());
  EXPECT_EQ(Open_q7_device(), 0);
  EXPECT_EQ(Open_q7bl_device(), 0);
  EXPECT_EQ(Open_q7Compliant_device(), 0);
}

TEST_F(WindowsPlatformTest, EventCollectionReadTimesOutWithoutInput) {
  // An overlapped read on an interface with no pending input ends after
  // its bounded wait with nothing read, and cancels cleanly.
  device::Platform& platform = device::ProductionPlatform();
  std::vector<device::HidInterfaceInfo> interfaces;
  ASSERT_TRUE(platform.ListInterfaces(&interfaces));
  for (const device::HidInterfaceInfo& info : interfaces) {
    std::unique_ptr<device::HidDevice> dev = platform.Open(info, device::OpenMode::kOverlapped);
    if (!dev) continue;
    uint8_t buf[64] = {};
    const int got = dev->ReadInput(buf, sizeof buf, 20);
    EXPECT_LE(got, static_cast<int>(sizeof buf)) << info.path;
    EXPECT_GE(got, 0) << info.path;
  }
}

TEST_F(WindowsPlatformTest, CancelReadsEndsAWaitingOverlappedReadAndEveryLaterOne) {
  // The capture's end: a read waiting for input with a long timeout ends
  // as soon as another thread cancels it, and later reads end at once.
  device::Platform& platform = device::ProductionPlatform();
  std::vector<device::HidInterfaceInfo> interfaces;
  ASSERT_TRUE(platform.ListInterfaces(&interfaces));
  int tried = 0;
  for (const device::HidInterfaceInfo& info : interfaces) {
    std::unique_ptr<device::HidDevice> dev = platform.Open(info, device::OpenMode::kOverlapped);
    if (!dev) continue;
    ++tried;
    int got = -2;
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
      uint8_t buf[64] = {};
      got = dev->ReadInput(buf, sizeof buf, 5000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dev->CancelReads();
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000))
        << info.path;
    EXPECT_GE(got, 0) << info.path;
    uint8_t buf[64] = {};
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->ReadInput(buf, sizeof buf, 5000), 0) << info.path;
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(500))
        << info.path;
  }
  if (tried == 0) GTEST_SKIP() << "no HID interface could be opened";
}

}  // namespace
}  // namespace orvin::test
