// SPDX-License-Identifier: MIT
#include "app/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvin::app {
namespace {

// The mouse seen from above in a 100 x 100 box.
QPainterPath MouseShape(double x, double y, double w, double h) {
  auto at = [&](double px, double py) { return QPointF(x + px * w / 100, y + py * h / 100); };
  QPainterPath body;
  body.moveTo(at(50, 0));
  body.cubicTo(at(84, 0), at(96, 26), at(94, 52));
  body.cubicTo(at(92, 84), at(74, 100), at(50, 100));
  body.cubicTo(at(26, 100), at(8, 84), at(6, 52));
  body.cubicTo(at(4, 26), at(16, 0), at(50, 0));
  return body;
}

}  // namespace

QImage DrawAppIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  // A rounded tile in deep blue, lighter at the top.
  QLinearGradient tile(0, 0, 0, s);
  tile.setColorAt(0, QColor(0x2f, 0x6f, 0xd6));
  tile.setColorAt(1, QColor(0x1b, 0x3f, 0x8f));
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  const double m = s * 0.04;
  p.drawRoundedRect(QRectF(m, m, s - 2 * m, s - 2 * m), s * 0.2, s * 0.2);
  // The mouse, light on the tile.
  const QRectF mouse(s * 0.28, s * 0.14, s * 0.44, s * 0.72);
  const QPainterPath body = MouseShape(mouse.x(), mouse.y(), mouse.width(), mouse.height());
  p.setBrush(QColor(0xf4, 0xf7, 0xfb));
  p.drawPath(body);
  // The split between the main buttons and the wheel, in the tile's blue.
  const double line = std::max(1.0, s / 40);
  p.setPen(QPen(QColor(0x1b, 0x3f, 0x8f), line, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.5, mouse.top() + line),
             QPointF(s * 0.5, mouse.top() + mouse.height() * 0.3));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1b, 0x3f, 0x8f));
  const double wheelW = std::max(2.0, s * 0.06);
  p.drawRoundedRect(QRectF(s * 0.5 - wheelW / 2, mouse.top() + mouse.height() * 0.1, wheelW,
                           mouse.height() * 0.18),
                    wheelW / 2, wheelW / 2);
  // The line behind the two main buttons, and the lighting strips along
  // both flanks (from 32 px up).
  p.setPen(QPen(QColor(0x1b, 0x3f, 0x8f), line, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath buttons;
  buttons.moveTo(mouse.left() + mouse.width() * 0.1, mouse.top() + mouse.height() * 0.38);
  buttons.quadTo(s * 0.5, mouse.top() + mouse.height() * 0.44, mouse.right() - mouse.width() * 0.1,
                 mouse.top() + mouse.height() * 0.38);
  p.drawPath(buttons);
  if (size >= 32) {
    QLinearGradient strip(0, mouse.top() + mouse.height() * 0.45, 0,
                          mouse.top() + mouse.height() * 0.85);
    strip.setColorAt(0, QColor(0xff, 0x4d, 0x8d));
    strip.setColorAt(0.5, QColor(0xff, 0xb3, 0x2e));
    strip.setColorAt(1, QColor(0x2e, 0xd1, 0xa2));
    p.setPen(QPen(QBrush(strip), std::max(2.0, s * 0.04), Qt::SolidLine, Qt::RoundCap));
    for (double side : {0.2, 0.8}) {
      const double x = mouse.left() + mouse.width() * side;
      p.drawLine(QPointF(x, mouse.top() + mouse.height() * 0.5),
                 QPointF(x, mouse.top() + mouse.height() * 0.8));
    }
  }
  return image;
}

QIcon DrawPageIcon(int index) {
  QIcon icon;
  // White when the entry is selected: the selection is drawn in a blue.
  for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected})
    for (int size : {24, 48}) {
      QPixmap pix(size, size);
      pix.fill(Qt::transparent);
      QPainter p(&pix);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(size / 48.0, size / 48.0);
      // A mid blue that reads on light and dark backgrounds alike.
      const QColor ink = mode == QIcon::Selected ? QColor(Qt::white) : QColor(0x3a, 0x7b, 0xe0);
      p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      switch (index) {
        case 0:  // the mouse
          p.drawPath(MouseShape(12, 4, 24, 40));
          p.drawLine(QPointF(24, 6), QPointF(24, 18));
          break;
        case 1:  // three profiles, stacked
          for (int i = 2; i >= 0; --i) {
            p.setBrush(i == 0 ? ink : QColor(Qt::transparent));
            p.drawRoundedRect(QRectF(8 + 4 * i, 18 - 6 * i, 26, 20), 3, 3);
          }
          break;
        case 2:  // a gauge
          p.drawArc(QRectF(6, 10, 36, 36), 0, 180 * 16);
          p.drawLine(QPointF(24, 28), QPointF(34, 16));
          p.setBrush(ink);
          p.drawEllipse(QPointF(24, 28), 3, 3);
          break;
        case 3:  // three lights
          p.setPen(Qt::NoPen);
          p.setBrush(QColor(0xe0, 0x40, 0x60));
          p.drawEllipse(QPointF(16, 18), 9, 9);
          p.setBrush(QColor(0x30, 0xb0, 0x70));
          p.drawEllipse(QPointF(32, 18), 9, 9);
          p.setBrush(ink);
          p.drawEllipse(QPointF(24, 32), 9, 9);
          break;
        case 4:  // the mouse with its left button lit
          p.drawPath(MouseShape(12, 4, 24, 40));
          p.setBrush(ink);
          p.drawPie(QRectF(12, 4, 24, 28), 90 * 16, 90 * 16);
          break;
        default: {  // a chip with an arrow into it
          p.drawRoundedRect(QRectF(12, 20, 24, 20), 3, 3);
          for (int x = 16; x <= 32; x += 8) p.drawLine(QPointF(x, 40), QPointF(x, 45));
          p.drawLine(QPointF(24, 3), QPointF(24, 15));
          p.drawLine(QPointF(18, 10), QPointF(24, 16));
          p.drawLine(QPointF(30, 10), QPointF(24, 16));
          break;
        }
      }
      p.end();
      icon.addPixmap(pix, mode);
    }
  return icon;
}

}  // namespace orvin::app
