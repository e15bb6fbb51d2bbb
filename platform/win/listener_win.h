// SPDX-License-Identifier: MIT
// The device-change listener's Windows side: a thread that owns a hidden
// window registered for HID device-interface notifications and runs its
// message loop. Each WM_DEVICECHANGE is decoded into a DeviceChangeEvent
// and handed to the sink, which makes the platform-neutral decisions. The
// same thread watches the other programs' change stamps in the user's
// runtime folder (notify/change_stamp.h) in the same wait, and hands each
// as a kChangedElsewhere event to the sink.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "device/platform.h"

namespace orvin::platform::win {

// Window class of the listener window: this prefix and the address of the
// library's module, so that every copy of the library in a process
// registers its own class on its own module.
constexpr wchar_t kListenerWindowClassPrefix[] = L"device message window";
std::wstring ListenerWindowClassName();

// Starts ListenerThread (default stack, runs at once, handle closed at
// once). The thread lives for the rest of the process; it ends at once
// (exit code -1) when its window cannot be created. false when the thread
// cannot be created.
bool StartListenerThread(device::DeviceChangeSink sink);

// The listener-window slot: the window the last listener created, null
// before the first.
HWND ListenerWindow();

// WM_DEVICECHANGE's two parameters as the platform-neutral event: arrival
// and removal-complete carry the device type and, for a device interface,
// the path (from byte 28 of the broadcast record up to its terminator,
// never beyond the record's stated size), in UTF-8. Every other event is
// Kind::kOther and its parameter is not read.
device::DeviceChangeEvent DecodeDeviceChange(WPARAM event, LPARAM notification);

}  // namespace orvin::platform::win
