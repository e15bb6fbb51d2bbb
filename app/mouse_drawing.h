// SPDX-License-Identifier: MIT
// A schematic drawing of the mouse from above, with its 18 buttons as
// numbered spots, and beside it the list of the buttons with what each
// does now. A click (on a spot or a row) or the arrow keys choose a button.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>

namespace orvin::app {

class MouseDrawing : public QWidget {
  Q_OBJECT

 public:
  explicit MouseDrawing(QWidget* parent = nullptr);
  int selected() const { return selected_; }
  void setSelected(int button);
  // The centre of a button's spot in widget coordinates (tests click it).
  QPoint spotCenter(int button) const;
  // What each button does now, listed beside the plan (empty: not read).
  void setLabels(const std::array<QString, 18>& labels);
  QString label(int button) const { return labels_[static_cast<size_t>(button - 1)]; }
  QSize sizeHint() const override { return {520, 380}; }
  QSize minimumSizeHint() const override { return {360, 300}; }

 signals:
  void buttonSelected(int button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // paintEvent's steps, in their order: the shell, the leader lines, the
  // buttons' spots, the list of actions.
  void paintShell(QPainter& p);
  void paintLeaders(QPainter& p);
  void paintSpots(QPainter& p);
  void paintList(QPainter& p);

  QRectF frame() const;
  // The row of a button in the list beside the plan.
  QRectF row(int button) const;
  QPointF spot(int button) const;
  double radius() const;
  int selected_ = 1;
  std::array<QString, 18> labels_;
};

}  // namespace orvin::app
