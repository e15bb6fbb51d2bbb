// SPDX-License-Identifier: MIT
#include "app/notice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include <cstdio>

namespace orvin::app {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

bool NotifyDesktop(const QString& title, const QString& text) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kService))) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kService), QStringLiteral("Notify"));
  // app_name, replaces_id, app_icon, summary, body, actions, hints, timeout
  call << QStringLiteral("orvin-config") << 0u << QStringLiteral("org.orvin.Config") << title
       << text << QStringList() << QVariantMap() << -1;
  const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

NoticeChannel ShowNotice(QSystemTrayIcon* tray, const QString& title, const QString& text) {
  if (tray && tray->isVisible()) {
    tray->showMessage(title, text, QSystemTrayIcon::Information, 10000);
    return NoticeChannel::kTray;
  }
  if (NotifyDesktop(title, text)) return NoticeChannel::kDesktop;
  std::printf("%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
  std::fflush(stdout);
  return NoticeChannel::kStdout;
}

}  // namespace orvin::app
