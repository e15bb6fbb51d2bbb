// SPDX-License-Identifier: MIT
// The Linux production backend and the shared library as a host loads it:
// hidapi reached through dlopen, the forwarding exports, the search on a
// hidraw node shared by several collections, errno judged for retries.
//
// FakeHidapi* and NoHidapi* need a stand-in hidapi first on
// LD_LIBRARY_PATH (CTest runs them so) and skip otherwise.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/command_frame.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/hid_api.h"
#include "device/link.h"
#include "device/platform.h"
#include "device/protocol.h"
#include "device/transport.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "platform/linux/platform_hidapi.h"

namespace orvin::test {
namespace {

int CountEntries(const char* dir) {
  DIR* d = opendir(dir);
  if (d == nullptr) return -1;
  int n = 0;
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

// The built shared library, loaded as a host loads it, and unloaded at the
// end.
class LoadedLibrary {
 public:
  LoadedLibrary() : handle_(dlopen(ORVIN_DLL_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  bool ok() const { return handle_ != nullptr; }
  template <typename Fn>
  Fn Get(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

TEST(SharedLibraryTest, LoadingAndUnloadingOpenNoHandleAndStartNoThread) {
  const int fds = CountEntries("/proc/self/fd");
  const int tasks = CountEntries("/proc/self/task");
  {
    LoadedLibrary lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
    EXPECT_EQ(CountEntries("/proc/self/task"), tasks);
  }
  EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
  EXPECT_EQ(CountEntries("/proc/self/task"), tasks);
}

TEST(SharedLibraryTest, ForwardingExportsReachTheInstalledHidapi) {
  void* hidapi = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
  if (hidapi == nullptr) GTEST_SKIP() << "hidapi is not installed";
  dlclose(hidapi);
  LoadedLibrary lib;
  ASSERT_TRUE(lib.ok()) << dlerror();
  uint16_t version = 0;
  EXPECT_EQ(lib.Get<decltype(&Get_dll_version)>("Get_dll_version")(&version), RESULT_OK);
  EXPECT_EQ(version, 50);
  EXPECT_EQ(lib.Get<decltype(&::hid_init)>("hid_init")(), 0);
  // Only a real mouse would be listed; whatever is listed is what was asked.
  hid_device_info* list = lib.Get<decltype(&::hid_enumerate)>("hid_enumerate")(
      protocol::kVendorId, protocol::kProductApplication);
  for (const hid_device_info* d = list; d != nullptr; d = d->next) {
    EXPECT_EQ(d->vendor_id, protocol::kVendorId);
    EXPECT_EQ(d->product_id, protocol::kProductApplication);
  }
  lib.Get<decltype(&::hid_free_enumeration)>("hid_free_enumeration")(list);
  if (list == nullptr) {
    EXPECT_EQ(lib.Get<decltype(&::hid_open)>("hid_open")(protocol::kVendorId,
                                                         protocol::kProductApplication, nullptr),
              nullptr);
  }
  EXPECT_EQ(lib.Get<decltype(&::hid_open_path)>("hid_open_path")("/nonexistent/hidraw"), nullptr);
  EXPECT_NE(lib.Get<decltype(&::hid_error)>("hid_error")(nullptr), nullptr);
  lib.Get<decltype(&::hid_close)>("hid_close")(nullptr);
  EXPECT_EQ(lib.Get<decltype(&::hid_exit)>("hid_exit")(), 0);
}

TEST(HidapiErrnoTest, FailedIoctlsAreJudgedForRetry) {
  struct Case {
    int err;
    bool retryable;
  };
  const Case cases[] = {
      {EPIPE, true},   {EIO, true},     {ETIMEDOUT, true}, {EAGAIN, true},     {EINTR, true},
      {EPROTO, true},  {EILSEQ, true},  {EBUSY, true},     {EINVAL, false},    {0, true},
      {ENODEV, false}, {ENOENT, false}, {EBADF, false},    {ENXIO, false},     {ESHUTDOWN, false},
      {EACCES, false}, {EPERM, false},  {ENOMEM, false},   {EOVERFLOW, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device::IsRetryableError(device::HidErrorFromErrno(c.err)), c.retryable)
        << "errno " << c.err;
  }
}

// ---- with the fake hidapi --------------------------------------------------

struct FakeHidapi {
  void (*reset)();
  int (*calls)(const char*);
  void (*add)(const char*, unsigned short, unsigned short, unsigned short, unsigned short, int,
              const wchar_t*);
  void (*fail_features)(int, int);
  int (*open_devices)();
  const char* (*last_opened)();
};

// The fake when it is the hidapi this process loads, else false.
bool LoadFake(FakeHidapi* fake) {
  void* lib = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return false;
  fake->reset = reinterpret_cast<void (*)()>(dlsym(lib, "fake_hidapi_reset"));
  fake->calls = reinterpret_cast<int (*)(const char*)>(dlsym(lib, "fake_hidapi_calls"));
  fake->add = reinterpret_cast<decltype(fake->add)>(dlsym(lib, "fake_hidapi_add"));
  fake->fail_features =
      reinterpret_cast<decltype(fake->fail_features)>(dlsym(lib, "fake_hidapi_fail_features"));
  fake->open_devices =
      reinterpret_cast<decltype(fake->open_devices)>(dlsym(lib, "fake_hidapi_open_devices"));
  fake->last_opened =
      reinterpret_cast<decltype(fake->last_opened)>(dlsym(lib, "fake_hidapi_last_opened"));
  return fake->reset != nullptr && fake->calls != nullptr && fake->add != nullptr &&
         fake->fail_features != nullptr && fake->open_devices != nullptr &&
         fake->last_opened != nullptr;
}

class FakeHidapiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LoadFake(&fake_)) GTEST_SKIP() << "needs the fake hidapi first on LD_LIBRARY_PATH";
    fake_.reset();
    device::SetPlatform(nullptr);
    Close_device();
    // A keyboard of another vendor; the mouse's interface 0 as hidraw shows
    // it: one node, four collections; its interface 1 on a node of its own.
    fake_.add("/dev/hidraw0", 0x0F0F, 0x0001, 0x0001, 0x0006, 0, nullptr);
    fake_.add("/dev/hidraw1", protocol::kVendorId, protocol::kProductApplication, 0x0001, 0x0002, 0,
              L"A1");
    fake_.add("/dev/hidraw1", protocol::kVendorId, protocol::kProductApplication,
              protocol::kEventUsagePage, protocol::kEventUsage, 0, L"A1");
    fake_.add("/dev/hidraw1", protocol::kVendorId, protocol::kProductApplication,
              protocol::kConfigUsagePage, 3, 0, L"A1");
    fake_.add("/dev/hidraw1", protocol::kVendorId, protocol::kProductApplication,
              protocol::kConfigUsagePage, protocol::kConfigUsage, 0, L"A1");
    fake_.add("/dev/hidraw2", protocol::kVendorId, protocol::kProductApplication, 0x0001, 0x0006, 1,
              L"A1");
  }
  void TearDown() override { Close_device(); }

  FakeHidapi fake_{};
};

// hidapi's enumerate, open and exit replace one global error string with
// no lock of their own (the stand-in does the same): the library's
// searches, its capture's open, the exported hid_* names and Close_device
// on three threads at once must reach them one at a time. Run under
// ThreadSanitizer, which reports any overlap in the stand-in.
TEST_F(FakeHidapiTest, SearchesOnTwoThreadsAndCloseDeviceInALoopReachHidapiOneAtATime) {
  constexpr int kRounds = 200;
  std::atomic<int> opened{0};
  std::thread config([&] {
    for (int i = 0; i < kRounds; ++i) opened += Open_q7_device();
  });
  std::thread events([&] {
    for (int i = 0; i < kRounds; ++i) {
      opened += Open_q7Compliant_device();
      if (hid_device* dev =
              ::hid_open(protocol::kVendorId, protocol::kProductApplication, nullptr)) {
        ::hid_close(dev);
      }
      ::hid_free_enumeration(::hid_enumerate(0, 0));
      ::hid_error(nullptr);
    }
  });
  std::thread closer([&] {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_EQ(Close_device(), RESULT_OK);
      ::hid_exit();
    }
  });
  config.join();
  events.join();
  closer.join();
  EXPECT_GT(opened.load(), 0);
  Close_device();
  device::ReleaseEventCollectionHandleForTests();
  EXPECT_EQ(fake_.open_devices(), 0);
}

TEST_F(FakeHidapiTest, EachForwardingExportReachesHidapiOnce) {
  LoadedLibrary lib;
  ASSERT_TRUE(lib.ok()) << dlerror();
  hid_device* dev = lib.Get<decltype(&::hid_open_path)>("hid_open_path")("/dev/hidraw1");
  ASSERT_NE(dev, nullptr);
  unsigned char buf[64] = {protocol::kCommandReportId};
  wchar_t text[16];
  struct Call {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Call> calls = {
      {"hid_init", [&] { EXPECT_EQ(lib.Get<decltype(&::hid_init)>("hid_init")(), 0); }},
      {"hid_enumerate",
       [&] {
         hid_device_info* list = lib.Get<decltype(&::hid_enumerate)>("hid_enumerate")(0, 0);
         EXPECT_NE(list, nullptr);
         lib.Get<decltype(&::hid_free_enumeration)>("hid_free_enumeration")(list);
       }},
      {"hid_free_enumeration",
       [&] { lib.Get<decltype(&::hid_free_enumeration)>("hid_free_enumeration")(nullptr); }},
      {"hid_write",
       [&] { EXPECT_EQ(lib.Get<decltype(&::hid_write)>("hid_write")(dev, buf, 9), 9); }},
      {"hid_read_timeout",
       [&] {
         EXPECT_EQ(lib.Get<decltype(&::hid_read_timeout)>("hid_read_timeout")(dev, buf, 9, 5), 0);
       }},
      {"hid_read", [&] { EXPECT_EQ(lib.Get<decltype(&::hid_read)>("hid_read")(dev, buf, 9), 0); }},
      {"hid_set_nonblocking",
       [&] {
         EXPECT_EQ(lib.Get<decltype(&::hid_set_nonblocking)>("hid_set_nonblocking")(dev, 1), 0);
       }},
      {"hid_send_feature_report",
       [&] {
         EXPECT_EQ(lib.Get<decltype(&::hid_send_feature_report)>("hid_send_feature_report")(
                       dev, buf, sizeof buf),
                   64);
       }},
      {"hid_get_feature_report",
       [&] {
         EXPECT_EQ(lib.Get<decltype(&::hid_get_feature_report)>("hid_get_feature_report")(
                       dev, buf, sizeof buf),
                   64);
       }},
      {"hid_get_manufacturer_string",
       [&] {
         lib.Get<decltype(&::hid_get_manufacturer_string)>("hid_get_manufacturer_string")(dev, text,
                                                                                          16);
       }},
      {"hid_get_product_string",
       [&] {
         lib.Get<decltype(&::hid_get_product_string)>("hid_get_product_string")(dev, text, 16);
       }},
      {"hid_get_serial_number_string",
       [&] {
         lib.Get<decltype(&::hid_get_serial_number_string)>("hid_get_serial_number_string")(
             dev, text, 16);
       }},
      {"hid_get_indexed_string",
       [&] {
         lib.Get<decltype(&::hid_get_indexed_string)>("hid_get_indexed_string")(dev, 1, text, 16);
       }},
      {"hid_error",
       [&] { EXPECT_STREQ(lib.Get<decltype(&::hid_error)>("hid_error")(dev), L"fake error"); }},
      {"hid_close", [&] { lib.Get<decltype(&::hid_close)>("hid_close")(dev); }},
      {"hid_exit", [&] { EXPECT_EQ(lib.Get<decltype(&::hid_exit)>("hid_exit")(), 0); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    const int before = fake_.calls(c.name);
    c.call();
    EXPECT_EQ(fake_.calls(c.name), before + 1);
  }
  EXPECT_EQ(fake_.open_devices(), 0);

  // hid_open makes its own selection from hidapi's enumeration and never
  // calls hidapi's hid_open.
  const int enumerations = fake_.calls("hid_enumerate");
  const int frees = fake_.calls("hid_free_enumeration");
  const int opens = fake_.calls("hid_open_path");
  hid_device* event = lib.Get<decltype(&::hid_open)>("hid_open")(
      protocol::kVendorId, protocol::kProductApplication, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(fake_.calls("hid_enumerate"), enumerations + 1);
  EXPECT_EQ(fake_.calls("hid_free_enumeration"), frees + 1);
  EXPECT_EQ(fake_.calls("hid_open_path"), opens + 1);
  EXPECT_EQ(fake_.calls("hid_open"), 0);
  lib.Get<decltype(&::hid_close)>("hid_close")(event);
  EXPECT_EQ(lib.Get<decltype(&::hid_open)>("hid_open")(protocol::kVendorId,
                                                       protocol::kProductApplication, L"B2"),
            nullptr);
}

uint8_t LedOn() {
  return core::LockedCommand([] { return true; },
                             [] {
                               auto request = device::MakeCommandReport(protocol::cmd::kLed);
                               request[protocol::kSubOffset] = protocol::sub::kLedOn;
                               device::CommandReport ack{};
                               const auto r = device::Exchange(request.data(), request.size(),
                                                               device::ExchangeSteps{}, ack.data(),
                                                               ack.size());
                               return r.accepted ? uint8_t{RESULT_OK} : uint8_t{RESULT_FAILED};
                             });
}

TEST_F(FakeHidapiTest, SearchKeepsTheConfigCollectionOfASharedNode) {
  LoadedLibrary lib;
  ASSERT_TRUE(lib.ok()) << dlerror();
  uint16_t status = 0;
  EXPECT_EQ(lib.Get<decltype(&Get_device_status)>("Get_device_status")(&status), RESULT_OK);
  EXPECT_EQ(status, 1);
  // The keyboard and the node's other collections are never opened: the
  // node is opened once, for the configuration collection.
  EXPECT_EQ(fake_.calls("hid_open_path"), 1);
  EXPECT_STREQ(fake_.last_opened(), "/dev/hidraw1");
  EXPECT_EQ(fake_.open_devices(), 1);
  EXPECT_EQ(lib.Get<decltype(&Close_device)>("Close_device")(), RESULT_OK);
  // hidapi stays initialised: other threads may still use it.
  EXPECT_EQ(fake_.calls("hid_exit"), 0);
  EXPECT_EQ(fake_.open_devices(), 0);

  // The event collection is kept open past Close_device (until the process
  // ends); this program's own copy of the library is used here so the test
  // can release it.
  EXPECT_EQ(Open_q7Compliant_device(), 1);
  EXPECT_EQ(fake_.open_devices(), 1);
  EXPECT_EQ(Close_device(), RESULT_OK);
  EXPECT_EQ(fake_.open_devices(), 1);
  device::ReleaseEventCollectionHandleForTests();
  EXPECT_EQ(fake_.open_devices(), 0);
}

TEST_F(FakeHidapiTest, FeatureReportErrnoDecidesTheRetry) {
  ASSERT_EQ(LedOn(), RESULT_OK);
  EXPECT_EQ(fake_.calls("hid_send_feature_report"), 1);
  EXPECT_EQ(fake_.calls("hid_get_feature_report"), 1);
  struct Case {
    int err;
    uint8_t expect;
    int expect_sends;
  };
  // One failure each; a retryable one is tried again at once (no pause).
  const Case cases[] = {
      {EPIPE, RESULT_OK, 2}, {ETIMEDOUT, RESULT_OK, 2}, {ENODEV, RESULT_FAILED, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const int before = fake_.calls("hid_send_feature_report");
    fake_.fail_features(1, c.err);
    EXPECT_EQ(LedOn(), c.expect);
    EXPECT_EQ(fake_.calls("hid_send_feature_report") - before, c.expect_sends);
  }
}

// ---- without a usable hidapi --------------------------------------------

TEST(NoHidapiTest, LibraryLoadsAndEveryDeviceCallFails) {
  void* stand_in = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
  const bool incomplete = stand_in != nullptr && dlsym(stand_in, "incomplete_hidapi_marker");
  if (stand_in != nullptr) dlclose(stand_in);
  if (!incomplete) GTEST_SKIP() << "needs the incomplete hidapi first on LD_LIBRARY_PATH";

  LoadedLibrary lib;
  ASSERT_TRUE(lib.ok()) << dlerror();
  const auto reason = lib.Get<decltype(&Get_last_search_reason)>("Get_last_search_reason");
  EXPECT_EQ(reason(), ORVIN_SEARCH_NOT_YET);
  uint16_t status = 0;
  EXPECT_EQ(lib.Get<decltype(&Get_device_status)>("Get_device_status")(&status), RESULT_FAILED);
  EXPECT_EQ(status, RESULT_NO_DEVICE);
  EXPECT_EQ(reason(), ORVIN_SEARCH_NO_HIDAPI);
  EXPECT_EQ(lib.Get<decltype(&Open_q7_device)>("Open_q7_device")(), 0);
  EXPECT_EQ(lib.Get<decltype(&Open_q7bl_device)>("Open_q7bl_device")(), 0);
  EXPECT_EQ(lib.Get<decltype(&Open_q7Compliant_device)>("Open_q7Compliant_device")(), 0);
  EXPECT_EQ(lib.Get<decltype(&Close_device)>("Close_device")(), RESULT_OK);
  EXPECT_EQ(lib.Get<decltype(&::hid_init)>("hid_init")(), -1);
  EXPECT_EQ(lib.Get<decltype(&::hid_enumerate)>("hid_enumerate")(0, 0), nullptr);
  EXPECT_EQ(lib.Get<decltype(&::hid_open)>("hid_open")(protocol::kVendorId,
                                                       protocol::kProductApplication, nullptr),
            nullptr);
  EXPECT_NE(lib.Get<decltype(&::hid_error)>("hid_error")(nullptr), nullptr);
  // The static core of this program judges the same way.
  device::SetPlatform(nullptr);
  EXPECT_EQ(Open_q7_device(), 0);
}

}  // namespace
}  // namespace orvin::test
