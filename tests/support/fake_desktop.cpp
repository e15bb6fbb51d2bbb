// SPDX-License-Identifier: MIT
#include "support/fake_desktop.h"

#include <cstdlib>
#include <cstring>

namespace orvin::test {

FakeDesktop::FakeDesktop(const std::string& display) {
  connection_ = xcb_connect(display.c_str(), nullptr);
  screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  active_ = Atom("_NET_ACTIVE_WINDOW");
  pid_ = Atom("_NET_WM_PID");
  name_ = Atom("_NET_WM_NAME");
  utf8_ = Atom("UTF8_STRING");
  list_ = Atom("_NET_CLIENT_LIST");
}

FakeDesktop::~FakeDesktop() { xcb_disconnect(connection_); }

bool FakeDesktop::ok() const {
  return xcb_connection_has_error(connection_) == 0 && screen_ != nullptr;
}

xcb_window_t FakeDesktop::Window(const std::string& instance, const std::string& window_class,
                                 const std::string& title, uint32_t pid) {
  const xcb_window_t w = xcb_generate_id(connection_);
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, screen_->root, 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
  const std::string wm_class = instance + '\0' + window_class + '\0';
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(wm_class.size()), wm_class.data());
  if (!title.empty()) Title(w, title);
  if (pid != 0) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, pid_, XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
  }
  xcb_flush(connection_);
  return w;
}

void FakeDesktop::Title(xcb_window_t window, const std::string& title) {
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, name_, utf8_, 8,
                      static_cast<uint32_t>(title.size()), title.data());
  xcb_flush(connection_);
}

void FakeDesktop::List(const std::vector<xcb_window_t>& windows) {
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, list_, XCB_ATOM_WINDOW, 32,
                      static_cast<uint32_t>(windows.size()), windows.data());
  xcb_flush(connection_);
}

void FakeDesktop::Focus(xcb_window_t window) {
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, active_, XCB_ATOM_WINDOW,
                      32, 1, &window);
  xcb_flush(connection_);
}

xcb_atom_t FakeDesktop::Atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
  std::free(reply);
  return atom;
}

}  // namespace orvin::test
