// Connection exports that the library frame needs before the device link
// lands in full.
#include "device/link.h"
#include "device/platform.h"
#include "notify/capture.h"
#include "orvin_dll.h"

ORVIN_API(uint8_t) Close_device(void) {
  orvin::notify::StopCapture();
  orvin::device::CurrentPlatform().Shutdown();
  orvin::device::CloseConfigLink();
  return RESULT_OK;
}
