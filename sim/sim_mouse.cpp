// SPDX-License-Identifier: MIT
#include "sim/sim_mouse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "device/protocol.h"
#include "sim/boot_loader_model.h"
#include "sim/profile_store.h"
#include "sim/settings_model.h"

namespace orvin::sim {
namespace {

using device::HidInterfaceInfo;
using device::HidResult;
namespace hid_error = device::hid_error;
namespace protocol = orvin::protocol;

// What a failed transfer leaves in the buffer when scribbling is on.
constexpr uint8_t kScribble = 0xEE;

// A keyboard of another vendor, listed before the mouse.
constexpr uint16_t kForeignVendor = 0x0F0F;
constexpr uint16_t kForeignProduct = 0x0001;

struct Collection {
  int interface_number;
  // Counts from 1 within its interface; InterfacePath also writes collection - 1 as the instance
  // number. EmitChanges builds its paths with collection 1, so an interface needs a row with that
  // number for its events to match a listed path.
  int collection;
  uint16_t usage_page;
  uint16_t usage;
};

// Application mode: interface 0 carries a generic mouse, the event
// collection and a vendor collection of another usage ahead of the
// configuration interface; interface 1 a keyboard.
constexpr Collection kApplicationCollections[] = {
    {0, 1, 0x0001, 0x0002},
    {0, 2, protocol::kEventUsagePage, protocol::kEventUsage},
    {0, 3, protocol::kConfigUsagePage, 3},
    {0, 4, protocol::kConfigUsagePage, protocol::kConfigUsage},
    {1, 1, 0x0001, 0x0006},
};
constexpr Collection kBootLoaderCollections[] = {
    {0, 1, protocol::kConfigUsagePage, protocol::kConfigUsage},
};

uint32_t HandlerKey(uint8_t report_id, uint8_t code) {
  return static_cast<uint32_t>(report_id) << 8 | code;
}
// Report 0x04, code 0x11 and sub-code 0x02 give 0x041102. These keys need a map of their own:
// (0x00, 0x04, 0x11) gives 0x0411 here, the same number HandlerKey makes of (0x04, 0x11).
uint32_t SubHandlerKey(uint8_t report_id, uint8_t code, uint8_t sub) {
  return static_cast<uint32_t>(report_id) << 16 | static_cast<uint32_t>(code) << 8 | sub;
}

}  // namespace

// Members are initialised before this body runs, so the models receive a mouse whose lock and
// handler maps can already be used.
SimMouse::SimMouse() {
  settings_ = std::make_unique<SettingsModel>(*this);
  profiles_ = std::make_unique<ProfileStore>(*this);
  boot_loader_ = std::make_unique<BootLoaderModel>(*this);
}

// Defined here because destroying the unique_ptr members needs the complete model types, which the
// header only declares.
SimMouse::~SimMouse() = default;

// The product ID follows the mode, so the same interface has a different path in the boot loader.
// Interface 0, collection 4 gives MI_00&Col04 and the instance number 0003.
std::string SimMouse::InterfacePath(Mode mode, int interface_number, int collection) {
  char buf[160];
  const uint16_t pid =
      mode == Mode::kBootLoader ? protocol::kProductBootLoader : protocol::kProductApplication;
  std::snprintf(buf, sizeof buf,
                "\\\\?\\HID#VID_%04X&PID_%04X&MI_%02d&Col%02d#7&2f1a0c3&0&%04d#"
                "{4d1e55b2-f16f-11cf-88cb-001111000030}",
                protocol::kVendorId, pid, interface_number, collection, collection - 1);
  return buf;
}

// ---- presence and mode ----------------------------------------------------

void SimMouse::Plug(Mode mode) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ChangeScope change(this);
    if (mode_ != Mode::kAbsent)
      EmitChanges(device::DeviceChangeEvent::Kind::kRemoveComplete, mode_);
    mode_ = mode;
    ++generation_;
    // A mouse plugged in again answers again.
    if (mode_ != Mode::kAbsent) unresponsive_ = false;
    if (mode_ != Mode::kAbsent) EmitChanges(device::DeviceChangeEvent::Kind::kArrival, mode_);
    NoteChange();
  }
  DeliverUnlessInCommand();
}

