// SPDX-License-Identifier: MIT
#include "app/mouse_drawing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvin::app {
namespace {

// Spot positions on a 100 x 120 plan: the two main buttons and the wheel
// in front, two behind the wheel, twelve on the thumb side in a 3 x 4
// grid, one on the far side.
constexpr QPointF kSpots[18] = {
    {36, 14}, {64, 14}, {50, 20}, {50, 33}, {50, 42}, {18, 50}, {18, 60}, {18, 70},  {28, 50},
    {28, 60}, {28, 70}, {18, 80}, {28, 80}, {18, 90}, {28, 90}, {23, 40}, {23, 100}, {80, 58},
};

}  // namespace

MouseDrawing::MouseDrawing(QWidget* parent) : QWidget(parent) {
  // Without a focus policy that takes Tab and clicks, keyPressEvent() would get no keys.
  setFocusPolicy(Qt::StrongFocus);
  setObjectName(QStringLiteral("mouseDrawing"));
  setAccessibleName(tr("Mouse buttons"));
  setAccessibleDescription(tr("Choose one of the 18 buttons with the arrow keys or a click"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRectF MouseDrawing::frame() const {
  // The plan keeps its 100:120 proportion, centred in the left part; the
  // list of the buttons takes the rest.
  const double area = width() * 0.45;
  const double scale = std::min(area / 100.0, height() / 120.0);
  const double w = 100 * scale, h = 120 * scale;
  return {(area - w) / 2, (height() - h) / 2, w, h};
}

QRectF MouseDrawing::row(int button) const {
  const double left = width() * 0.47;
  const double h = height() / 18.0;
  return {left, h * (button - 1), width() - left, h};
}

void MouseDrawing::setLabels(const std::array<QString, 18>& labels) {
  labels_ = labels;
  QStringList described;
  for (int b = 1; b <= 18; ++b) described << tr("button %1: %2").arg(b).arg(labels_[b - 1]);
  setAccessibleDescription(described.join(QStringLiteral("; ")));
  update();
}

double MouseDrawing::radius() const { return frame().width() * 0.045; }

// button must be 1 to 18, as the index is not checked here. At 520 x 380, button 4 at plan point
// (50, 33) lands at (260, 104.5).
QPointF MouseDrawing::spot(int button) const {
  const QRectF f = frame();
  const QPointF p = kSpots[button - 1];
  return {f.left() + p.x() * f.width() / 100, f.top() + p.y() * f.height() / 120};
}

QPoint MouseDrawing::spotCenter(int button) const { return spot(button).toPoint(); }

void MouseDrawing::setSelected(int button) {
  if (button < 1 || button > 18) return;
  if (button != selected_) {
    selected_ = button;
    update();
  }
  // Emitted even when the button was selected already, so choosing it again still reaches the
  // listeners.
  emit buttonSelected(button);
}

void MouseDrawing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintShell(p);
  paintLeaders(p);
  paintSpots(p);
  paintList(p);
}

void MouseDrawing::paintShell(QPainter& p) {
  const QRectF f = frame();
  auto at = [&f](double x, double y) {
    return QPointF(f.left() + x * f.width() / 100, f.top() + y * f.height() / 120);
  };

  // The body: a rounded shell, narrower at the front, and the split
  // between the two main buttons.
  QPainterPath body;
  body.moveTo(at(50, 2));
  body.cubicTo(at(82, 2), at(92, 30), at(90, 60));
  body.cubicTo(at(88, 100), at(72, 118), at(50, 118));
  body.cubicTo(at(28, 118), at(10, 104), at(8, 70));
  body.cubicTo(at(6, 30), at(18, 2), at(50, 2));
  p.setPen(QPen(palette().color(QPalette::WindowText), 2));
  p.setBrush(palette().color(QPalette::Base));
  p.drawPath(body);
  p.drawLine(at(50, 2), at(50, 28));
  p.setBrush(palette().color(QPalette::Mid));
  p.drawRoundedRect(QRectF(at(46, 14), at(54, 27)), f.width() * 0.03, f.width() * 0.03);
  // The thumb-side panel.
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(at(12, 44), at(34, 96)), f.width() * 0.03, f.width() * 0.03);
}

void MouseDrawing::paintLeaders(QPainter& p) {
  const QRectF f = frame();
  // Leader lines: from each spot to its action in the list, the chosen
  // one in the highlight colour and drawn last (on top).
  auto leader = [&](int b, bool chosen) {
    const QPointF c = spot(b);
    const QRectF r = row(b);
    const QPointF end(r.left() + 2, r.center().y());
    const QPointF elbow(std::max(f.right() + 4, end.x() - 14), end.y());
    QPainterPath path(c);
    path.lineTo(QPointF(f.right() + 4 - (18 - b) * (f.width() * 0.004), c.y()));
    path.lineTo(elbow);
    path.lineTo(end);
    p.setPen(QPen(palette().color(chosen ? QPalette::Highlight : QPalette::Mid), chosen ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  };
  for (int b = 1; b <= 18; ++b) {
    if (b != selected_) leader(b, false);
  }
  leader(selected_, true);
}

// The buttons' spots on the shell, each with its number.
void MouseDrawing::paintSpots(QPainter& p) {
  QFont font = p.font();
  font.setPixelSize(std::max(8, static_cast<int>(radius() * 1.1)));
  font.setBold(true);
  p.setFont(font);
  for (int b = 1; b <= 18; ++b) {
    const bool chosen = b == selected_;
    p.setPen(QPen(chosen ? palette().color(QPalette::Highlight) : palette().color(QPalette::Dark),
                  chosen && hasFocus() ? 3 : 1.5));
    p.setBrush(chosen ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
    const QPointF c = spot(b);
    const double r = radius();
    p.drawEllipse(c, r, r);
    p.setPen(chosen ? palette().color(QPalette::HighlightedText)
                    : palette().color(QPalette::ButtonText));
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QString::number(b));
  }
}

void MouseDrawing::paintList(QPainter& p) {
  // The list: each button's number and its current action.
  QFont listFont = QWidget::font();
  const double rowHeight = height() / 18.0;
  listFont.setPixelSize(std::max(
      9, std::min(QFontInfo(QWidget::font()).pixelSize(), static_cast<int>(rowHeight * 0.7))));
  p.setFont(listFont);
  for (int b = 1; b <= 18; ++b) {
    const QRectF r = row(b);
    const bool chosen = b == selected_;
    if (chosen) {
      p.setPen(Qt::NoPen);
      p.setBrush(palette().color(QPalette::Highlight));
      p.drawRoundedRect(r.adjusted(0, 1, 0, -1), 3, 3);
    }
    p.setPen(palette().color(chosen ? QPalette::HighlightedText : QPalette::WindowText));
    // The numbers right-aligned in a column of their own, so that every
    // action starts at the same place.
    const QFontMetrics fm(listFont);
    const int numberWidth = fm.horizontalAdvance(QStringLiteral("18"));
    p.drawText(QRectF(r.left() + 6, r.top(), numberWidth, r.height()),
               Qt::AlignVCenter | Qt::AlignRight, QString::number(b));
    const QString text = labels_[b - 1].isEmpty() ? QStringLiteral("–") : labels_[b - 1];
    const QRectF textRect =
        r.adjusted(6 + numberWidth + fm.horizontalAdvance(QLatin1Char(' ')) * 2, 0, -4, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text, Qt::ElideRight, static_cast<int>(textRect.width())));
  }
}

void MouseDrawing::mousePressEvent(QMouseEvent* event) {
  for (int b = 1; b <= 18; ++b) {
    if (row(b).contains(event->position())) {
      setFocus(Qt::MouseFocusReason);
      setSelected(b);
      return;
    }
  }
  const double r = radius() * 1.3;
  for (int b = 1; b <= 18; ++b) {
    const QPointF d = event->position() - spot(b);
    if (d.x() * d.x() + d.y() * d.y() <= r * r) {
      setFocus(Qt::MouseFocusReason);
      setSelected(b);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void MouseDrawing::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
    // Wraps round at the end: 18 % 18 + 1 is 1, and 5 becomes 6.
    case Qt::Key_Down: setSelected(selected_ % 18 + 1); return;
    case Qt::Key_Left:
    // Adding 16 steps back by one without going negative: from 1, 17 % 18 + 1 is 18; from 5, 21 %
    // 18 + 1 is 4.
    case Qt::Key_Up: setSelected((selected_ + 16) % 18 + 1); return;
    case Qt::Key_Home: setSelected(1); return;
    case Qt::Key_End: setSelected(18); return;
    default: QWidget::keyPressEvent(event);
  }
}

}  // namespace orvin::app
