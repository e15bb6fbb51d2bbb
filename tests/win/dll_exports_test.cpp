// SPDX-License-Identifier: MIT
// The built orvin_dll.dll as a Windows host sees it: loaded by path, every
// name of the export list found undecorated, called with the C calling
// convention, and no thread started or handle left by loading and unloading
// it.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <fstream>
#include <string>

#include "orvin_dll.h"
#include "support/win_library.h"

namespace orvin::test {
namespace {

int ThreadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

TEST(DllExportsTest, EveryListedNameIsExportedUndecoratedAndCallable) {
  const std::string dll = HostPath(ORVIN_DLL_PATH);
  const int threads_before = ThreadsOfThisProcess();
  DWORD handles_before = 0, handles_loaded = 0, handles_after = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles_before));
  HMODULE module = LoadLibraryA(dll.c_str());
  ASSERT_NE(module, nullptr) << dll << " error " << GetLastError();
  EXPECT_EQ(ThreadsOfThisProcess(), threads_before) << "loading started a thread";
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles_loaded));
  EXPECT_EQ(handles_loaded, handles_before) << "loading opened a handle";

  std::ifstream list(HostPath(ORVIN_SOURCE_DIR "/core/exports.txt"));
  ASSERT_TRUE(list.is_open());
  std::string name;
  int names = 0;
  while (std::getline(list, name)) {
    if (name.empty()) continue;
    ++names;
    EXPECT_NE(GetProcAddress(module, name.c_str()), nullptr) << name;
  }
  EXPECT_GT(names, 0);

  using GetDllVersion = int32_t(ORVIN_CALL*)(uint16_t*);
  // Through void*: FARPROC has no arguments of its own.
  auto get_dll_version = reinterpret_cast<GetDllVersion>(
      reinterpret_cast<void*>(GetProcAddress(module, "Get_dll_version")));
  ASSERT_NE(get_dll_version, nullptr);
  uint16_t version = 0;
  EXPECT_EQ(get_dll_version(&version), RESULT_OK);
  EXPECT_EQ(version, ORVIN_DLL_VERSION);

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(ThreadsOfThisProcess(), threads_before) << "unloading left a thread";
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles_after));
  EXPECT_EQ(handles_after, handles_before) << "the library left a handle open";
}

}  // namespace
}  // namespace orvin::test
