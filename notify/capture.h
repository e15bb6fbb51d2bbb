// Input-report capture: the capture device and the thread that reads it.
#pragma once

namespace orvin::notify {

// Ends a running capture: the reader leaves its loop and the capture
// device is closed once no read is using it. Called by Close_device first.
void StopCapture();

}  // namespace orvin::notify
