// SPDX-License-Identifier: MIT
// The four boot-loader commands of a firmware update and the two checksums
// that go with them.
//
// Each command sends one frame on the configuration link and reads one
// acknowledgement. Its fixed pause is taken whether or not the send
// succeeded, and only then is the send's result looked at, so a failed
// send costs the same time as a good one. The commands keep no state and
// retry nothing beyond the transport's own schedule: the update thread
// owns the retry windows around them.
//
// Each command holds the API lock for its one exchange (send, pause,
// acknowledgement), so a host command on another thread can run only
// between two of them, never inside one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvin::firmware {

// Sum of every byte of the first page_count pages (1024 bytes each),
// wrapping at 32 bits.
uint32_t ImageChecksum(const uint8_t* pages, size_t page_count);
// Sum of the 1024 bytes of one page, wrapping at 16 bits.
uint16_t PageChecksum(const uint8_t* page);

// Asks the mouse in application mode to restart into its boot loader
// (command 0x3A with the guard bytes). 1 when the acknowledgement's status
// is 1, else 20.
uint8_t EnterBootLoader();
// Announces an image of page_count pages with its checksum. 1 or 20.
uint8_t BeginFirmwareWrite(uint32_t image_checksum, uint8_t page_count);
// Sends one 1024-byte page under its device page number. 1 or 20.
uint8_t WriteFirmwarePage(const uint8_t* page, uint8_t page_number);
// Ends the write: the acknowledgement's status byte (1 accepted), 0 when
// the acknowledgement could not be read, 20 when the frame could not be
// sent.
uint8_t FinishFirmwareWrite();

}  // namespace orvin::firmware
