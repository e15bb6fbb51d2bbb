// SPDX-License-Identifier: MIT
// The listener's hidden window on its own thread, fed WM_DEVICECHANGE
// messages as the system sends them: the decisions reach the host's
// callback and a removal closes the device link. The link runs on the
// simulated mouse; the window and its message loop are the real ones.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <dbt.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device/link.h"
#include "orvin_dll.h"
#include "platform/win/listener_win.h"
#include "sim/sim_mouse.h"
#include "support/device_changes.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

// The simulated mouse behind the link, the Windows listener window for
// the device changes.
class WindowListenerPlatform : public sim::SimPlatform {
 public:
  using sim::SimPlatform::SimPlatform;
  bool StartDeviceNotifications(device::DeviceChangeSink sink) override {
    return platform::win::StartListenerThread(std::move(sink));
  }
};

class WindowsListenerTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    device::SetPlatform(&listener_platform_);
    TakeCodes();
    ASSERT_EQ(Device_change_message(RecordCode), RESULT_OK);
    const HWND before = platform::win::ListenerWindow();
    ASSERT_EQ(Start_device_listener(), RESULT_OK);
    // The window appears on the listener's thread; a short bounded wait.
    for (int i = 0; i < 2000 && platform::win::ListenerWindow() == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    window_ = platform::win::ListenerWindow();
    ASSERT_NE(window_, before) << "the listener window was not created";
  }

  // Sends WM_DEVICECHANGE with a broadcast record carrying path (ASCII, as
  // wide characters); size_cut shortens the record's stated size by that
  // many bytes.
  LRESULT Send(WPARAM event, const std::string& ascii_path,
               DWORD device_type = DBT_DEVTYP_DEVICEINTERFACE, size_t size_cut = 0) {
    const std::wstring path(ascii_path.begin(), ascii_path.end());
    const size_t size =
        offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * sizeof(wchar_t);
    std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD) + 1, 0);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
    record->dbcc_size = static_cast<DWORD>(size - size_cut);
    record->dbcc_devicetype = device_type;
    std::memcpy(record->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return SendMessageW(window_, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
  }

  WindowListenerPlatform listener_platform_{mouse_};
  HWND window_ = nullptr;
};

TEST_F(WindowsListenerTest, HiddenWindowOfItsOwnThread) {
  wchar_t class_name[128] = {};
  ASSERT_GT(GetClassNameW(window_, class_name, 128), 0);
  // This copy's own class, on the module that holds the library's code
  // (here the test program, which links it statically).
  EXPECT_EQ(std::wstring(class_name), platform::win::ListenerWindowClassName());
  EXPECT_EQ(std::wstring(class_name).rfind(platform::win::kListenerWindowClassPrefix, 0), 0u);
  EXPECT_EQ(reinterpret_cast<HMODULE>(GetClassLongPtrW(window_, GCLP_HMODULE)),
            GetModuleHandleW(nullptr));
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(GetWindowLongW(window_, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(GetWindowTextLengthW(window_), 0);
  EXPECT_EQ(GetParent(window_), nullptr);
  EXPECT_NE(GetWindowThreadProcessId(window_, nullptr), GetCurrentThreadId());
}

TEST_F(WindowsListenerTest, ArrivalsAndRemovalsReachTheCallbackAndRemovalClosesTheLink) {
  struct Case {
    const char* what;
    WPARAM event;
    const std::string& path;
    DWORD device_type;
    size_t size_cut;
    std::vector<int> codes;
    bool link_open_after;
  };
  // Cuts the stated size just before "&MI_00&Col01#..." ends the record.
  const size_t cut_before_mi =
      (kAppInterface0.size() + 1 - kAppInterface0.find("&MI_00")) * sizeof(wchar_t);
  const Case cases[] = {
      {"application interface 0 arrives",
       DBT_DEVICEARRIVAL,
       kAppInterface0,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {DEVICE_ARRIVED},
       true},
      {"application interface 1 arrives",
       DBT_DEVICEARRIVAL,
       kAppInterface1,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {},
       true},
      {"boot loader arrives",
       DBT_DEVICEARRIVAL,
       kBootLoader,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {DEVICE_ARRIVED_BOOT_LOADER},
       true},
      {"other vendor's boot-loader id arrives",
       DBT_DEVICEARRIVAL,
       kOtherVendorBootLoaderPid,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {},
       true},
      {"lower-case path arrives",
       DBT_DEVICEARRIVAL,
       kLowerCase,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {},
       true},
      {"path beyond the record's size",
       DBT_DEVICEARRIVAL,
       kAppInterface0,
       DBT_DEVTYP_DEVICEINTERFACE,
       cut_before_mi,
       {},
       true},
      {"application interface 1 removed",
       DBT_DEVICEREMOVECOMPLETE,
       kAppInterface1,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {},
       true},
      {"application interface 0 removed",
       DBT_DEVICEREMOVECOMPLETE,
       kAppInterface0,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {DEVICE_REMOVED},
       false},
      {"other vendor's boot-loader id removed",
       DBT_DEVICEREMOVECOMPLETE,
       kOtherVendorBootLoaderPid,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {DEVICE_REMOVED},
       false},
      {"query remove",
       DBT_DEVICEQUERYREMOVE,
       kAppInterface0,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {},
       true},
      {"remove pending",
       DBT_DEVICEREMOVEPENDING,
       kAppInterface0,
       DBT_DEVTYP_DEVICEINTERFACE,
       0,
       {},
       true},
      {"custom event", DBT_CUSTOMEVENT, kAppInterface0, DBT_DEVTYP_DEVICEINTERFACE, 0, {}, true},
      {"removal of another device type",
       DBT_DEVICEREMOVECOMPLETE,
       kAppInterface0,
       DBT_DEVTYP_HANDLE,
       0,
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Open_q7_device(), 1);
    EXPECT_EQ(Send(c.event, c.path, c.device_type, c.size_cut), 0);
    EXPECT_EQ(TakeCodes(), c.codes);
    EXPECT_EQ(device::LinkIsOpen(), c.link_open_after);
  }
}

TEST_F(WindowsListenerTest, OtherMessagesGoToTheDefaultProcedure) {
  // WM_GETTEXTLENGTH answered by the default procedure: the empty title.
  EXPECT_EQ(SendMessageW(window_, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(SendMessageW(window_, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), 0);
  EXPECT_TRUE(TakeCodes().empty());
}

}  // namespace
}  // namespace orvin::test
