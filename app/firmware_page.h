// SPDX-License-Identifier: MIT
// Firmware: the firmware version, the choice of an image file and the
// update with its progress. While an update runs the window cannot be
// closed and every other page is disabled.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/page.h"

namespace orvin::app {

class FirmwarePage : public Page {
  Q_OBJECT

 public:
  explicit FirmwarePage(AppContext& context, QWidget* parent = nullptr);
  void refresh() override;
  bool updating() const { return updating_; }
  void startUpdate();
  // A report of the update thread (through LibraryEvents).
  void onProgress(int code, int value);

 signals:
  void updatingChanged(bool updating);

 private:
  void choose();
  void finish(const QString& text);

  QLabel* version_;
  QLineEdit* path_;
  QLabel* size_;
  QPushButton* update_;
  QProgressBar* progress_;
  QLabel* stage_;
  bool updating_ = false;
};

// The largest image the mouse takes: 100 pages of 1024 bytes.
constexpr qint64 kMaxFirmwareBytes = 100 * 1024;

}  // namespace orvin::app
