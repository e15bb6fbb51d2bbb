// SPDX-License-Identifier: MIT
// The firmware update as a policy: its steps, their retry windows and
// pauses, and its progress reports, over a small interface to the world
// (find the mouse, exchange the boot-loader frames, sleep, report). The
// update thread runs the policy over the configuration link.
//
// Every retry window is one row of kUpdatePolicy: how often a step is
// tried and how long the update pauses after each failed try.
#pragma once

#include <cstdint>

namespace orvin::firmware {

struct FirmwareImage;

// One step's retries: up to tries tries; after failed try t (0-based) a
// pause of first_pause_ms + t * pause_step_ms, also after the last failed
// try when pause_after_last is set.
struct RetryWindow {
  int tries;
  uint32_t first_pause_ms;
  uint32_t pause_step_ms;
  bool pause_after_last;

  constexpr uint32_t PauseAfter(int t) const {
    return first_pause_ms + static_cast<uint32_t>(t) * pause_step_ms;
  }
};

struct UpdatePolicy {
  // Mode search: the boot loader alone first, then both modes in turn
  // (about 48 s in all).
  RetryWindow probe_boot_loader{3, 500, 0, true};
  RetryWindow probe_alternating{31, 1500, 0, true};
  // Application mode: the restart into the boot loader (500, 1000, 1500 ms).
  RetryWindow enter{3, 500, 500, true};
  // The boot loader needs a while to start: 500 ms x t after try t (about
  // 22.5 s in all).
  RetryWindow boot_loader_open{10, 0, 500, true};
  uint32_t boot_loader_settle_ms = 1000;
  // Boot-loader mode: the announcement (300, 600, ... 3000 ms), each page.
  RetryWindow begin{10, 300, 300, true};
  RetryWindow page{3, 100, 0, true};
  uint32_t after_page_ms = 70;
  uint32_t before_finish_ms = 200;
  // The two waits for the restarted mouse (boot_loader_open above and
  // back_in_application) search at every try when no listener runs. With
  // the listener running they search only once it has reported the
  // mouse's arrival, and each pause ends as soon as it does; the last try
  // searches in any case (a notice may be lost). Either way the tries and
  // their pauses bound the wait alike.
  //
  // Back in application mode: a search every 100 ms for 60 s. Bounded: a
  // mouse that never comes back ends the update with its own code instead
  // of keeping the thread (and the update slot) forever.
  RetryWindow back_in_application{601, 100, 0, false};
  // The new version's query, once the mouse is back.
  RetryWindow version{3, 500, 0, false};
};
inline constexpr UpdatePolicy kUpdatePolicy{};

// What the policy does to the world, each call one whole step.
class UpdateIo {
 public:
  virtual ~UpdateIo() = default;
  // Find: opens the configuration link to the mouse under product_id
  // (one search); true when it is open.
  virtual bool Find(uint16_t product_id) = 0;
  // Closes the configuration link (the application-mode handle dies with
  // the restart into the boot loader).
  virtual void CloseLink() = 0;
  // Send and receive: the four boot-loader exchanges, with the results of
  // firmware/boot_loader.h, and the new version's query.
  virtual uint8_t EnterBootLoader() = 0;
  virtual uint8_t BeginWrite(uint32_t image_checksum, uint8_t page_count) = 0;
  virtual uint8_t WritePage(const uint8_t* page, uint8_t page_number) = 0;
  virtual uint8_t FinishWrite() = 0;
  virtual bool ReadVersion(uint16_t* version) = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // The device-change listener: whether one runs, how many arrivals in a
  // mode (DEVICE_ARRIVED, DEVICE_ARRIVED_BOOT_LOADER) it has reported so
  // far, and a pause of ms that ends early once that count passes seen.
  virtual bool ListenerRuns() = 0;
  virtual uint64_t Arrivals(uint8_t code) = 0;
  virtual void SleepUntilArrival(uint32_t ms, uint8_t code, uint64_t seen) = 0;
  // One progress report; the update's last report is any code but
  // FW_PROGRESS.
  virtual void Report(uint8_t code, int32_t value) = 0;
};

// Finds the mouse: application mode at once, else the boot loader, else
// both in turn. MODE_APPLICATION, MODE_BOOT_LOADER or MODE_NONE; on
// success the link is open to the device found.
uint8_t DetectDeviceMode(UpdateIo& io, const UpdatePolicy& policy = kUpdatePolicy);

// The whole update of image (null: FW_ERR_NO_IMAGE) over io, from the
// mode search to the new version. Reports every step and ends after its
// first error.
void RunFirmwareUpdate(const FirmwareImage* image, UpdateIo& io,
                       const UpdatePolicy& policy = kUpdatePolicy);

}  // namespace orvin::firmware
