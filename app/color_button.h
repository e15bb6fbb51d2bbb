// SPDX-License-Identifier: MIT
// A push button that shows a colour swatch and opens the colour dialog.
// The swatch is painted, not set by style sheet, so it shows under any
// style and palette, dark and high-contrast ones included, and when the
// button is disabled.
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
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // The dialog is about to open.
  void aboutToChoose();
  // Every colour passed through in the dialog, then the one chosen.
  void colorEdited(const QColor& color);
  // The dialog was cancelled; the colour is the one from before it again.
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void choose();
  Dialogs& dialogs_;
  QColor color_{Qt::black};
};

}  // namespace orvin::app
