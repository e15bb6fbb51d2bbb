// SPDX-License-Identifier: MIT
// A Windows host frees the library after starting the device-change
// listener: the listener's thread and window live on, so the library must
// stay loaded. The test loads the built DLL, starts the listener, closes,
// frees the DLL, and then sends the listener's window a device arrival,
// which the library's window procedure handles and reports.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <dbt.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "orvin_dll.h"
#include "support/win_library.h"

namespace orvin::test {
namespace {

std::atomic<int> g_arrivals{0};
void ORVIN_CALL CountArrival(uint8_t* code) {
  if (*code == DEVICE_ARRIVED) ++g_arrivals;
}

// The listener window of this process whose class the DLL registered on
// its own module (tests in other processes may have one of their own), or
// null.
HWND OwnListenerWindow(HMODULE dll) {
  for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, nullptr); w != nullptr;
       w = FindWindowExW(nullptr, w, nullptr, nullptr)) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process != GetCurrentProcessId()) continue;
    wchar_t name[128] = {};
    GetClassNameW(w, name, 128);
    if (std::wstring(name).rfind(L"device message window", 0) != 0) continue;
    if (reinterpret_cast<HMODULE>(GetClassLongPtrW(w, GCLP_HMODULE)) == dll) return w;
  }
  return nullptr;
}

TEST(DllUnloadTest, TheListenerOutlivesFreeLibraryAndStillHandlesAnArrival) {
  const std::string dll = HostPath(ORVIN_DLL_PATH);
  HMODULE module = LoadLibraryA(dll.c_str());
  ASSERT_NE(module, nullptr) << dll << " error " << GetLastError();
  auto on_change =
      LibraryExport<int32_t(ORVIN_CALL*)(DeviceChangeCallback)>(module, "Device_change_message");
  auto start = LibraryExport<int32_t(ORVIN_CALL*)()>(module, "Start_device_listener");
  auto close_device = LibraryExport<uint8_t(ORVIN_CALL*)()>(module, "Close_device");
  ASSERT_TRUE(on_change && start && close_device);
  ASSERT_EQ(on_change(&CountArrival), RESULT_OK);
  ASSERT_EQ(start(), RESULT_OK);
  HWND window = nullptr;
  for (int i = 0; i < 2000 && window == nullptr; ++i) {
    window = OwnListenerWindow(module);
    if (window == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(window, nullptr) << "the listener window was not created";
  close_device();
  EXPECT_TRUE(FreeLibrary(module));

  // Still loaded, and its window procedure still runs.
  HMODULE again = nullptr;
  EXPECT_TRUE(
      GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, dll.c_str(), &again));
  EXPECT_EQ(again, module);
  const std::wstring path =
      L"\\\\?\\HID#VID_3F1C&PID_2A17&MI_00&Col01#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-"
      L"001111000030}";
  const size_t size =
      offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * sizeof(wchar_t);
  std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD) + 1, 0);
  auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
  record->dbcc_size = static_cast<DWORD>(size);
  record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  std::memcpy(record->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(
      SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(record)),
      0);
  EXPECT_EQ(g_arrivals.load(), 1);
}

}  // namespace
}  // namespace orvin::test
