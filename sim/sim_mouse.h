// SPDX-License-Identifier: MIT
// The simulated mouse: a small firmware behind a fake HID endpoint.
//
// It presents the mouse's interfaces for its current mode (application:
// the event collection 0xFF02/1, a vendor collection 0xFF01 of another
// usage, then the configuration interface 0xFF01/2; boot loader: the
// configuration interface under 0x2A16), answers every written frame with
// an acknowledgement, and logs every transfer and sleep on a virtual clock.
//
// Commands are answered by handlers registered per (report ID, command
// code); the device models (settings, profile store, boot loader) register
// theirs. An unhandled command is accepted with an all-zero answer. Status
// scripts and transfer faults set by a test override the handlers.
//
// Faults a user calls up (refuse commands, stop answering, fail transfers)
// and the mode are part of what a state file keeps; a change hook hears of
// every transfer and every change, so the file can follow the mouse.
//
// Thread-safe: one recursive lock guards the whole mouse, handlers and
// scheduled actions run under it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/platform.h"
#include "sim/virtual_clock.h"

namespace orvin::sim {

class SettingsModel;
class ProfileStore;
class BootLoaderModel;

// The status the simulated mouse answers a command it refuses with: the
// host counts every value but 1 (accepted), 3 and 4 (busy) as a refusal,
// and 0 is what a failed read leaves in the buffer as well.
constexpr uint8_t kStatusRefused = 0;

// The mouse's answer to a written frame, handed out by the next get-feature.
struct Reply {
  uint8_t status = 1;
  // Answer bytes from offset 0 of the read buffer; bytes 0 and 1 are
  // replaced by the report ID and the status. Shorter than the buffer: the
  // rest reads 0.
  std::vector<uint8_t> body;
};

struct Transfer {
  enum class Kind { kSet, kGet };
  Kind kind = Kind::kSet;
  uint64_t time_ms = 0;
  std::vector<uint8_t> bytes;  // what was written, or what the read returned
  std::vector<uint8_t> given;  // a read: the buffer as the caller handed it over
  bool ok = false;
  uint32_t error = 0;
};

class SimMouse {
 public:
  enum class Mode { kAbsent, kApplication, kBootLoader };
  using Handler = std::function<Reply(const uint8_t* frame, size_t len)>;

  SimMouse();
  ~SimMouse();
  SimMouse(const SimMouse&) = delete;
  SimMouse& operator=(const SimMouse&) = delete;

  // ---- presence and mode -------------------------------------------------
  void Plug(Mode mode = Mode::kApplication);
  void Unplug();
  // The current mode's interfaces vanish now; the new mode's appear after
  // delay_ms of virtual time (kAbsent: never).
  void SwitchMode(Mode mode, uint32_t delay_ms);
  Mode mode() const;
  // The mode the mouse is in or, between the two halves of a mode switch,
  // the mode it is on its way to: what a state file records.
  Mode SettledMode() const;
  // Changes on every plug, unplug and mode switch; a handle opened before
  // a change stays dead, as a real handle to a removed device does.
  uint64_t generation() const;
  // Device-change events go here (the simulated platform's listener).
  void SetDeviceChangeSink(device::DeviceChangeSink sink);
  // Device changes are queued when they happen and handed to the sink, on
  // the calling thread and outside every lock of the mouse, at the next
  // virtual sleep or at the end of a Plug/Unplug/SwitchMode called from a
  // test (not from inside a command). So a listener that closes the link
  // never runs inside a transfer, as with a real system's notifications.
  void DeliverDeviceChanges();
  // The same, unless another thread is delivering right now (then that
  // thread hands over what is queued). Used from virtual sleeps, so a
  // reader that sleeps never waits for a listener that waits for it.
  void TryDeliverDeviceChanges();
  // Interface paths in the form of a device-interface notification.
  static std::string InterfacePath(Mode mode, int interface_number, int collection);

