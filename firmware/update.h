// SPDX-License-Identifier: MIT
// The background firmware update: the image copy that Update_firmware
// hands to the update thread, the search for the mouse in either mode, and
// the thread body, which runs the update's policy (firmware/update_policy.h)
// over the configuration link.
//
// Ownership: Update_firmware allocates the image and takes the one update
// slot; the update thread owns the image from its start and frees it on
// every way out, and gives the slot back as its last act, after its last
// report (with or without a callback registered). A second Update_firmware
// while the slot is taken is refused with 20, so two updates never drive
// one mouse. The library keeps the thread joinable and joins it when the
// next update starts, when WaitForFirmwareUpdateEnd sees it end, or at the
// Close_device after it ended; a Close_device during an update closes the
// link under it, and the update goes on (the next search reopens it) or
// ends with the code of the step that then fails.
//
// Locks: the thread takes the API lock for each single link step (one
// search, the close) and, inside the boot-loader commands, for each whole
// exchange: the send with its own retries and their pauses, the command's
// fixed pause (500 ms after the begin frame) and the acknowledgement's
// reads. It never holds the lock across the update's own retry pauses or
// waits between two steps. Host commands on other threads therefore run
// only between two whole steps of the update: they may fail with 20
// meanwhile (the link is closed or open to the boot loader, which refuses
// them), and may wait up to one exchange for the lock, but never split an
// exchange of the update.
//
// Lifetime: starting an update keeps the library loaded for the rest of
// the process (as the listener does), since Close_device does not stop a
// running update and its progress reports go on after Close_device
// returned.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/protocol.h"

namespace orvin::firmware {

constexpr size_t kPageSize = protocol::boot_loader::kPageSize;
constexpr size_t kMaxPages = protocol::boot_loader::kMaxPages;
// Largest image Update_firmware accepts (100 pages).
constexpr uint32_t kMaxImageBytes = kMaxPages * kPageSize;

// The update thread's own copy of the image: byte 0 the page count n
// (0 to 100), page k in bytes 1 + 1024k to 1024 + 1024k. A last page that
// the image does not fill is zero-filled.
struct FirmwareImage {
  static constexpr size_t kSize = 1 + kMaxPages * kPageSize;
  std::unique_ptr<uint8_t[]> bytes;  // kSize bytes, from the platform

  uint8_t page_count() const { return bytes[0]; }
  const uint8_t* page(size_t k) const { return &bytes[1 + k * kPageSize]; }
};

// Pages an image of size bytes occupies: size / 1024, rounded up.
size_t PageCountFor(uint32_t size);
// Copies size bytes of data (size <= kMaxImageBytes; data may be null when
// size is 0) into a new image, its buffer from the platform. Null when the
// image cannot be allocated.
std::unique_ptr<FirmwareImage> MakeFirmwareImage(uint32_t size, const uint8_t* data);

// Finds the mouse: application mode at once, else the boot loader (3 tries,
// 500 ms apart), else both in turn (31 tries, 1500 ms apart; about 48 s in
// all). Returns MODE_APPLICATION, MODE_BOOT_LOADER or MODE_NONE; on success
// the configuration link is open to the device found.
uint8_t DetectDeviceMode();

// The update procedure, run on the update thread (tests call it directly).
// Reports every step to the progress callback and ends after its first
// error; a null image reports FW_ERR_NO_IMAGE. Frees the image; returns 0.
int FirmwareUpdateThread(std::unique_ptr<FirmwareImage> image);

// True from a successful Update_firmware until its thread has made its
// last report and given the update slot back.
bool FirmwareUpdateRunning();

// The update slot as a waiter sees it: taken, the thread has reached its
// body, a thread not yet joined.
struct UpdateSlotState {
  bool running = false;
  bool thread_entered = false;
  bool thread_unjoined = false;
};
UpdateSlotState FirmwareUpdateSlotState();

// Waits up to bound (real time) for the running update to end and joins
// its thread. True when no update runs any more; false when it still runs.
bool WaitForFirmwareUpdateEnd(std::chrono::milliseconds bound);

// Joins the update thread if it has ended; never waits for a running one.
// Close_device calls it.
void JoinEndedFirmwareUpdate();

// Whether the calling thread is the firmware update's own thread (its
// progress callback, or the listener's removal handling inside one of its
// pauses).
bool OnFirmwareUpdateThread();

}  // namespace orvin::firmware