void SimMouse::Unplug() { Plug(Mode::kAbsent); }

void SimMouse::SwitchMode(Mode mode, uint32_t delay_ms) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ChangeScope change(this);
    if (mode_ != Mode::kAbsent)
      EmitChanges(device::DeviceChangeEvent::Kind::kRemoveComplete, mode_);
    mode_ = Mode::kAbsent;
    ++generation_;
    switch_target_ = mode;
    switch_generation_ = generation_;
    if (mode != Mode::kAbsent) {
      const uint64_t expected = generation_;
      clock_.Schedule(delay_ms, [this, mode, expected] {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        ChangeScope change(this);
        if (generation_ != expected) return;  // plugged or switched again meanwhile
        mode_ = mode;
        ++generation_;
        EmitChanges(device::DeviceChangeEvent::Kind::kArrival, mode_);
        NoteChange();
      });
    }
    NoteChange();
  }
  DeliverUnlessInCommand();
}

SimMouse::Mode SimMouse::mode() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return mode_;
}

SimMouse::Mode SimMouse::SettledMode() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (mode_ == Mode::kAbsent && generation_ == switch_generation_) return switch_target_;
  return mode_;
}

uint64_t SimMouse::generation() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return generation_;
}

void SimMouse::SetDeviceChangeSink(device::DeviceChangeSink sink) {
  // Taking delivery_mutex_ makes a change of sink from another thread wait until a running
  // delivery is over.
  std::lock_guard<std::recursive_mutex> lock(delivery_mutex_);
  sink_ = std::move(sink);
}

// The caller holds mutex_ and passes a mode other than kAbsent, which would count as one interface
// here.
void SimMouse::EmitChanges(device::DeviceChangeEvent::Kind kind, Mode mode) {
  // One notification per USB interface, as a system reports them.
  const int interfaces = mode == Mode::kApplication ? 2 : 1;
  // The count has to match the interface numbers in the collection tables: 0 and 1 in application
  // mode, 0 alone in the boot loader.
  for (int i = 0; i < interfaces; ++i) {
    device::DeviceChangeEvent ev;
    ev.kind = kind;
    ev.path = InterfacePath(mode, i, 1);
    changes_.push_back(std::move(ev));
  }
}

void SimMouse::DeliverUnlessInCommand() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A change open on this thread (the lock was ours to take) holds the
    // mouse's lock: its end delivers.
    if (command_depth_ > 0 || change_depth_ > 0) return;
  }
  // A change made by a scheduled action happens inside some thread's
  // pause (a capture reader's, say): that thread must not wait for the
  // listener, which may be waiting for it. Its pause hands the changes over
  // when it can (TryDeliverDeviceChanges), or the thread delivering now does.
  if (VirtualClock::InScheduledAction()) return;
  DeliverDeviceChanges();
}

void SimMouse::TryDeliverDeviceChanges() {
  // The mutex is recursive, so this also succeeds on a thread that is itself delivering;
  // delivering_ then stops the nested call.
  std::unique_lock<std::recursive_mutex> delivery(delivery_mutex_, std::try_to_lock);
  if (!delivery.owns_lock()) return;
  DeliverDeviceChanges();
}

void SimMouse::DeliverDeviceChanges() {
  // Held for the whole loop, so the sink gets events one at a time and in queue order. The lock
  // order is delivery_mutex_, then mutex_; a caller already holding mutex_ would reverse it and
  // could deadlock with another thread's delivery.
  std::lock_guard<std::recursive_mutex> delivery(delivery_mutex_);
  if (delivering_) return;  // a sink that plugs or sleeps: the outer loop delivers
  delivering_ = true;
  for (;;) {
    device::DeviceChangeEvent ev;
    {
      // Taken anew for each event, so the sink runs without it and whatever the sink queues is
      // picked up by a later round.
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      if (changes_.empty()) break;
      ev = std::move(changes_.front());
      changes_.pop_front();
    }
    // With no sink set the event is dropped, not kept for a later one.
    if (sink_) sink_(ev);
  }
  delivering_ = false;
}

