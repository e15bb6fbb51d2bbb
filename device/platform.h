// SPDX-License-Identifier: MIT
// The one seam between the library's logic and the operating system.
//
// Everything the library needs of the OS goes through Platform: listing the
// HID interfaces, opening them, feature reports with their error codes,
// input reads, device-change notifications and sleeps. Production uses the
// hidapi backend (Linux) or the Windows HID class backend; tests and
// `orvinctl --simulate` use the simulated mouse with a virtual clock.
// The logic above never knows which one is underneath.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/thread_annotations.h"

namespace orvin::device {

// Error codes of a failed HID transfer, in the Windows numbering. Every
// backend maps its own failures onto these: the five retryable codes, or a
// final one. IsRetryableError (transport) decides.
namespace hid_error {
constexpr uint32_t kNone = 0;
constexpr uint32_t kInvalidHandle = 6;          // final: no such handle
constexpr uint32_t kNotReady = 21;              // retryable
constexpr uint32_t kCrc = 23;                   // retryable
constexpr uint32_t kWriteFault = 29;            // retryable
constexpr uint32_t kGenFailure = 31;            // final
constexpr uint32_t kInvalidParameter = 87;      // retryable
constexpr uint32_t kDeviceNotConnected = 1167;  // final
constexpr uint32_t kFunctionFailed = 1627;      // retryable
}  // namespace hid_error

// Outcome of one set-feature or get-feature call.
struct HidResult {
  bool ok = false;
  uint32_t error = hid_error::kNone;  // meaningful only when !ok
};

// One entry of the HID interface list, in the order the system lists them.
// On a system that lists a whole USB interface as one node with several
// top-level collections (hidraw), each collection is its own entry with the
// same path.
struct HidInterfaceInfo {
  std::string path;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  uint16_t usage_page = 0;
  uint16_t usage = 0;
  int interface_number = -1;
};

// Why an interface could not be opened, as far as the system tells.
enum class OpenFailure {
  kNone,
  kNoPermission,  // the system refused this user access to the node
  kOther,
};

enum class OpenMode {
  kSynchronous,  // configuration interface: feature reports
  kOverlapped,   // event collection: input reports
};

// An open HID interface. Destroying it closes it. Not thread-safe by
// itself: the owner serialises calls (see link.h for the configuration
// handle's lock).
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  // Vendor and product ID of the opened interface; false when unreadable.
  virtual bool GetAttributes(uint16_t* vendor_id, uint16_t* product_id) = 0;
  // Usage page and usage of the top-level collection; false when unreadable.
  virtual bool GetCaps(uint16_t* usage_page, uint16_t* usage) = 0;
  // buf[0] is the report ID; len counts it.
  virtual HidResult SetFeature(uint8_t* buf, size_t len) = 0;
  virtual HidResult GetFeature(uint8_t* buf, size_t len) = 0;
  // Reads one input report. Returns the byte count, 0 when nothing arrived
  // within timeout_ms, -1 on error. timeout_ms < 0 blocks.
  virtual int ReadInput(uint8_t* buf, size_t len, int timeout_ms) = 0;
  // Ends a ReadInput that waits on another thread: it returns 0 within a
  // few milliseconds (a backend that can only wait in bounded slices:
  // within one slice), and every later ReadInput returns 0 at once. The one
  // call that may run concurrently with ReadInput. A backend without a
  // way to cut a wait short keeps the default, which leaves the read to
  // its timeout.
  virtual void CancelReads() {}
  // Waits without a bound until an input report is there for the next
  // ReadInput (which then returns it at once), the device fails, or
  // CancelReads is called; true when it waited so. A backend that cannot
  // wait without taking the report keeps the default, false at once.
  virtual bool WaitForInput() { return false; }
  // What names this interface for every process that opens it, for the
  // lock that keeps their commands apart (device/process_lock.h): its node
  // path where the system has one. Empty: nothing is shared.
  virtual std::string SharedIdentity() const { return std::string(); }
};

