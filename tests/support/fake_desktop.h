// SPDX-License-Identifier: MIT
// An X11 desktop as orvin-autoprofile sees it, for the tests and the
// benchmark: a client of a private X server (support/xvfb.h) that makes
// windows with a class, a title and a process, and sets the root window's
// _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST as a window manager sets them.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvin::test {

class FakeDesktop {
 public:
  explicit FakeDesktop(const std::string& display);
  ~FakeDesktop();
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;
  bool ok() const;

  // A window of WM_CLASS instance and class; its title (_NET_WM_NAME) and
  // _NET_WM_PID are set when given (not empty, not 0).
  xcb_window_t Window(const std::string& instance, const std::string& window_class,
                      const std::string& title = "", uint32_t pid = 0);
  void Title(xcb_window_t window, const std::string& title);
  void List(const std::vector<xcb_window_t>& windows);
  void Focus(xcb_window_t window);

 private:
  xcb_atom_t Atom(const char* name);
  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
  xcb_atom_t active_, pid_, name_, utf8_, list_;
};

}  // namespace orvin::test
