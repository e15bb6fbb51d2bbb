// SPDX-License-Identifier: MIT
// The focus on X11. The window manager keeps the focused window in the
// root window's _NET_ACTIVE_WINDOW property; the source asks for the root
// window's property changes, so the X server wakes the service only when a
// property changes (no polling), and reads the focused window's WM_CLASS,
// title (_NET_WM_NAME, else WM_NAME) and _NET_WM_PID. It also follows the
// focused window's own property changes, so a title rule sees the title as
// it changes.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "autoprofile/focus_source.h"

namespace orvin::autoprofile {
namespace {

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

class X11Source : public FocusSource {
 public:
  X11Source(xcb_connection_t* connection, xcb_window_t root, FocusSink sink)
      : connection_(connection), root_(root), sink_(std::move(sink)) {
    active_ = Atom("_NET_ACTIVE_WINDOW");
    net_name_ = Atom("_NET_WM_NAME");
    utf8_ = Atom("UTF8_STRING");
    pid_ = Atom("_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~X11Source() override { xcb_disconnect(connection_); }

  const char* Name() const override { return "x11"; }
  int Fd() const override { return xcb_get_file_descriptor(connection_); }

  // The first report: the window that has the focus now.
  void Start() { Follow(ActiveWindow()); }

  bool Dispatch() override {
    bool moved = false, retitled = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (change->window == root_ && change->atom == active_) {
          moved = true;
        } else if (change->window == focused_ && focused_ != XCB_WINDOW_NONE &&
                   (change->atom == net_name_ || change->atom == XCB_ATOM_WM_NAME ||
                    change->atom == XCB_ATOM_WM_CLASS)) {
          retitled = true;
        }
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection_)) return false;
    if (moved) {
      Follow(ActiveWindow());
    } else if (retitled) {
      Report();
    }
    return true;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  // The property's bytes (at most 64 KiB), empty when the window has none.
  std::string Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 16384), nullptr));
    if (!reply || reply->format != 8) return std::string();
    const int length = xcb_get_property_value_length(reply.get());
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(length > 0 ? length : 0));
  }

  uint32_t Cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  }

  xcb_window_t ActiveWindow() { return Cardinal(root_, active_, XCB_ATOM_WINDOW); }

  // Listens to the focused window's own changes (its title) instead of
  // the last one's, and reports it.
  void Follow(xcb_window_t window) {
    if (window == focused_ && window != XCB_WINDOW_NONE) return;
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A window that is gone answers with an error event, which Dispatch
    // passes over.
    if (focused_ != XCB_WINDOW_NONE) {
      xcb_change_window_attributes(connection_, focused_, XCB_CW_EVENT_MASK, &none);
    }
    focused_ = window;
    if (focused_ != XCB_WINDOW_NONE) {
      xcb_change_window_attributes(connection_, focused_, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(connection_);
    Report();
  }

  void Report() {
    Window w;
    w.id = focused_;
    if (focused_ != XCB_WINDOW_NONE) {
      // WM_CLASS: the instance and the class, each ended by a NUL.
      const std::string wm_class = Property(focused_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
      const size_t nul = wm_class.find('\0');
      w.instance = wm_class.substr(0, nul);
      if (nul != std::string::npos) {
        w.window_class = wm_class.substr(nul + 1);
        const size_t end = w.window_class.find('\0');
        if (end != std::string::npos) w.window_class.resize(end);
      }
      w.title = Property(focused_, net_name_, utf8_);
      if (w.title.empty()) w.title = Property(focused_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
      w.pid = Cardinal(focused_, pid_, XCB_ATOM_CARDINAL);
      if (w.pid > 0) w.executable = ExecutableOfPid(w.pid);
    }
    sink_(w);
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  FocusSink sink_;
  xcb_atom_t active_ = XCB_ATOM_NONE, net_name_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE,
             pid_ = XCB_ATOM_NONE;
  xcb_window_t focused_ = XCB_WINDOW_NONE;
};

// One window's class, title and program, as Report reads them.
Window Describe(xcb_connection_t* c, xcb_window_t id, xcb_atom_t net_name, xcb_atom_t utf8,
                xcb_atom_t pid_atom) {
  const auto property = [c](xcb_window_t w, xcb_atom_t atom, xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, type, 0, 16384), nullptr));
    if (!reply || reply->format != 8) return std::string();
    const int length = xcb_get_property_value_length(reply.get());
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(length > 0 ? length : 0));
  };
  Window w;
  w.id = id;
  const std::string wm_class = property(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  const size_t nul = wm_class.find('\0');
  w.instance = wm_class.substr(0, nul);
  if (nul != std::string::npos) {
    w.window_class = wm_class.substr(nul + 1);
    const size_t end = w.window_class.find('\0');
    if (end != std::string::npos) w.window_class.resize(end);
  }
  w.title = property(id, net_name, utf8);
  if (w.title.empty()) w.title = property(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
  Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(
      c, xcb_get_property(c, 0, id, pid_atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4) {
    w.pid = *static_cast<const uint32_t*>(xcb_get_property_value(pid.get()));
    w.executable = ExecutableOfPid(w.pid);
  }
  return w;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

std::vector<Window> ListX11Windows(const char* display) {
  std::vector<Window> windows;
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(display, &screen_number);
  if (c == nullptr || xcb_connection_has_error(c)) {
    if (c != nullptr) xcb_disconnect(c);
    return windows;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem > 0) {
    const xcb_atom_t list = InternAtom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t net_name = InternAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = InternAtom(c, "UTF8_STRING");
    const xcb_atom_t pid = InternAtom(c, "_NET_WM_PID");
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, it.data->root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (reply && reply->format == 32) {
      const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
      const int count = xcb_get_property_value_length(reply.get()) / 4;
      for (int i = 0; i < count; ++i) windows.push_back(Describe(c, ids[i], net_name, utf8, pid));
    }
  }
  xcb_disconnect(c);
  return windows;
}

std::unique_ptr<FocusSource> OpenX11Source(const char* display, FocusSink sink, std::string* why) {
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(display, &screen_number);
  if (connection == nullptr || xcb_connection_has_error(connection)) {
    if (connection != nullptr) xcb_disconnect(connection);
    const char* name = display != nullptr ? display : std::getenv("DISPLAY");
    *why = std::string("cannot reach the X server") + (name != nullptr && name[0] != '\0'
                                                           ? std::string(" ") + name
                                                           : std::string(" (DISPLAY is not set)"));
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen_number && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) {
    xcb_disconnect(connection);
    *why = "the X server has no such screen";
    return nullptr;
  }
  auto source = std::make_unique<X11Source>(connection, it.data->root, std::move(sink));
  source->Start();
  return source;
}

}  // namespace orvin::autoprofile
