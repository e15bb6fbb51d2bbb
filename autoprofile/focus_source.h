// SPDX-License-Identifier: MIT
// Where orvin-autoprofile learns which window has the focus: one small
// interface, one file per system (focus_x11.cpp, focus_kwin.cpp,
// focus_win.cpp). A source reports to its sink from the service's loop:
// the loop waits on the source's file descriptor and calls Dispatch when
// it is readable; a source never starts a thread of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoprofile/rules.h"

namespace orvin::autoprofile {

using FocusSink = std::function<void(const Window&)>;

class FocusSource {
 public:
  virtual ~FocusSource() = default;
  // "x11", "kwin", "windows".
  virtual const char* Name() const = 0;
  // What the loop waits on (-1: nothing, the source reports by other means).
  virtual int Fd() const = 0;
  // Reads what is there and reports any change of focus to the sink;
  // false when the source has ended (its display or bus is gone).
  virtual bool Dispatch() = 0;
};

// The executable of a process (the target of /proc/PID/exe on Linux,
// QueryFullProcessImageNameW on Windows), empty when it cannot be read
// (another user's process, a process that ended).
std::string ExecutableOfPid(int64_t pid);

#ifdef _WIN32
// Windows: the foreground window, through SetWinEventHook; its events
// arrive through the calling thread's message loop.
std::unique_ptr<FocusSource> OpenWindowsSource(FocusSink sink, std::string* why);
#else
// X11: _NET_ACTIVE_WINDOW on the root window, woken by property changes.
// display: null for $DISPLAY. Null with *why set when there is no X server
// or no window manager that keeps _NET_ACTIVE_WINDOW.
std::unique_ptr<FocusSource> OpenX11Source(const char* display, FocusSink sink, std::string* why);

// The windows the X11 window manager lists (_NET_CLIENT_LIST), with their
// class, title and program, for choosing a rule from them. Empty when
// there is no X server or no such list; display: null for $DISPLAY.
std::vector<Window> ListX11Windows(const char* display);

// KDE Plasma on Wayland: a KWin script that calls the service back on the
// session bus. Null with *why set when the bus cannot be reached or its
// name is taken by another instance. load_script: ask KWin to load the
// script (false: only wait for the calls, as the tests do).
std::unique_ptr<FocusSource> OpenKWinSource(FocusSink sink, bool load_script, std::string* why);
#endif

// The bus name, object and interface that the KWin script calls.
inline constexpr const char* kBusName = "org.orvin.AutoProfile";
inline constexpr const char* kBusPath = "/org/orvin/AutoProfile";
inline constexpr const char* kBusInterface = "org.orvin.AutoProfile";
// The script KWin runs: it calls Activated(resource class, pid, caption)
// whenever a window gains the focus, and once for the window that has it.
std::string KWinScript();

}  // namespace orvin::autoprofile
