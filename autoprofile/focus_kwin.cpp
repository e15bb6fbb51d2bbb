// SPDX-License-Identifier: MIT
// The focus on KDE Plasma's Wayland session. Wayland gives a client no way
// to ask which window has the focus; KWin, the compositor, runs scripts
// that can. The service takes its name on the session bus, asks KWin
// (org.kde.KWin, /Scripting) to load a small script, and the script calls
// the service's Activated method whenever a window gains the focus. The
// bus is spoken through sd-bus; the loop waits on the bus's descriptor.
#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "autoprofile/focus_source.h"
#include "forms/file_io.h"

namespace orvin::autoprofile {
namespace {

constexpr const char* kPluginName = "orvin-autoprofile";
constexpr int kLoadAttempts = 100;  // 20 ms apart: 2 s for a new KWin's scripting to answer

// strerror's buffer is shared between threads; the category's message is
// the same text without it.
std::string BusError(int r) { return std::generic_category().message(r < 0 ? -r : r); }

class KWinSource : public FocusSource {
 public:
  KWinSource(sd_bus* bus, FocusSink sink) : bus_(bus), sink_(std::move(sink)) {}
  ~KWinSource() override {
    if (loaded_) {
      sd_bus_error error = SD_BUS_ERROR_NULL;
      sd_bus_call_method(bus_, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                         "unloadScript", &error, nullptr, "s", kPluginName);
      sd_bus_error_free(&error);
    }
    sd_bus_slot_unref(owner_slot_);
    sd_bus_slot_unref(slot_);
    sd_bus_flush_close_unref(bus_);
  }

  const char* Name() const override { return "kwin"; }
  int Fd() const override { return sd_bus_get_fd(bus_); }

  // Handles everything sd-bus has read, including what it read while it
  // waited for the replies of a load (the script's first call may be
  // among them, and the bus's descriptor would not wake the loop for it).
  bool Dispatch() override {
    for (;;) {
      const int r = sd_bus_process(bus_, nullptr);
      if (r < 0) return false;
      if (r > 0) continue;
      // KWin came (a compositor started after the service, or
      // restarted): its scripts are gone, ours is loaded again.
      if (!kwin_returned_ || !load_script_) break;
      kwin_returned_ = false;
      std::string why;
      LoadScriptWhenReady(&why);  // a KWin that refuses it leaves the focus where it was
    }
    sd_bus_flush(bus_);
    return true;
  }

  bool Register(std::string* why) {
    static const sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Activated", "ssss", "", &KWinSource::OnActivated,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    int r = sd_bus_add_object_vtable(bus_, &slot_, kBusPath, kBusInterface, kVtable, this);
    if (r < 0) {
      *why = "cannot offer " + std::string(kBusPath) + " on the session bus: " + BusError(r);
      return false;
    }
    // KWin's name gaining an owner again means a new KWin.
    r = sd_bus_match_signal(bus_, &owner_slot_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameOwnerChanged", &KWinSource::OnOwnerChanged,
                            this);
    if (r < 0) {
      *why = "cannot follow KWin on the session bus: " + BusError(r);
      return false;
    }
    r = sd_bus_request_name(bus_, kBusName, 0);
    if (r < 0) {
      *why = r == -EEXIST
                 ? std::string("another orvin-autoprofile has the session bus name ") + kBusName
                 : "cannot take the name " + std::string(kBusName) + ": " + BusError(r);
      return false;
    }
    return true;
  }

