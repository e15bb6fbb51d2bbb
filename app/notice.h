// SPDX-License-Identifier: MIT
// A notice that outlives the window (how a firmware update ended, when the
// window was closed during it): a tray message where the tray icon is
// shown, else the desktop's notification service (freedesktop, over the
// session D-Bus), else a line on standard output.
#pragma once

#include <QString>

class QSystemTrayIcon;

namespace orvin::app {

enum class NoticeChannel { kTray, kDesktop, kStdout };

// Shows the notice; says which way it went.
NoticeChannel ShowNotice(QSystemTrayIcon* tray, const QString& title, const QString& text);

}  // namespace orvin::app