// A one-way signal that cuts a thread's pauses short (the capture reader's
// end). Raised once, from any thread; stays raised.
class StopSignal {
 public:
  void Raise();
  bool Raised() const;
  // Waits up to ms of real time; true as soon as the signal is raised
  // (at once when it already is).
  bool WaitFor(uint32_t ms);

 private:
  mutable Mutex mutex_;
  std::condition_variable raised_cv_;
  bool raised_ ORVIN_GUARDED_BY(mutex_) = false;
};

// A device-interface arrival or removal as the system reports it. The path
// is the device-interface path in the form the identity texts are searched
// in ("...VID_3F1C&PID_2A17&MI_00..."); a backend whose system reports
// something else builds such a path from what it knows.
//
// kChangedElsewhere is no system notification: another program changed
// the mouse (its change stamp was written; see device/process_lock.h). It
// carries no path.
struct DeviceChangeEvent {
  enum class Kind { kArrival, kRemoveComplete, kChangedElsewhere, kOther };
  Kind kind = Kind::kOther;
  bool device_interface = true;  // false: a notification of another device type
  std::string path;
};
using DeviceChangeSink = std::function<void(const DeviceChangeEvent&)>;

class Platform {
 public:
  virtual ~Platform() = default;

  // Every present HID interface. false when the list cannot be had.
  virtual bool ListInterfaces(std::vector<HidInterfaceInfo>* out) = 0;
  // Opens one listed interface for reading and writing (shared); null when
  // the system refuses, with the reason in *why (kNone on success): the
  // search keeps it, so that a host can tell a mouse this user may not
  // open from no mouse at all. A backend that cannot tell reports every
  // failure as kOther. This is the one open a platform implements.
  virtual std::unique_ptr<HidDevice> OpenExplained(const HidInterfaceInfo& info, OpenMode mode,
                                                   OpenFailure* why) = 0;
  // OpenExplained for a caller that does not need the reason.
  std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info, OpenMode mode) {
    OpenFailure why = OpenFailure::kNone;
    return OpenExplained(info, mode, &why);
  }
  // Starts delivering device changes to sink on a thread of the platform's
  // own until the process ends. false when that is impossible here.
  virtual bool StartDeviceNotifications(DeviceChangeSink sink) = 0;
  // Pauses the calling thread; 0 yields.
  virtual void SleepMs(uint32_t ms) = 0;
  // The shared identity of an interface this platform opened; a platform
  // whose devices share their state another way (the simulated mouse over
  // its state file) names that instead.
  virtual std::string SharedIdentity(const HidDevice& device) { return device.SharedIdentity(); }
  // What a background job takes from the system before it starts (the
  // firmware update): a zero-filled buffer of size bytes, null when there
  // is no memory for it; and a new thread running body, stored in
  // *thread, false when none can be created. Tests substitute them to
  // make either fail.
  virtual std::unique_ptr<uint8_t[]> AllocateBuffer(size_t size);
  virtual bool StartThread(std::thread* thread, std::function<void()> body);
  // Keeps the library's code mapped for the rest of the process, before a
  // thread starts that may outlive the host's unload (the update); false
  // when the system refuses. The default asks the system.
  virtual bool KeepLibraryLoaded();
  // Pauses like SleepMs, but returns as soon as stop is raised (at once if
  // it already is). The default waits on the signal for ms of real time.
  virtual void SleepUnless(uint32_t ms, StopSignal& stop) { stop.WaitFor(ms); }
  // Whether a pause may end before its time when an awaited notice comes
  // (the firmware update's wait for the restarted mouse). A platform whose
  // pauses are counted on a clock of its own, or whose notices cannot come
  // while a pause blocks, says no: its pauses are then taken whole.
  virtual bool PausesEndAtNotices() const { return true; }
};

// The platform in use. Until SetPlatform is called this is the production
// backend of the build.
Platform& CurrentPlatform();
// Internal: replaces the platform (tests, --simulate). Pass nullptr to go
// back to the production backend. Not exported from the shared library.
void SetPlatform(Platform* platform);
// The production backend of this build (hidapi on Linux, Windows HID class
// on Windows).
Platform& ProductionPlatform();

}  // namespace orvin::device
