// SPDX-License-Identifier: MIT
// The notice of another program's change on Windows: across processes over
// the simulated library (tests/platform/lock_worker.cpp, one state file),
// and into the system listener's thread from a stamp in the user's
// runtime folder.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/process_lock.h"
#include "orvin_dll.h"
#include "platform/win/hid_class.h"
#include "platform/win/listener_win.h"
#include "support/device_changes.h"
#include "support/sim_fixture.h"
#include "support/win_library.h"

namespace orvin::test {
namespace {

#ifdef ORVIN_LOCK_WORKER_PATH

// A worker process with its standard output on a pipe. Its environment
// is this process's, with ORVIN_SIM_STATE naming the state file.
class WinWorker {
 public:
  WinWorker(const std::vector<std::string>& args, const std::string& state) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE write_end = nullptr;
    if (CreatePipe(&out_, &write_end, &inherit, 0) == 0) return;
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    std::string command = "\"" + HostPath(ORVIN_LOCK_WORKER_PATH) + "\"";
    for (const std::string& a : args) command += " " + a;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    SetEnvironmentVariableA("ORVIN_SIM_STATE", state.c_str());
    PROCESS_INFORMATION started = {};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &started) != 0) {
      process_ = started.hProcess;
      CloseHandle(started.hThread);
    }
    SetEnvironmentVariableA("ORVIN_SIM_STATE", nullptr);
    CloseHandle(write_end);
  }
  ~WinWorker() {
    if (process_ != nullptr) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 10000);
      CloseHandle(process_);
    }
    if (out_ != nullptr) CloseHandle(out_);
  }
  WinWorker(const WinWorker&) = delete;
  WinWorker& operator=(const WinWorker&) = delete;

  bool started() const { return process_ != nullptr; }

  // The next line of output (without its line end), waiting up to ms; ""
  // at the end or on time out.
  std::string Line(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::string();
      DWORD ready = 0;
      if (PeekNamedPipe(out_, nullptr, 0, nullptr, &ready, nullptr) == 0) return std::string();
      if (ready == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      char chunk[4096];
      DWORD n = 0;
      if (ReadFile(out_, chunk, sizeof chunk, &n, nullptr) == 0 || n == 0) return std::string();
      buffer_.append(chunk, n);
    }
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE out_ = nullptr;
  std::string buffer_;
};

TEST(ChangeNoticeProcessesTest, EveryOtherProgramHearsAChangeWithinASecondAndItsWriterDoesNot) {
  const std::string state = std::string(::testing::TempDir()) + "win-notice.state";
  DeleteFileA(state.c_str());
  // Two programs listening, then a third that listens too and changes the
  // mouse. wine starts a program in about half a second, more under load.
  WinWorker first({"listen", "60"}, state);
  WinWorker second({"listen", "60"}, state);
  ASSERT_TRUE(first.started() && second.started());
  ASSERT_EQ(first.Line(60000), "listening");
  ASSERT_EQ(second.Line(60000), "listening");
  WinWorker writer({"once-listening", "2"}, state);
  ASSERT_TRUE(writer.started());
  ASSERT_EQ(writer.Line(60000), "listening");
  const std::string once = writer.Line(60000);
  unsigned result = 0;
  int reason = 0;
  long long ms = 0, ended = 0;
  ASSERT_EQ(std::sscanf(once.c_str(), "once %u %d %lld %lld", &result, &reason, &ms, &ended), 4)
      << once;
  ASSERT_EQ(result, RESULT_OK);
  for (WinWorker* listener : {&first, &second}) {
    const std::string line = listener->Line(5000);
    long long at = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "changed %lld", &at), 1) << line;
    // The stamp is written as the command's turn ends, a moment before
    // the command returns: the notice may come before "ended".
    EXPECT_LT(at - ended, 1000000000LL);
    EXPECT_GT(at - ended, -1000000000LL);
    // One notice for one change.
    EXPECT_EQ(listener->Line(1000), "");
  }
  // The writer heard nothing of its own change up to its end.
  EXPECT_EQ(writer.Line(30000), "");
}

#endif

