// SPDX-License-Identifier: MIT
// Input-report capture: the capture device (the mouse's event collection)
// and the thread that reads its input reports and passes the mouse's
// events to the host's capture callback.
//
// Ownership: a capture is one session, held by the capture-device slot
// and by its reader thread. Whoever takes the session out of the slot
// (StopCapture, or a new Capture_cb_data) ends it: it tells the reader to
// stop, waits until the reader has left its read and ended, then closes
// the device. The reader never closes anything, so the device is never
// freed under a read. The end cuts the reader's read (CancelReads) and its
// pause (a StopSignal) short, so it waits a few milliseconds at most,
// whatever the reader is doing (on the Linux backend's fallback, which
// reads in 100 ms slices, up to one slice); while capture runs, reads still wait up to
// kCaptureReadTimeoutMs and every read is still followed by its pause. A
// device that can wait for a report without taking it (the Linux
// backend) lets an idle reader sleep through its timed-out reads and
// pauses until a report comes, which it then takes when those reads and
// pauses would have.
#pragma once

#include <cstdint>
#include <memory>

#include "device/platform.h"

namespace orvin::notify {

// Longest wait of one read.
constexpr int kCaptureReadTimeoutMs = 100;
// Pause after every read, whether or not it passed something on.
constexpr uint32_t kCapturePauseMs = 80;

// true for the event codes passed on to the host.
bool IsPassedEventCode(uint8_t code);

// true on the thread of a capture reader (inside the capture callback).
// Such a thread never waits for a reader to end: it may be that reader.
bool OnCaptureReaderThread();

// Ends a running capture: the reader's read or pause is cut short, the
// reader leaves its loop and is waited for, then the capture device is
// closed. Called by
// Close_device first. Safe from any thread, the capture callback's
// included (the reader is not in a read then, so the device closes at once
// and the thread ends on its own when the callback returns).
void StopCapture();

}  // namespace orvin::notify
