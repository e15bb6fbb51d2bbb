// SPDX-License-Identifier: MIT
// A push button that shows a colour swatch and opens the colour dialog.
#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>

#include "app/page.h"

namespace orvin::app {

class ColorButton : public QPushButton {
  Q_OBJECT

 public:
  ColorButton(Dialogs& dialogs, QWidget* parent = nullptr);
  QColor color() const { return color_; }
  void setColor(const QColor& color);

 signals:
  // Every colour passed through in the dialog, then the one chosen (or the
  // old one again when the dialog is cancelled).
  void colorEdited(const QColor& color);

 private:
  void choose();
  Dialogs& dialogs_;
  QColor color_{Qt::black};
};

}  // namespace orvin::app
