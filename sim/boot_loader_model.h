// SPDX-License-Identifier: MIT
// The simulated mouse's boot loader.
//
// In application mode it answers the restart command 0x3A: with the guard
// bytes in place it accepts, and shortly after the acknowledgement has been
// read (20 ms of virtual time) the application-mode interfaces vanish; the
// boot-loader interface appears after the appear delay. In boot-loader mode
// it knows only the three firmware-write frames and refuses (status 0)
// everything else: the begin frame announces page count and image checksum,
// each page must carry a device page number of that image and its own
// checksum, and the finish is accepted only when every announced page has
// arrived and the pages sum to the announced checksum. Then it stores the
// image, leaves (20 ms later) and returns in application mode after the
// return delay with the new firmware version (set in the settings model,
// which answers the version query).
//
// Faults a test can script: refuse the restart n times, never appear,
// refuse the begin n times, refuse one page n times, refuse the finish,
// never return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/sim_mouse.h"

namespace orvin::sim {

class BootLoaderModel {
 public:
  explicit BootLoaderModel(SimMouse& mouse);
  // Back to the state of a new mouse: no faults, default delays, no image.
  void Reset();

  // ---- timing (virtual milliseconds) and the new version ----------------
  // From the application-mode interfaces vanishing to the boot loader
  // appearing (default 1000).
  void set_appear_delay_ms(uint32_t ms);
  // From the boot loader leaving to the application mode appearing
  // (default 2000).
  void set_return_delay_ms(uint32_t ms);
  // The firmware version word the mouse reports after a finished update
  // (default 0x0110).
  void set_next_firmware_version(uint16_t word);

  // ---- faults -----------------------------------------------------------
  void RefuseEnter(int times);
  void NeverAppear();
  void RefuseBegin(int times);
  // Refuses the page with this 0-based image index.
  void RefusePage(size_t index, int times);
  // The finish is answered with this status instead of 1.
  void RefuseFinish(uint8_t status = 0);
  void NeverReturn();

  // ---- observation ------------------------------------------------------
  // Page count and checksum of the last accepted begin frame.
  uint8_t announced_pages() const;
  uint32_t announced_checksum() const;
  // Accepted pages of the current write, by image index (empty: not yet).
  std::vector<std::vector<uint8_t>> stored_pages() const;
  // The pages of the last finished update, concatenated.
  std::vector<uint8_t> installed_image() const;
  int finished_updates() const;

 private:
  Reply OnEnter(const uint8_t* frame, size_t len);
  Reply OnBootLoaderFrame(const uint8_t* frame, size_t len);
  Reply OnBegin(const uint8_t* frame);
  Reply OnPage(const uint8_t* frame);
  Reply OnFinish(const uint8_t* frame);
  void ClearState();
  // After the acknowledgement has been read: the current mode's interfaces
  // vanish, next appears delay_ms later.
  void LeaveLater(SimMouse::Mode next, uint32_t delay_ms);

  SimMouse& mouse_;
  uint64_t epoch_ = 0;  // bumps on Reset; stale scheduled switches do nothing
  uint32_t appear_delay_ms_ = 0;
  uint32_t return_delay_ms_ = 0;
  uint16_t next_version_ = 0;

  int refuse_enter_ = 0;
  bool never_appear_ = false;
  int refuse_begin_ = 0;
  std::map<size_t, int> refuse_page_;
  bool refuse_finish_ = false;
  uint8_t finish_status_ = 0;
  bool never_return_ = false;

  bool begun_ = false;
  uint8_t announced_pages_ = 0;
  uint32_t announced_checksum_ = 0;
  std::vector<std::vector<uint8_t>> pages_;
  std::vector<uint8_t> installed_;
  int finished_updates_ = 0;
};

}  // namespace orvin::sim
