// SPDX-License-Identifier: MIT
// A schematic drawing of the mouse from above, with its 18 buttons as
// numbered spots. A click or the arrow keys choose a button.
#pragma once

#include <QPointF>
#include <QWidget>

namespace orvin::app {

class MouseDrawing : public QWidget {
  Q_OBJECT

 public:
  explicit MouseDrawing(QWidget* parent = nullptr);
  int selected() const { return selected_; }
  void setSelected(int button);
  // The centre of a button's spot in widget coordinates (tests click it).
  QPoint spotCenter(int button) const;
  QSize sizeHint() const override { return {300, 360}; }
  QSize minimumSizeHint() const override { return {220, 280}; }

 signals:
  void buttonSelected(int button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRectF frame() const;
  QPointF spot(int button) const;
  double radius() const;
  int selected_ = 1;
};

}  // namespace orvin::app
