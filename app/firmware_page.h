// SPDX-License-Identifier: MIT
// Firmware: the firmware version, the choice of an image file and the
// update with its progress. The update is asked for first (and warns when
// the image is the one written last); while it runs every other page and
// the file chooser are disabled, and closing the window waits for its end.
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
  void forget() override { version_->setText(QStringLiteral("–")); }
  bool updating() const { return updating_; }
  // How the last update ended ("The firmware was updated; …"), empty
  // before one has ended.
  QString result() const { return result_; }
  void startUpdate();
  // A report of the update thread (through LibraryEvents).
  void onProgress(int code, int value);

 signals:
  void updatingChanged(bool updating);
  // What the update does now ("Writing the firmware…"), or how it ended.
  void stageChanged(const QString& text);

 private:
  // startUpdate's steps.
  bool confirmUpdate(const QString& path, const QByteArray& print);
  void beginUpdate(const QString& path, const QByteArray& print);
  void choose();
  void finish(const QString& text);
  void setStage(const QString& text);
  static QByteArray fingerprint(const QString& path);

  QLabel* version_;
  QLineEdit* path_;
  QLabel* size_;
  QPushButton* update_;
  QPushButton* choose_;
  QByteArray pendingImage_;
  QString imagePath_;
  // Why the chosen file is plainly not an image; empty when it may be one.
  QString notImage_;
  qint64 imageBytes_ = 0;
  QString result_;
  QProgressBar* progress_;
  QLabel* stage_;
  bool updating_ = false;
};

// The largest image the mouse takes: 100 pages of 1024 bytes.
constexpr qint64 kMaxFirmwareBytes = 100 * 1024;

}  // namespace orvin::app
