// SPDX-License-Identifier: MIT
#include "platform/win/listener_win.h"

#include <dbt.h>

#include <atomic>
#include <cstddef>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "notify/change_stamp.h"
#include "notify/system_listener.h"
#include "platform/win/hid_class.h"

namespace orvin::platform::win {
namespace {

using device::DeviceChangeEvent;
using device::DeviceChangeSink;

static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) == 32, "notification filter is 32 bytes");
static_assert(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_devicetype) == 4,
              "device type at byte 4");
static_assert(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) == 28, "path at byte 28");

std::atomic<HWND> g_listener_window{nullptr};

// Decodes the message and hands it to the window's sink. Nothing may
// unwind through the system's frames, so an exception ends here.
LRESULT HandleDeviceChange(const DeviceChangeSink* sink, WPARAM event, LPARAM notification) {
  if (sink == nullptr || !*sink) return 0;
  try {
    (*sink)(DecodeDeviceChange(event, notification));
  } catch (...) {
  }
  return 0;
}

LRESULT CALLBACK ListenerWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // The sink rides in on the creation parameters, before any other
    // message could need it.
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == WM_DEVICECHANGE) {
    const auto* sink =
        reinterpret_cast<const DeviceChangeSink*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return HandleDeviceChange(sink, wparam, lparam);
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The module holding this code: the library's own, not the host's.
HINSTANCE LibraryModule() {
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ListenerWindowProc), &self);
  return self;
}

// Registers the class on the library's own module under this copy's name
// (a second listener of the same copy finds it registered, which is fine)
// and creates the hidden window. Another copy of the library in the
// process registers a class of its own, with its own window procedure.
// The window is never shown.
HWND CreateNotificationWindow(DeviceChangeSink* sink) {
  HINSTANCE module = LibraryModule();
  if (module == nullptr) return nullptr;
  const std::wstring class_name = ListenerWindowClassName();
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = ListenerWindowProc;
  window_class.hInstance = module;
  window_class.lpszClassName = class_name.c_str();
  if (RegisterClassW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return nullptr;
  }
  HWND hwnd =
      CreateWindowExW(0, class_name.c_str(), L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, module, sink);
  if (hwnd != nullptr) g_listener_window.store(hwnd);
  return hwnd;
}

// Asks for arrival and removal notifications of every HID device
// interface, sent to the window. Never undone.
bool RegisterHidNotifications(HWND hwnd) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  HidD_GetHidGuid(&filter.dbcc_classguid);
  return RegisterDeviceNotificationW(hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE) != nullptr;
}

// Hands the sink the notice that another program changed the mouse.
void ReportChangedElsewhere(const DeviceChangeSink& sink) {
  DeviceChangeEvent changed;
  changed.kind = DeviceChangeEvent::Kind::kChangedElsewhere;
  try {
    sink(changed);
  } catch (...) {
  }
}

// Runs the messages queued for the window until none is left; false on
// WM_QUIT.
bool DispatchQueuedMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (message.message == WM_QUIT) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// Waits for the window's messages and the watch's stamps at once, with no
// time-out: the thread wakes only when a device arrives or goes or a stamp
// is written. false on WM_QUIT; true when the wait itself failed, after
// which the messages go on without the watch.
bool WaitForMessagesAndStamps(const DeviceChangeSink& sink, notify::ChangeWatch* changes) {
  for (;;) {
    // Asked for each time: a watch whose folder went changes its handle.
    HANDLE handle = changes->waitable();
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) {
      try {
        if (changes->Drain()) ReportChangedElsewhere(sink);
      } catch (...) {
        // Out of memory for the stamps' names: this notice is lost.
      }
    } else if (woke == WAIT_OBJECT_0 + 1) {
      if (!DispatchQueuedMessages()) return false;
    } else {
      return true;
    }
  }
}

DWORD WINAPI ListenerThread(LPVOID param) {
  std::unique_ptr<DeviceChangeSink> sink(static_cast<DeviceChangeSink*>(param));
  HWND hwnd = CreateNotificationWindow(sink.get());
  if (hwnd == nullptr) return static_cast<DWORD>(-1);
  // Without the registration the loop still runs; it just hears nothing.
  RegisterHidNotifications(hwnd);
  // Other programs' change stamps; without the watch the thread runs its
  // messages alone.
  std::unique_ptr<notify::ChangeWatch> changes;
  try {
    changes = notify::ChangeWatch::OfRuntimeFolder();
  } catch (...) {
  }
  const bool quit = changes && !WaitForMessagesAndStamps(*sink, changes.get());
  changes.reset();
  MSG message;
  while (!quit) {
    const BOOL got = GetMessageW(&message, hwnd, 0, 0);
    if (got == 0) break;
    if (got == -1) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return 0;
}

}  // namespace

DeviceChangeEvent DecodeDeviceChange(WPARAM event, LPARAM notification) {
  DeviceChangeEvent decoded;
  if (event == DBT_DEVICEARRIVAL) {
    decoded.kind = DeviceChangeEvent::Kind::kArrival;
  } else if (event == DBT_DEVICEREMOVECOMPLETE) {
    decoded.kind = DeviceChangeEvent::Kind::kRemoveComplete;
  } else {
    return decoded;  // kOther: the parameter may not even be a pointer
  }
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(notification);
  if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
    decoded.device_interface = false;
    return decoded;
  }
  constexpr size_t kPathOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  const size_t size = header->dbch_size;
  const size_t max_chars = size > kPathOffset ? (size - kPathOffset) / sizeof(wchar_t) : 0;
  const auto* path = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header)->dbcc_name;
  size_t len = 0;
  while (len < max_chars && path[len] != L'\0') ++len;
  decoded.path = platform::win::WideToUtf8(std::wstring(path, len).c_str());
  return decoded;
}

HWND ListenerWindow() { return g_listener_window.load(); }

std::wstring ListenerWindowClassName() {
  // The module's address tells this copy from any other in the process.
  wchar_t name[64];
  swprintf(name, sizeof name / sizeof name[0], L"%ls %p", kListenerWindowClassPrefix,
           static_cast<void*>(LibraryModule()));
  return name;
}

bool StartListenerThread(DeviceChangeSink sink) {
  auto* owned = new (std::nothrow) DeviceChangeSink(std::move(sink));
  if (owned == nullptr) return false;
  HANDLE thread = CreateThread(nullptr, 0, ListenerThread, owned, 0, nullptr);
  if (thread == nullptr) {
    delete owned;
    return false;
  }
  CloseHandle(thread);
  return true;
}

}  // namespace orvin::platform::win

namespace orvin::notify {

bool StartSystemListener(device::DeviceChangeSink sink) {
  return platform::win::StartListenerThread(std::move(sink));
}

}  // namespace orvin::notify
