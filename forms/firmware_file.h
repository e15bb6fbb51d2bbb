// SPDX-License-Identifier: MIT
// The one check every host makes before it sends a file as the mouse's
// firmware: a file that is plainly not a firmware image is refused unless
// the user insists (orvinctl's --force, an explicit confirmation in the
// application and the page). The check is only for the plain mistakes -
// a profile or backup chosen instead of the image, an empty or blank
// file - not a proof that an image is good: the mouse's boot loader
// judges that.
//
//   std::string why = orvin::forms::PlainlyNotFirmware(bytes.data(), bytes.size());
//   if (!why.empty() && !force) refuse(name + ": " + why);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvin::forms {

// "" when the bytes may be a firmware image; else the reason they are
// plainly not one, worded to follow "FILE: ", for example
//   "is empty; an empty image writes no firmware at all"
//   "is plainly not firmware: it is JSON text (a profile or a backup?)"
//   "is plainly not firmware: it is text (valid UTF-8)"
//   "is plainly not firmware: every byte is 0xFF"
// What is refused, in this order: no byte at all (a run of no pages);
// JSON text (an object or array, UTF-8, with or without a byte order
// mark); any other valid UTF-8 text of printable characters, tabs and
// line ends; a file whose every byte is the same; a file of nothing but
// empty pages (each 1024-byte page all 0x00 or all 0xFF).
std::string PlainlyNotFirmware(const uint8_t* bytes, size_t size);

}  // namespace orvin::forms