// ---- command handling -----------------------------------------------------

void SimMouse::SetHandler(uint8_t report_id, uint8_t code, Handler handler) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  handlers_[HandlerKey(report_id, code)] = std::move(handler);
}

void SimMouse::SetSubHandler(uint8_t report_id, uint8_t code, uint8_t sub, Handler handler) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sub_handlers_[SubHandlerKey(report_id, code, sub)] = std::move(handler);
}

void SimMouse::SetModeHandler(Mode mode, Handler handler) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  mode_handlers_[mode] = std::move(handler);
}

// Replaces what is left of an earlier script; an empty vector ends it.
void SimMouse::ScriptStatuses(std::vector<uint8_t> statuses) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  scripted_statuses_.assign(statuses.begin(), statuses.end());
}

// Only writes to a present interface use up the count; 0 switches the fault off.
void SimMouse::FailNextSets(int n, uint32_t error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  fail_sets_ = n;
  fail_set_error_ = error;
}

// Comes second to ScriptGetFailures: a read failed by a scripted entry does not use up this count.
void SimMouse::FailNextGets(int n, uint32_t error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  fail_gets_ = n;
  fail_get_error_ = error;
}

void SimMouse::ScriptGetFailures(std::vector<uint32_t> errors) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  scripted_get_failures_.assign(errors.begin(), errors.end());
}

void SimMouse::ScribbleOnFailure(bool on) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  scribble_on_failure_ = on;
}

void SimMouse::RefuseNextCommands(int n) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ChangeScope change(this);
  refuse_ = std::max(n, 0);
  NoteChange();
}

void SimMouse::SetUnresponsive(bool on) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ChangeScope change(this);
  unresponsive_ = on;
  NoteChange();
}

SimMouse::Faults SimMouse::faults() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Faults f;
  f.refuse = refuse_;
  f.unresponsive = unresponsive_;
  f.fail_sets = fail_sets_;
  f.fail_set_error = fail_set_error_;
  return f;
}

void SimMouse::RestoreFaults(const Faults& f) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  refuse_ = std::max(f.refuse, 0);
  unresponsive_ = f.unresponsive;
  fail_sets_ = std::max(f.fail_sets, 0);
  fail_set_error_ = f.fail_set_error;
  NoteChange();
}

void SimMouse::SetChangeHook(std::function<bool()> hook) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  change_hook_ = std::move(hook);
}

bool SimMouse::NoteChange() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!change_hook_ || in_change_hook_) return true;
  if (change_depth_ > 0) {
    change_noted_ = true;  // written once, when the outermost change ends
    return true;
  }
  return RunChangeHook();
}

// Under the mouse's lock. Device changes the hook makes (a rollback that
// plugs the mouse back in) wait for a delivery outside the lock.
bool SimMouse::RunChangeHook() {
  in_change_hook_ = true;
  ++command_depth_;
  bool kept = true;
  try {
    kept = change_hook_();
  } catch (...) {
    kept = false;
  }
  --command_depth_;
  in_change_hook_ = false;
  return kept;
}

void SimMouse::SetChangeScopeHooks(std::function<void()> begin, std::function<void()> end) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  begin_hook_ = std::move(begin);
  end_hook_ = std::move(end);
}

void SimMouse::BeginChange() {
  mutex_.lock();
  if (change_depth_++ != 0) return;
  change_noted_ = false;
  scope_hooked_ = false;
  // A change opened by a hook (the rollback of a failed write, outside
  // any other change) is part of what the hook does: no hook again.
  if (!begin_hook_ || in_change_hook_) return;
  scope_hooked_ = true;
  // Reading the shared state again may plug the mouse in another mode:
  // its device changes are delivered after the change, not from here.
  ++command_depth_;
  in_change_hook_ = true;
  try {
    begin_hook_();
  } catch (...) {
    // The mouse goes on with the state it holds.
  }
  in_change_hook_ = false;
  --command_depth_;
}

