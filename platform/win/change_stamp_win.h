// SPDX-License-Identifier: MIT
// The change stamps' names on Windows, shared by their writer
// (process_lock_win.cpp) and their watch (change_watch_win.cpp).
//
// Every stamp is a file in the user's runtime folder (RuntimeFolder():
// "orvin" in the user's temporary folder), named from the device's shared
// identity: "orvin-device-..." for a mouse the system lists, "orvin-file-
// ..." for a mouse kept in a state file (the simulated one), so that the
// system listener's watch of the folder hears only real mice. A stamp
// holds the writer's process id and a number that grows with each stamp,
// in fixed width, written in place.
#pragma once

namespace orvin::platform::win {

constexpr wchar_t kDeviceStampPattern[] = L"orvin-device-*.changed";
constexpr char kDeviceStampKind[] = "device";
constexpr char kFileStampKind[] = "file";
constexpr char kStampSuffix[] = ".changed";

}  // namespace orvin::platform::win