  // Writes the script beside the status file and has KWin load and run
  // it (a script of ours loaded before, by an earlier run, is replaced).
  bool LoadScript(std::string* why) {
    load_script_ = true;
    const std::filesystem::path file =
        std::filesystem::path(StatusPath()).parent_path() / "autoprofile-kwin.js";
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    try {
      forms::WriteTextFile(file.string(), KWinScript());
    } catch (const forms::FileError& e) {
      *why = e.what();
      return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    sd_bus_call_method(bus_, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                       &error, nullptr, "s", kPluginName);
    sd_bus_error_free(&error);
    int r = sd_bus_call_method(bus_, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                               "loadScript", &error, &reply, "ss", file.c_str(), kPluginName);
    int32_t id = -1;
    if (r >= 0) r = sd_bus_message_read(reply, "i", &id);
    sd_bus_message_unref(reply);
    if (r < 0 || id < 0) {
      *why =
          std::string("KWin did not load the script: ") + (error.message != nullptr ? error.message
                                                           : r < 0                  ? BusError(r)
                                                                   : "it refused it");
      sd_bus_error_free(&error);
      return false;
    }
    loaded_ = true;
    // KWin 5.27 and 6 keep a loaded script at /Scripting/ScriptN; start
    // runs every script loaded and not yet running, on any version.
    const std::string path = "/Scripting/Script" + std::to_string(id);
    r = sd_bus_call_method(bus_, "org.kde.KWin", path.c_str(), "org.kde.kwin.Script", "run", &error,
                           nullptr, "");
    sd_bus_error_free(&error);
    if (r < 0) {
      r = sd_bus_call_method(bus_, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start",
                             &error, nullptr, "");
      if (r < 0) {
        *why = std::string("KWin did not run the script: ") +
               (error.message != nullptr ? error.message : BusError(r));
        sd_bus_error_free(&error);
        return false;
      }
      sd_bus_error_free(&error);
    }
    return true;
  }

  // KWin takes its name on the bus a little before its scripting object
  // answers (some 20 ms on a quiet machine): a new KWin is asked again
  // for a short while. The loop waits meanwhile, once per start of KWin.
  bool LoadScriptWhenReady(std::string* why) {
    for (int attempt = 0;; ++attempt) {
      if (LoadScript(why)) return true;
      if (attempt == kLoadAttempts || !KWinOnBus()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Whether org.kde.KWin has an owner on the bus (true when that cannot
  // be told).
  bool KWinOnBus() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int owned = 1;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                           "org.kde.KWin") >= 0 &&
        sd_bus_message_read(reply, "b", &owned) < 0) {
      owned = 1;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return owned != 0;
  }

 private:
  static int OnOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
    if (std::strcmp(name, "org.kde.KWin") == 0 && new_owner[0] != '\0') {
      static_cast<KWinSource*>(data)->kwin_returned_ = true;
    }
    return 0;
  }

  static int OnActivated(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<KWinSource*>(data);
    const char *window_class = nullptr, *pid = nullptr, *caption = nullptr, *id = nullptr;
    const int r = sd_bus_message_read(m, "ssss", &window_class, &pid, &caption, &id);
    if (r < 0) return r;
    Window w;
    w.window_class = window_class;
    w.title = caption;
    w.pid = std::strtoll(pid, nullptr, 10);
    if (w.pid < 0) w.pid = 0;
    w.id = std::hash<std::string>()(id);
    if (w.pid > 0) w.executable = ExecutableOfPid(w.pid);
    self->sink_(w);
    return sd_bus_reply_method_return(m, "");
  }

  sd_bus* bus_;
  FocusSink sink_;
  sd_bus_slot* slot_ = nullptr;
  sd_bus_slot* owner_slot_ = nullptr;
  bool loaded_ = false;
  bool load_script_ = false;    // the script is ours to load (not the tests' calls only)
  bool kwin_returned_ = false;  // KWin's name has a new owner since the last Dispatch
};

}  // namespace

std::string KWinScript() {
  return R"(// orvin-autoprofile: tells the service which window has the focus.
function report(w) {
  if (!w) {
    callDBus("org.orvin.AutoProfile", "/org/orvin/AutoProfile", "org.orvin.AutoProfile",
             "Activated", "", "0", "", "");
    return;
  }
  callDBus("org.orvin.AutoProfile", "/org/orvin/AutoProfile", "org.orvin.AutoProfile",
           "Activated", String(w.resourceClass), String(w.pid || 0), String(w.caption),
           String(w.internalId));
}
if (workspace.windowActivated) {
  workspace.windowActivated.connect(report);
  report(workspace.activeWindow);
} else {
  workspace.clientActivated.connect(report);
  report(workspace.activeClient);
}
)";
}

std::unique_ptr<FocusSource> OpenKWinSource(FocusSink sink, bool load_script, std::string* why) {
  sd_bus* bus = nullptr;
  const int r = sd_bus_open_user(&bus);
  if (r < 0) {
    *why = "cannot reach the session bus: " + BusError(r);
    return nullptr;
  }
  auto source = std::make_unique<KWinSource>(bus, std::move(sink));
  if (!source->Register(why)) return nullptr;
  // A service started before the compositor (at login) waits for KWin's
  // name on the bus and loads its script then, as after a restart of KWin.
  if (load_script && !source->LoadScriptWhenReady(why) && source->KWinOnBus()) return nullptr;
  if (!source->Dispatch()) {
    *why = "the session bus closed";
    return nullptr;
  }
  return source;
}

}  // namespace orvin::autoprofile