bool SimMouse::EndChange() {
  bool kept = true;
  if (change_depth_ == 1) {
    // Still inside the change: a rollback's own plugs nest in it.
    if (change_noted_ && change_hook_) kept = RunChangeHook();
    change_noted_ = false;
    if (scope_hooked_ && end_hook_) {
      try {
        end_hook_();
      } catch (...) {
      }
    }
    scope_hooked_ = false;
  }
  --change_depth_;
  mutex_.unlock();
  return kept;
}

// ---- the platform's side ------------------------------------------------

std::vector<HidInterfaceInfo> SimMouse::Interfaces() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<HidInterfaceInfo> out;
  auto add = [&](const Collection* begin, const Collection* end, uint16_t pid) {
    for (const Collection* c = begin; c != end; ++c) {
      HidInterfaceInfo info;
      info.path = InterfacePath(mode_, c->interface_number, c->collection);
      info.vendor_id = protocol::kVendorId;
      info.product_id = pid;
      info.usage_page = c->usage_page;
      info.usage = c->usage;
      info.interface_number = c->interface_number;
      out.push_back(std::move(info));
    }
  };
  if (mode_ == Mode::kApplication) {
    add(std::begin(kApplicationCollections), std::end(kApplicationCollections),
        protocol::kProductApplication);
  } else if (mode_ == Mode::kBootLoader) {
    add(std::begin(kBootLoaderCollections), std::end(kBootLoaderCollections),
        protocol::kProductBootLoader);
  }
  return out;
}

// Compares with the current mode's list. An entry whose identity fields are zeroed does not match
// even if its path is right, which is why Open fills them in first.
bool SimMouse::Present(const HidInterfaceInfo& info) const {
  for (const HidInterfaceInfo& i : Interfaces()) {
    if (i.path == info.path && i.usage_page == info.usage_page && i.usage == info.usage &&
        i.product_id == info.product_id) {
      return true;
    }
  }
  return false;
}

HidResult SimMouse::SetFeature(const HidInterfaceInfo& info, uint8_t* buf, size_t len) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A command is one change of a state shared with other processes: read
  // again before, written after (a state file's lock held in between).
  ChangeScope change(this);
  Transfer t;
  t.kind = Transfer::Kind::kSet;
  t.time_ms = clock_.NowMs();
  t.bytes.assign(buf, buf + len);
  HidResult r;
  if (!Present(info)) {
    r.error = hid_error::kDeviceNotConnected;
  } else if (fail_sets_ > 0) {
    --fail_sets_;
    r.error = fail_set_error_;
  } else if (unresponsive_) {
    // Taken by the HID layer, never carried out; the answer stays busy.
    r.ok = true;
    pending_ = Reply{};
    pending_.status = protocol::kStatusBusy;
  } else if (refuse_ > 0 && len >= 3) {
    --refuse_;
    r.ok = true;
    pending_ = Reply{};
    pending_.status = 0;
  } else {
    r.ok = true;
    Reply reply;
    if (len >= 3) {
      auto by_mode = mode_handlers_.find(mode_);
      auto sub = sub_handlers_.find(SubHandlerKey(buf[0], buf[1], buf[2]));
      auto any = handlers_.find(HandlerKey(buf[0], buf[1]));
      ++command_depth_;
      if (by_mode != mode_handlers_.end()) {
        reply = by_mode->second(buf, len);
      } else if (sub != sub_handlers_.end()) {
        reply = sub->second(buf, len);
      } else if (any != handlers_.end()) {
        reply = any->second(buf, len);
      }
      --command_depth_;
    }
    pending_ = std::move(reply);
  }
  NoteChange();
  if (!change.Finish() && r.ok) {
    // The change could not be kept (its state file was not written): the
    // mouse is as before it, and the command fails as a transfer does.
    r.ok = false;
    r.error = hid_error::kGenFailure;
    pending_ = Reply{};
  }
  if (!r.ok && scribble_on_failure_) std::memset(buf, kScribble, len);
  t.ok = r.ok;
  t.error = r.error;
  transfers_.push_back(std::move(t));
  return r;
}

