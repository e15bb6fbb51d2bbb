// SPDX-License-Identifier: MIT
// The focus on Windows: SetWinEventHook with EVENT_SYSTEM_FOREGROUND,
// out of context, so the system calls the hook on the service's own
// thread from its message loop when another window comes to the front;
// EVENT_OBJECT_NAMECHANGE follows the title of the window in front. The
// window's class (GetClassNameW), title and process (its program from
// QueryFullProcessImageNameW) are read when it comes.
#include <windows.h>

#include <string>

#include "autoprofile/focus_source.h"
#include "forms/utf8_paths.h"

namespace orvin::autoprofile {
namespace {

class WindowsSource;
WindowsSource* g_source = nullptr;  // the hook's callback has no context argument

class WindowsSource : public FocusSource {
 public:
  explicit WindowsSource(FocusSink sink) : sink_(std::move(sink)) {}
  ~WindowsSource() override {
    if (foreground_hook_ != nullptr) UnhookWinEvent(foreground_hook_);
    if (name_hook_ != nullptr) UnhookWinEvent(name_hook_);
    g_source = nullptr;
  }
  const char* Name() const override { return "windows"; }
  int Fd() const override { return -1; }  // events come through the thread's message loop
  bool Dispatch() override { return true; }

  bool Start(std::string* why) {
    g_source = this;
    foreground_hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                       &WindowsSource::OnEvent, 0, 0,
                                       WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    name_hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                 &WindowsSource::OnEvent, 0, 0,
                                 WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (foreground_hook_ == nullptr) {
      *why =
          "the system refused the foreground hook (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    Report(GetForegroundWindow());
    return true;
  }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD,
                               DWORD) {
    if (g_source == nullptr || window == nullptr || object != OBJID_WINDOW) return;
    if (event == EVENT_OBJECT_NAMECHANGE && window != GetForegroundWindow()) return;
    g_source->Report(window);
  }

  void Report(HWND hwnd) {
    Window w;
    w.id = reinterpret_cast<uintptr_t>(hwnd);
    if (hwnd != nullptr) {
      wchar_t text[512];
      if (GetClassNameW(hwnd, text, 512) > 0) w.window_class = forms::Utf8FromWide(text);
      if (GetWindowTextW(hwnd, text, 512) > 0) w.title = forms::Utf8FromWide(text);
      DWORD pid = 0;
      GetWindowThreadProcessId(hwnd, &pid);
      w.pid = pid;
      w.executable = ExecutableOfPid(pid);
    }
    sink_(w);
  }

  FocusSink sink_;
  HWINEVENTHOOK foreground_hook_ = nullptr;
  HWINEVENTHOOK name_hook_ = nullptr;
};

}  // namespace

std::unique_ptr<FocusSource> OpenWindowsSource(FocusSink sink, std::string* why) {
  auto source = std::make_unique<WindowsSource>(std::move(sink));
  if (!source->Start(why)) return nullptr;
  return source;
}

}  // namespace orvin::autoprofile