// The system listener's own watch: the hidden window's thread, started as
// Start_device_listener starts it, over a simulated mouse.
class WindowStampPlatform : public sim::SimPlatform {
 public:
  using sim::SimPlatform::SimPlatform;
  bool StartDeviceNotifications(device::DeviceChangeSink sink) override {
    return platform::win::StartListenerThread(std::move(sink));
  }
};

class ListenerStampTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // A runtime folder of this test's own (it lies in the temporary
    // folder): the listeners of other tests running meanwhile hear
    // nothing of its stamps. Not in the test's own temporary folder, which
    // is removed at exit while the listener still watches this one.
    char system_temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH + 1, system_temp), 0u);
    const std::string temp = std::string(system_temp) + "orvin-stamp-test-" +
                             std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(temp.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", temp.c_str());
    device::SetPlatform(&platform_);
    ASSERT_EQ(Device_change_message(RecordCode), RESULT_OK);
    ASSERT_EQ(Start_device_listener(), RESULT_OK);
    TakeCodes();
    places_ = device::PlacesFor("\\\\?\\HID#VID_3F1C&PID_2A17&MI_00#stamp-test");
    ASSERT_EQ(places_.stamp_file.rfind(temp, 0), 0u) << places_.stamp_file;
  }
  void TearDown() override {
    // The folders stay: the listener watches one of them to the end.
    DeleteFileW(platform::win::Utf8ToWide(places_.stamp_file.c_str()).c_str());
    SimTest::TearDown();
  }
  // Writes a stamp as process pid would.
  void Stamp(unsigned long pid) {
    static unsigned long long count = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%010lu %020llu\n", pid, ++count);
    const HANDLE file =
        CreateFileW(platform::win::Utf8ToWide(places_.stamp_file.c_str()).c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_NE(WriteFile(file, text, 32, &written, nullptr), 0);
    CloseHandle(file);
  }
  // The codes reported within ms.
  std::vector<int> CodesWithin(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return TakeCodes();
  }
  WindowStampPlatform platform_{mouse_};
  device::SharedPlaces places_;
};

TEST_F(ListenerStampTest, AnotherProgramsStampIsReportedOnceAndThisProcesssNever) {
  // The watch starts on the listener's thread a moment after its window:
  // another program's stamps, one every 100 ms, until the first is heard.
  std::vector<int> codes;
  for (int i = 0; i < 50 && codes.empty(); ++i) {
    Stamp(1);
    codes = CodesWithin(100);
  }
  ASSERT_EQ(codes, std::vector<int>{DEVICE_CHANGED});
  EXPECT_TRUE(CodesWithin(300).empty());  // once
  // A stamp of the simulated mouse's state file, in the same folder, is
  // not a real mouse's: the system listener leaves it to the simulation.
  const std::string file_stamp = device::PlacesFor("file:C:\\mouse.state").stamp_file;
  ASSERT_EQ(file_stamp.rfind(device::RuntimeFolder(), 0), 0u);
  {
    const HANDLE file = CreateFileW(platform::win::Utf8ToWide(file_stamp.c_str()).c_str(),
                                    GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "0000000001 00000000000000000001\n", 32, &written, nullptr);
    CloseHandle(file);
  }
  EXPECT_TRUE(CodesWithin(500).empty());
  DeleteFileW(platform::win::Utf8ToWide(file_stamp.c_str()).c_str());
  device::SharedPlaces own;
  own.stamp_file = places_.stamp_file;
  ASSERT_TRUE(device::WriteChangeStamp(own));
  EXPECT_TRUE(CodesWithin(500).empty());
  // The watch still hears the next one, within a second.
  const auto before = std::chrono::steady_clock::now();
  Stamp(1);
  for (int i = 0; i < 100 && codes.size() < 2; ++i) {
    const std::vector<int> more = CodesWithin(10);
    codes.insert(codes.end(), more.begin(), more.end());
  }
  EXPECT_EQ(codes, (std::vector<int>{DEVICE_CHANGED, DEVICE_CHANGED}));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

}  // namespace
}  // namespace orvin::test