HidResult SimMouse::GetFeature(const HidInterfaceInfo& info, uint8_t* buf, size_t len) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Transfer t;
  t.given.assign(buf, buf + len);
  HidResult r;
  uint32_t scripted_failure = 0;
  if (!scripted_get_failures_.empty()) {
    scripted_failure = scripted_get_failures_.front();
    scripted_get_failures_.pop_front();
  }
  if (!Present(info)) {
    r.error = hid_error::kDeviceNotConnected;
  } else if (scripted_failure != 0) {
    r.error = scripted_failure;
  } else if (fail_gets_ > 0) {
    --fail_gets_;
    r.error = fail_get_error_;
  } else if (len >= 2) {
    r.ok = true;
    const uint8_t report_id = buf[0];
    std::memset(buf, 0, len);
    if (!pending_.body.empty()) {
      std::memcpy(buf, pending_.body.data(), std::min(len, pending_.body.size()));
    }
    buf[0] = report_id;
    uint8_t status = pending_.status;
    if (!scripted_statuses_.empty()) {
      status = scripted_statuses_.front();
      scripted_statuses_.pop_front();
    }
    if (unresponsive_) {
      // Whatever was pending when it stopped answering stays unanswered.
      std::memset(buf, 0, len);
      buf[0] = report_id;
      status = protocol::kStatusBusy;
    }
    buf[protocol::kStatusOffset] = status;
  } else {
    r.error = hid_error::kInvalidParameter;
  }
  if (!r.ok && scribble_on_failure_) std::memset(buf, kScribble, len);
  t.kind = Transfer::Kind::kGet;
  t.time_ms = clock_.NowMs();
  if (r.ok) t.bytes.assign(buf, buf + len);
  t.ok = r.ok;
  t.error = r.error;
  transfers_.push_back(std::move(t));
  NoteChange();
  return r;
}

void SimMouse::NoteList() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ++list_count_;
}

// ---- input reports ----------------------------------------------------------

void SimMouse::PushInputReport(std::vector<uint8_t> report) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ChangeScope change(this);
    input_.push_back(std::move(report));
    NoteChange();
  }
  input_cv_.notify_all();
}

int SimMouse::ReadInputReport(uint8_t* buf, size_t len, int timeout_ms,
                              const std::atomic<bool>* cancelled) {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  auto is_cancelled = [cancelled] { return cancelled != nullptr && cancelled->load(); };
  auto ready = [this, &is_cancelled] {
    return !input_.empty() || mode_ != Mode::kApplication || is_cancelled();
  };
  if (timeout_ms < 0) {
    input_cv_.wait(lock, ready);
  } else {
    input_cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
  }
  if (is_cancelled()) return 0;
  if (mode_ != Mode::kApplication) {
    // A vanished device fails every read at once; a short real pause keeps
    // a reader that retries on virtual time from spinning.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return -1;
  }
  if (input_.empty()) return 0;
  // Taking a report is a change of the state (its queue).
  ChangeScope change(this);
  if (input_.empty()) return 0;  // another process took it meanwhile
  std::vector<uint8_t> report = std::move(input_.front());
  input_.pop_front();
  NoteChange();
  const size_t n = std::min(len, report.size());
  std::memcpy(buf, report.data(), n);
  return static_cast<int>(n);
}

std::deque<std::vector<uint8_t>> SimMouse::PendingInput() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return input_;
}

void SimMouse::RestoreInput(std::deque<std::vector<uint8_t>> reports) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    input_ = std::move(reports);
    NoteChange();
  }
  input_cv_.notify_all();
}

