// SPDX-License-Identifier: MIT
// Whether a file is plainly not a firmware image, judged before a byte is
// sent: text (valid UTF-8 with no control bytes but tabs and line ends), a
// JSON document, a file whose every byte is the same, or nothing but empty
// pages (each 1024-byte page all 0x00 or all 0xFF). A real image is none
// of these; such a file is written only when the user confirms it.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvin::app {

// Empty when the bytes may be an image; else why they are plainly not one
// ("it is a JSON document").
QString NotFirmwareReason(const QByteArray& bytes);

// How long an update of an image of this many bytes takes at the mouse's
// pace, in whole seconds: the restart into the boot loader and the start of
// the write, then each page with its pause, then the mouse's return.
int FirmwareSeconds(qint64 bytes);

}  // namespace orvin::app
