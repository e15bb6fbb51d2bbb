/*
 * Shows a colour as the button's background with its hex digits as text, and passes on each valid
 * colour tried in the dialog before settling on the result.
 */
#include "app/color_button.h"

namespace orvin::app {

ColorButton::ColorButton(Dialogs& dialogs, QWidget* parent)
    : QPushButton(parent), dialogs_(dialogs) {
  setMinimumWidth(64);
  setColor(Qt::black);
  connect(this, &QPushButton::clicked, this, &ColorButton::choose);
}

void ColorButton::setColor(const QColor& color) {
  color_ = color;
  const QString hex = color.name().mid(1);
  setText(hex);
  setToolTip(tr("Colour #%1; press to change").arg(hex));
  setAccessibleDescription(tr("colour %1").arg(hex));
  // Dark text on light swatches, by perceived brightness.
  const int brightness = (299 * color.red() + 587 * color.green() + 114 * color.blue()) / 1000;
  // The weights add up to 1000, so brightness runs from 0 to 255: yellow gives 225 and black text,
  // blue gives 29 and white.
  const QString text = brightness > 140 ? QStringLiteral("#000") : QStringLiteral("#fff");
  setStyleSheet(
      QStringLiteral("QPushButton { background-color: %1; color: %2; }").arg(color.name(), text));
}

void ColorButton::choose() {
  // Kept because the preview overwrites color_.
  const QColor before = color_;
  const QColor chosen = dialogs_.color(this, color_, [this](const QColor& c) {
    if (!c.isValid()) return;
    setColor(c);
    emit colorEdited(c);
  });
  setColor(chosen.isValid() ? chosen : before);
  emit colorEdited(color_);
}

}  // namespace orvin::app