  // ---- command handling --------------------------------------------------
  // Handler for every written frame with this report ID and command code,
  // or only for those whose byte 2 (sub-code) is sub. The sub-code handler
  // wins.
  void SetHandler(uint8_t report_id, uint8_t code, Handler handler);
  void SetSubHandler(uint8_t report_id, uint8_t code, uint8_t sub, Handler handler);
  // Handler for every frame written while the mouse is in this mode, ahead
  // of the per-code handlers: a boot loader knows only its own commands.
  void SetModeHandler(Mode mode, Handler handler);
  // The next acknowledgements report these statuses instead of the
  // handler's, one per get-feature ({3, 1}: busy once, then accepted).
  void ScriptStatuses(std::vector<uint8_t> statuses);
  // The next n set-feature (get-feature) calls fail with error.
  void FailNextSets(int n, uint32_t error);
  void FailNextGets(int n, uint32_t error);
  // One entry per coming get-feature call: 0 lets it through, any other
  // value fails it with that error ({0, kCrc}: the second read fails).
  void ScriptGetFailures(std::vector<uint32_t> errors);
  // A failed set-feature or get-feature call leaves garbage in the caller's
  // buffer (some HID stacks do), so a retry that reuses it sends or reads
  // from the wrong bytes.
  void ScribbleOnFailure(bool on);

  // ---- faults a user calls up (kept in a state file) ---------------------
  struct Faults {
    int refuse = 0;               // the next commands are refused, not carried out
    bool unresponsive = false;    // commands are not carried out, answers read busy
    int fail_sets = 0;            // the next set-feature calls fail ...
    uint32_t fail_set_error = 0;  // ... with this error
  };
  // The next n commands are answered with status 0 and change nothing.
  void RefuseNextCommands(int n);
  // The mouse stops answering: every frame is taken, none is carried out,
  // and every answer reads busy, until this is switched off or the mouse
  // is plugged in again.
  void SetUnresponsive(bool on);
  Faults faults() const;
  void RestoreFaults(const Faults& faults);

  // ---- change hook -------------------------------------------------------
  // One change of a state shared with other processes is one path:
  // lock, read again, change, write, unlock. The begin hook runs when the
  // outermost change begins (a set-feature transfer, a plug, BeginChange)
  // with the mouse's lock taken: a state file is locked and read again.
  // NoteChange inside a change marks it for writing; the change hook runs
  // once, when the outermost change ends, still under both locks, and
  // returns false when the change could not be kept (a state file that
  // could not be written): the hook has then put the mouse back as it
  // was, under the same locks, and the change fails. The end hook then
  // releases the file's lock. Outside any change NoteChange runs the hook
  // at once.
  //
  // Nothing a hook does runs the hooks again: a rollback that plugs the
  // mouse back in nests inside the change, and the device changes it makes
  // wait until no lock of the mouse is held (the next pause, or the end of
  // the plug or control that made the change).
  void SetChangeHook(std::function<bool()> hook);
  bool NoteChange();
  void SetChangeScopeHooks(std::function<void()> begin, std::function<void()> end);
  // Brackets a change made from outside a transfer (the simulated
  // library's controls); nests. Each BeginChange needs its EndChange,
  // which returns whether the change was kept (true for an inner one: the
  // outermost decides).
  void BeginChange();
  bool EndChange();
  // BeginChange for as long as it lives; Finish ends it early and says
  // whether it was kept.
  struct ChangeScope {
    explicit ChangeScope(SimMouse* mouse) : mouse(mouse) { mouse->BeginChange(); }
    ~ChangeScope() {
      if (open) mouse->EndChange();
    }
    bool Finish() {
      open = false;
      return mouse->EndChange();
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
    SimMouse* mouse;
    bool open = true;
  };
  // Hands the device changes made so far to the sink, unless a command or
  // a change is under way on this thread (then they wait, see above).
  void DeliverUnlessInCommand();

  // ---- input reports -----------------------------------------------------
  // Queues one input report for the event collection's reader.
  void PushInputReport(std::vector<uint8_t> report);
  // Blocks up to timeout_ms of real time for a report (the reader's side);
  // returns 0 at once while *cancelled is set.
  int ReadInputReport(uint8_t* buf, size_t len, int timeout_ms,
                      const std::atomic<bool>* cancelled = nullptr);
  // Wakes every ReadInputReport so it looks at its cancel flag again.
  void WakeReaders();
  // Input reports queued and not yet read (kept in a state file).
  std::deque<std::vector<uint8_t>> PendingInput() const;
  void RestoreInput(std::deque<std::vector<uint8_t>> reports);

  // ---- observation -------------------------------------------------------
  VirtualClock& clock() { return clock_; }
  std::vector<Transfer> Transfers() const;
  std::vector<std::vector<uint8_t>> Sets() const;  // frames written, in order
  std::vector<uint32_t> Sleeps() const { return clock_.Sleeps(); }
  // Number of interface listings (searches) made.
  int ListCount() const;
  void ClearLog();

  // ---- device models -----------------------------------------------------
  SettingsModel& settings() { return *settings_; }
  ProfileStore& profiles() { return *profiles_; }
  BootLoaderModel& boot_loader() { return *boot_loader_; }

