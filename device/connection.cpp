// SPDX-License-Identifier: MIT
// The connection exports: opening and closing the configuration link, the
// event collection, and the device status. None takes the API lock; the
// link's own handle lock (device/link.cpp) keeps a close from freeing the
// handle under a transfer on another thread.
#include "core/command_frame.h"
#include "device/link.h"
#include "device/platform.h"
#include "device/protocol.h"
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
}  // namespace

ORVIN_API(int32_t) Close_q7_device(void) { return CloseConfigurationLink(); }

ORVIN_API(int32_t) Close_q7bl_device(void) { return CloseConfigurationLink(); }

ORVIN_API(uint8_t) Close_device(void) {
  // The capture ends first: its reader has left its read and the capture
  // device is closed before the HID layer is shut down.
  NoThrow(0, [] {
    orvin::notify::StopCapture();
    return 0;
  });
  NoThrow(0, [] {
    orvin::device::CurrentPlatform().Shutdown();
    return 0;
  });
  CloseConfigurationLink();
  // An update that has ended leaves no thread behind; a running one goes
  // on without the link.
  NoThrow(0, [] {
    orvin::firmware::JoinEndedFirmwareUpdate();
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