void SimMouse::WakeReaders() {
  // Taking the lock orders the wake-up after a reader's look at its flag.
  { std::lock_guard<std::recursive_mutex> lock(mutex_); }
  input_cv_.notify_all();
}

// ---- observation ----------------------------------------------------------

std::vector<Transfer> SimMouse::Transfers() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return transfers_;
}

std::vector<std::vector<uint8_t>> SimMouse::Sets() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::vector<uint8_t>> out;
  for (const Transfer& t : transfers_) {
    if (t.kind == Transfer::Kind::kSet) out.push_back(t.bytes);
  }
  return out;
}

int SimMouse::ListCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return list_count_;
}

// Clears records only; scripts, faults, the pending reply and queued input stay in force.
void SimMouse::ClearLog() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  transfers_.clear();
  list_count_ = 0;
  clock_.ClearSleeps();
}

// ---- the simulated platform ---------------------------------------------

namespace {

// One count for the whole process: handles to every SimMouse and to the foreign keyboard go into
// it, and open_handles reports that total.
std::atomic<int> g_open_sim_handles{0};

class SimHidDevice : public device::HidDevice {
 public:
  SimHidDevice(SimMouse& mouse, HidInterfaceInfo info)
      : mouse_(mouse), info_(std::move(info)), generation_(mouse.generation()) {
    ++g_open_sim_handles;
  }
  ~SimHidDevice() override { --g_open_sim_handles; }

  bool GetAttributes(uint16_t* vendor_id, uint16_t* product_id) override {
    if (!Alive()) return false;
    *vendor_id = info_.vendor_id;
    *product_id = info_.product_id;
    return true;
  }
  bool GetCaps(uint16_t* usage_page, uint16_t* usage) override {
    if (!Alive()) return false;
    *usage_page = info_.usage_page;
    *usage = info_.usage;
    return true;
  }
  HidResult SetFeature(uint8_t* buf, size_t len) override {
    // A call on a dead handle stops here, so it is not logged, uses up no fault and leaves buf
    // untouched.
    if (!Alive()) return {false, hid_error::kDeviceNotConnected};
    return mouse_.SetFeature(info_, buf, len);
  }
  HidResult GetFeature(uint8_t* buf, size_t len) override {
    if (!Alive()) return {false, hid_error::kDeviceNotConnected};
    return mouse_.GetFeature(info_, buf, len);
  }
  int ReadInput(uint8_t* buf, size_t len, int timeout_ms) override {
    // The flag is not reset, so after CancelReads every later read on this handle returns 0.
    if (cancelled_.load()) return 0;
    if (info_.usage_page != protocol::kEventUsagePage || !Alive()) {
      // Fails at once, with a short real pause so a retrying reader on
      // virtual time does not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return -1;
    }
    return mouse_.ReadInputReport(buf, len, timeout_ms, &cancelled_);
  }
  void CancelReads() override {
    // Set before the wake-up; a reader woken first could see the flag clear and go back to
    // waiting.
    cancelled_.store(true);
    mouse_.WakeReaders();
  }

 private:
  // Present alone would not do: after an unplug and a plug in the same mode the path is back, but
  // the generation has gone from, say, 3 to 5, and the handle stays dead.
  bool Alive() const { return mouse_.generation() == generation_ && mouse_.Present(info_); }
  std::atomic<bool> cancelled_{false};

