// SPDX-License-Identifier: MIT
#include "app/color_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace orvin::app {

ColorButton::ColorButton(Dialogs& dialogs, QWidget* parent)
    : QPushButton(parent), dialogs_(dialogs) {
  setColor(Qt::black);
  connect(this, &QPushButton::clicked, this, &ColorButton::choose);
}

QSize ColorButton::sizeHint() const {
  const int h = fontMetrics().height();
  return {h * 4, h + 12};
}

void ColorButton::setColor(const QColor& color) {
  color_ = color;
  const QString hex = color.name();
  setToolTip(tr("Colour %1 (red %2, green %3, blue %4); press to change")
                 .arg(hex)
                 .arg(color.red())
                 .arg(color.green())
                 .arg(color.blue()));
  setAccessibleDescription(tr("colour %1").arg(hex));
  update();
}

void ColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The style's own button (frame, focus, pressed state), without text.
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
  // The swatch inside it, framed in the text colour so that it stands out
  // on any background; a disabled one keeps its colour, hatched.
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF swatch = QRectF(rect()).adjusted(6, 5, -6, -5);
  p.setPen(QPen(palette().color(QPalette::ButtonText), 1));
  p.setBrush(color_);
  p.drawRoundedRect(swatch, 3, 3);
  if (!isEnabled()) {
    p.setBrush(QBrush(palette().color(QPalette::Button), Qt::BDiagPattern));
    p.drawRoundedRect(swatch, 3, 3);
  }
}

void ColorButton::choose() {
  const QColor before = color_;
  emit aboutToChoose();
  const QColor chosen = dialogs_.color(this, color_, [this](const QColor& c) {
    if (!c.isValid()) return;
    setColor(c);
    emit colorEdited(c);
  });
  if (chosen.isValid()) {
    setColor(chosen);
    emit colorEdited(color_);
  } else {
    setColor(before);
    emit cancelled();
  }
}

}  // namespace orvin::app
