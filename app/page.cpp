// SPDX-License-Identifier: MIT
#include "app/page.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace orvin::app {

Dialogs Dialogs::Standard() {
  Dialogs d;
  d.confirm = [](QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  d.openFile = [](QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
  };
  d.saveFile = [](QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
  };
  d.color = [](QWidget* parent, const QColor& initial, const std::function<void(QColor)>& live) {
    QColorDialog dialog(initial, parent);
    QObject::connect(&dialog, &QColorDialog::currentColorChanged, &dialog,
                     [live](const QColor& c) { live(c); });
    return dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
  };
  d.inform = [](QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
  };
  return d;
}

void AppContext::setProfile(int profile) {
  if (profile < 1 || profile > 3 || profile == profile_) return;
  profile_ = profile;
  emit profileChanged(profile);
}

Page::Page(AppContext& context, const QString& title, QWidget* parent)
    : QWidget(parent), context_(context), title_(title), body_(new QWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("<h2>%1</h2>").arg(title.toHtmlEscaped()), this);
  layout->addWidget(heading);
  layout->addWidget(body_, 1);
  body_->setEnabled(false);
}

void Page::setDeviceAvailable(bool available) {
  available_ = available;
  body_->setEnabled(available);
}

bool Page::check(uint8_t result, const QString& what) {
  if (result == RESULT_OK) return true;
  dialogs().inform(this, title(), tr("%1 failed: %2").arg(what, ResultText(result)));
  return false;
}

QString ResultText(int result) {
  switch (result) {
    case RESULT_OK: return QObject::tr("done");
    case RESULT_INVALID_ARGUMENT: return QObject::tr("a value is out of range (nothing was sent)");
    case RESULT_FAILED: return QObject::tr("the mouse could not be reached or refused the command");
    case RESULT_NO_DEVICE: return QObject::tr("no mouse is connected");
    default: return QObject::tr("result %1").arg(result);
  }
}

}  // namespace orvin::app
