// SPDX-License-Identifier: MIT
// The connection exports: opening and closing the configuration link, the
// event collection, and the device status. None takes the API lock; the
// link's own handle lock (device/link.cpp) keeps a close from freeing the
// handle under a transfer on another thread.
//
// Close_device is the orchestration above the link, the capture and the
// firmware update: it lives here, above all three, so that none of them
// needs to know the others.
#include <condition_variable>
#include <thread>

#include "core/command_frame.h"
#include "device/link.h"
#include "device/never_destroyed.h"
#include "device/platform.h"
#include "device/protocol.h"
#include "device/thread_annotations.h"
#include "firmware/update.h"
#include "notify/capture.h"
#include "orvin_diag.h"
#include "orvin_dll.h"

using orvin::core::NoThrow;

ORVIN_API(int32_t) Open_q7_device(void) {
  return NoThrow(int32_t{0}, [] {
    return orvin::device::OpenConfigInterface(orvin::protocol::kProductApplication) ? 1 : 0;
  });
}

ORVIN_API(int32_t) Open_q7bl_device(void) {
  return NoThrow(int32_t{0}, [] {
    return orvin::device::OpenConfigInterface(orvin::protocol::kProductBootLoader) ? 1 : 0;
  });
}

ORVIN_API(int32_t) Open_q7Compliant_device(void) {
  return NoThrow(int32_t{0}, [] { return orvin::device::OpenEventCollectionHandle() ? 1 : 0; });
}

namespace {
int32_t CloseConfigurationLink() noexcept {
  NoThrow(0, [] {
    orvin::device::CloseConfigLink();
    return 0;
  });
  return 1;
}
// One Close_device at a time. A second one waits for the end of the one
// in progress, so that when either returns the capture has ended and no
// capture callback runs any more. A Close_device on a capture reader's
// thread (the capture callback), on the firmware update's thread (its
// callback, or the listener's removal handling inside one of its pauses)
// or inside a Close_device of the same thread does not wait: the
// Close_device in progress may be waiting for that very thread.
orvin::Mutex g_close_mutex;
bool g_closing ORVIN_GUARDED_BY(g_close_mutex) = false;
std::thread::id g_closer ORVIN_GUARDED_BY(g_close_mutex);
// Never destroyed: the listener may close during the process's exit.
orvin::NeverDestroyed<std::condition_variable> g_close_ended;

class CloseTurn {
 public:
  CloseTurn() {
    if (orvin::notify::OnCaptureReaderThread() || orvin::firmware::OnFirmwareUpdateThread()) return;
    orvin::MutexLock lock(g_close_mutex);
    if (g_closing && g_closer == std::this_thread::get_id()) return;
    while (g_closing) lock.Wait(g_close_ended.get());
    g_closing = true;
    g_closer = std::this_thread::get_id();
    owner_ = true;
  }
  ~CloseTurn() {
    if (!owner_) return;
    {
      orvin::MutexLock lock(g_close_mutex);
      g_closing = false;
      g_closer = std::thread::id();
    }
    g_close_ended->notify_all();
  }
  CloseTurn(const CloseTurn&) = delete;
  CloseTurn& operator=(const CloseTurn&) = delete;

 private:
  bool owner_ = false;
};

}  // namespace

ORVIN_API(int32_t) Close_q7_device(void) { return CloseConfigurationLink(); }

ORVIN_API(int32_t) Close_q7bl_device(void) { return CloseConfigurationLink(); }

ORVIN_API(uint8_t) Close_device(void) {
  NoThrow(0, [] {
    CloseTurn turn;
    // The capture ends first: its reader has left its read and the
    // capture device is closed.
    NoThrow(0, [] {
      orvin::notify::StopCapture();
      return 0;
    });
    // hidapi is never shut down (hid_exit): the listener, a running
    // update and the host's own hid_* calls may still use it.
    CloseConfigurationLink();
    // An update that has ended leaves no thread behind; a running one
    // goes on without the link (and keeps the library loaded).
    NoThrow(0, [] {
      orvin::firmware::JoinEndedFirmwareUpdate();
      return 0;
    });
    return 0;
  });
  return RESULT_OK;
}

ORVIN_API(uint8_t) Get_device_status(uint16_t* status) {
  const bool open = NoThrow(false, [] {
    return orvin::device::LinkIsOpen() ||
           orvin::device::OpenConfigInterface(orvin::protocol::kProductApplication);
  });
  *status = open ? RESULT_OK : RESULT_NO_DEVICE;
  return open ? RESULT_OK : RESULT_FAILED;
}

ORVIN_API(int32_t) Get_last_search_reason(void) {
  return NoThrow(int32_t{ORVIN_SEARCH_NOT_YET}, [] { return orvin::device::LastSearchReason(); });
}