  SimMouse& mouse_;
  HidInterfaceInfo info_;
  uint64_t generation_;
};

// The foreign keyboard answers nothing but its identity.
class ForeignHidDevice : public device::HidDevice {
 public:
  ForeignHidDevice() { ++g_open_sim_handles; }
  ~ForeignHidDevice() override { --g_open_sim_handles; }
  bool GetAttributes(uint16_t* vendor_id, uint16_t* product_id) override {
    *vendor_id = kForeignVendor;
    *product_id = kForeignProduct;
    return true;
  }
  bool GetCaps(uint16_t* usage_page, uint16_t* usage) override {
    *usage_page = 0x0001;
    *usage = 0x0006;
    return true;
  }
  HidResult SetFeature(uint8_t*, size_t) override { return {false, hid_error::kGenFailure}; }
  HidResult GetFeature(uint8_t*, size_t) override { return {false, hid_error::kGenFailure}; }
  int ReadInput(uint8_t*, size_t, int) override { return -1; }
};

// The path spells out vendor and product as text, so it has to change along with the two
// constants. OpenExplained recognises the keyboard by this path.
HidInterfaceInfo ForeignKeyboard() {
  HidInterfaceInfo info;
  info.path =
      "\\\\?\\HID#VID_0F0F&PID_0001#6&1b2c3d4e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  info.vendor_id = kForeignVendor;
  info.product_id = kForeignProduct;
  info.usage_page = 0x0001;
  info.usage = 0x0006;
  return info;
}

}  // namespace

bool SimPlatform::ListInterfaces(std::vector<HidInterfaceInfo>* out) {
  mouse_.NoteList();
  out->clear();
  out->push_back(ForeignKeyboard());
  for (HidInterfaceInfo& info : mouse_.Interfaces()) out->push_back(std::move(info));
  if (paths_only_) {
    for (HidInterfaceInfo& info : *out) info = HidInterfaceInfo{info.path, 0, 0, 0, 0, -1};
  }
  return true;
}

std::unique_ptr<device::HidDevice> SimPlatform::OpenListed(const HidInterfaceInfo& listed,
                                                           device::OpenMode) {
  // What the system knows of the path (paths are unique per collection).
  HidInterfaceInfo info = listed;
  if (info.vendor_id == 0) {
    std::vector<HidInterfaceInfo> all = mouse_.Interfaces();
    all.push_back(ForeignKeyboard());
    for (const HidInterfaceInfo& i : all) {
      if (i.path == listed.path) info = i;
    }
  }
  {
    std::lock_guard<std::mutex> lock(log_mutex_);
    opened_.push_back(info);
  }
  if (info.vendor_id == kForeignVendor) return std::make_unique<ForeignHidDevice>();
  if (!mouse_.Present(info)) return nullptr;
  return std::make_unique<SimHidDevice>(mouse_, info);
}

std::unique_ptr<device::HidDevice> SimPlatform::OpenExplained(const HidInterfaceInfo& listed,
                                                              device::OpenMode mode,
                                                              device::OpenFailure* why) {
  const device::OpenFailure refused = refuse_opens_.load();
  std::unique_ptr<device::HidDevice> dev = OpenListed(listed, mode);
  if (dev && refused != device::OpenFailure::kNone && listed.path != ForeignKeyboard().path) {
    dev.reset();
    *why = refused;
    return nullptr;
  }
  *why = dev ? device::OpenFailure::kNone : device::OpenFailure::kOther;
  return dev;
}

void SimPlatform::RefuseOpens(device::OpenFailure why) { refuse_opens_ = why; }

bool SimPlatform::StartDeviceNotifications(device::DeviceChangeSink sink) {
  mouse_.SetDeviceChangeSink(std::move(sink));
  return true;
}

void SimPlatform::SleepMs(uint32_t ms) {
  // Actions that fall due, such as the second half of a mode switch, run inside this sleep and
  // queue events; the next call hands them over.
  mouse_.clock().Sleep(ms);
  mouse_.TryDeliverDeviceChanges();
}

void SimPlatform::SleepUnless(uint32_t ms, device::StopSignal& stop) {
  if (!stop.Raised()) SleepMs(ms);
}

int SimPlatform::open_handles() const { return g_open_sim_handles.load(); }

std::vector<HidInterfaceInfo> SimPlatform::Opened() const {
  std::lock_guard<std::mutex> lock(log_mutex_);
  return opened_;
}

void SimPlatform::ClearOpened() {
  std::lock_guard<std::mutex> lock(log_mutex_);
  opened_.clear();
}

void SimPlatform::ListPathsOnly(bool on) { paths_only_ = on; }

}  // namespace orvin::sim
