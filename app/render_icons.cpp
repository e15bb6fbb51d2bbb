// SPDX-License-Identifier: MIT
// Renders the application icon at every size the desktop asks for into
// <dir>/<size>/org.orvin.Config.png.
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "app/artwork.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvin_config_icons DIR\n");
    return 2;
  }
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    const QString dir = QStringLiteral("%1/%2").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(dir) ||
        !orvin::app::DrawAppIcon(size).save(dir + QStringLiteral("/org.orvin.Config.png"))) {
      std::fprintf(stderr, "orvin_config_icons: cannot write %s\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