  // ---- used by the simulated platform -----------------------------------
  std::vector<device::HidInterfaceInfo> Interfaces() const;
  bool Present(const device::HidInterfaceInfo& info) const;
  device::HidResult SetFeature(const device::HidInterfaceInfo& info, uint8_t* buf, size_t len);
  device::HidResult GetFeature(const device::HidInterfaceInfo& info, uint8_t* buf, size_t len);
  void NoteList();

  // The lock models may take to read state consistently.
  std::recursive_mutex& mutex() const { return mutex_; }

 private:
  void EmitChanges(device::DeviceChangeEvent::Kind kind, Mode mode);
  bool RunChangeHook();

  mutable std::recursive_mutex mutex_;
  VirtualClock clock_;
  Mode mode_ = Mode::kAbsent;
  uint64_t generation_ = 0;             // bumps on every mode change; stale handles fail
  Mode switch_target_ = Mode::kAbsent;  // where the last mode switch leads
  uint64_t switch_generation_ = 0;      // generation_ right after it began
  device::DeviceChangeSink sink_;
  std::map<uint32_t, Handler> handlers_;      // key: report_id << 8 | code
  std::map<uint32_t, Handler> sub_handlers_;  // key: report_id << 16 | code << 8 | sub
  std::map<Mode, Handler> mode_handlers_;
  std::deque<device::DeviceChangeEvent> changes_;
  std::recursive_mutex delivery_mutex_;
  bool delivering_ = false;
  int command_depth_ = 0;  // > 0 while a handler runs
  Reply pending_;
  std::deque<uint8_t> scripted_statuses_;
  int fail_sets_ = 0, fail_gets_ = 0;
  uint32_t fail_set_error_ = 0, fail_get_error_ = 0;
  bool scribble_on_failure_ = false;
  int refuse_ = 0;
  bool unresponsive_ = false;
  std::function<bool()> change_hook_;
  bool in_change_hook_ = false;
  std::function<void()> begin_hook_, end_hook_;
  int change_depth_ = 0;
  bool change_noted_ = false;  // the open change is to be written when it ends
  bool scope_hooked_ = false;  // the open change ran the begin hook
  std::deque<uint32_t> scripted_get_failures_;
  std::vector<Transfer> transfers_;
  int list_count_ = 0;
  std::deque<std::vector<uint8_t>> input_;
  std::condition_variable_any input_cv_;

  std::unique_ptr<SettingsModel> settings_;
  std::unique_ptr<ProfileStore> profiles_;
  std::unique_ptr<BootLoaderModel> boot_loader_;
};

// device::Platform over a SimMouse and its virtual clock. Lists a keyboard
// of another vendor first, then the mouse's interfaces.
class SimPlatform : public device::Platform {
 public:
  explicit SimPlatform(SimMouse& mouse) : mouse_(mouse) {}
  bool ListInterfaces(std::vector<device::HidInterfaceInfo>* out) override;
  std::unique_ptr<device::HidDevice> OpenExplained(const device::HidInterfaceInfo& info,
                                                   device::OpenMode mode,
                                                   device::OpenFailure* why) override;
  bool StartDeviceNotifications(device::DeviceChangeSink sink) override;
  void SleepMs(uint32_t ms) override;
  // A pause not yet cut short passes on virtual time, as SleepMs does.
  void SleepUnless(uint32_t ms, device::StopSignal& stop) override;

  SimMouse& mouse() { return mouse_; }
  int open_handles() const;  // handles currently open

  // Every interface opened, in order, with the identity the system knows.
  std::vector<device::HidInterfaceInfo> Opened() const;
  void ClearOpened();
  // Lists paths only, every identity field 0, as a system whose listing
  // names no identity: the search has to open each interface to learn it.
  void ListPathsOnly(bool on);
  // Every open of the mouse's interfaces fails with this reason (kNone:
  // opens work again), as for a user the system refuses access to.
  void RefuseOpens(device::OpenFailure why);

 private:
  // The open itself, before any refusal RefuseOpens asks for.
  std::unique_ptr<device::HidDevice> OpenListed(const device::HidInterfaceInfo& listed,
                                                device::OpenMode mode);

  SimMouse& mouse_;
  mutable std::mutex log_mutex_;
  std::vector<device::HidInterfaceInfo> opened_;  // guarded by log_mutex_
  std::atomic<bool> paths_only_{false};
  std::atomic<device::OpenFailure> refuse_opens_{device::OpenFailure::kNone};
};

}  // namespace orvin::sim
