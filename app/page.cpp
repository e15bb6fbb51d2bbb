// SPDX-License-Identifier: MIT
#include "app/page.h"

#include <QColorDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace orvin::app {

// The remembered folder may have been deleted or never set; both cases fall back to the home
// folder.
QString LastFolder() {
  const QString folder = QSettings().value(QStringLiteral("lastFolder")).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// A cancelled dialog gives an empty path, which must not overwrite the remembered folder. The path
// is returned unchanged so that the call can wrap a dialog directly.
QString RememberFolder(const QString& path) {
  if (!path.isEmpty())
    QSettings().setValue(QStringLiteral("lastFolder"), QFileInfo(path).absolutePath());
  return path;
}

Dialogs Dialogs::Standard() {
  Dialogs d;
  d.confirm = [](QWidget* parent, const QString& title, const QString& text,
                 const QString& action) {
    const std::unique_ptr<QMessageBox> box = ConfirmBox(parent, title, text, action);
    box->exec();
    return box->clickedButton() != nullptr &&
           box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
  };
  // The file dialogs open in the folder used last (the home folder at
  // first), never in the working folder.
  d.openFile = [](QWidget* parent, const QString& caption, const QString& filter) {
    return RememberFolder(QFileDialog::getOpenFileName(parent, caption, LastFolder(), filter));
  };
  d.saveFile = [](QWidget* parent, const QString& caption, const QString& filter,
                  const QString& name) {
    return RememberFolder(
        QFileDialog::getSaveFileName(parent, caption, QDir(LastFolder()).filePath(name), filter));
  };
  d.color = [](QWidget* parent, const QColor& initial, const std::function<void(QColor)>& live) {
    // Parented to the window, not to the swatch: the dialog takes the
    // window's look, never the swatch's colour.
    QColorDialog dialog(initial, parent ? parent->window() : nullptr);
    QObject::connect(&dialog, &QColorDialog::currentColorChanged, &dialog,
                     [live](const QColor& c) { live(c); });
    return dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
  };
  d.inform = [](QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
  };
  d.warn = [](QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
  };
  d.unsaved = [](QWidget* parent, const QString& title, const QString& text, bool canApply) {
    // Apply is offered only when it can succeed; otherwise staying is the
    // default, so the edit is not dropped by a stray Enter.
    const auto buttons = canApply ? QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel
                                  : QMessageBox::Discard | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(canApply ? QMessageBox::Apply : QMessageBox::Cancel);
    // Letters of their own, so that the keyboard answers at once.
    if (canApply) box.button(QMessageBox::Apply)->setText(QObject::tr("&Apply"));
    box.button(QMessageBox::Discard)->setText(QObject::tr("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QObject::tr("&Cancel"));
    switch (box.exec()) {
      case QMessageBox::Apply: return Unsaved::kApply;
      case QMessageBox::Discard: return Unsaved::kDiscard;
      default: return Unsaved::kCancel;
    }
  };
  return d;
}

std::unique_ptr<QMessageBox> ConfirmBox(QWidget* parent, const QString& title, const QString& text,
                                        const QString& action) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, title, text, QMessageBox::NoButton,
                                           parent);
  // The button that goes ahead says what it does; Cancel is the default,
  // so a stray Enter changes nothing.
  box->addButton(action, QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(QMessageBox::Cancel);
  cancel->setText(QObject::tr("&Cancel"));
  box->setDefaultButton(cancel);
  return box;
}

void AppContext::setProfile(int profile) {
  // Out-of-range numbers are ignored, and so is the current profile, which keeps the header's box
  // and this signal from calling each other endlessly.
  if (profile < 1 || profile > 3 || profile == profile_) return;
  // Stored before the signal, so that a slot asking for profile() gets the new one.
  profile_ = profile;
  emit profileChanged(profile);
}

Page::Page(AppContext& context, const QString& title, QWidget* parent)
    : QWidget(parent), context_(context), title_(title) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("pageScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Not a stop of its own for Tab: it scrolls to the control that has the
  // focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setAccessibleName(title);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);

  // The content column, centred, at most kMaxContentWidth wide.
  auto* inner = new QWidget(scroll);
  auto* row = new QHBoxLayout(inner);
  auto* content = new QWidget(inner);
  content->setMaximumWidth(kMaxContentWidth);
  row->addStretch(0);
  row->addWidget(content, 1);
  row->addStretch(0);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(12, 6, 12, 12);
  column_->setSpacing(12);
  heading_ = new QLabel(content);
  heading_->setObjectName(QStringLiteral("pageHeading"));
  column_->addWidget(heading_);
  empty_ = new QLabel(content);
  empty_->setObjectName(QStringLiteral("emptyState"));
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  empty_->hide();
  column_->addWidget(empty_);
  body_ = new QWidget(content);
  column_->addWidget(body_, 1);
  body_->setEnabled(false);
  scroll->setWidget(inner);
  updateHeading();
}

void Page::setDeviceAvailable(bool available) {
  available_ = available;
  // Only the body is disabled; the heading and the scrolling keep working while the mouse is away.
  body_->setEnabled(available);
}

void Page::setHasData(bool has) {
  body_->setVisible(has || empty_->text().isEmpty());
  empty_->setVisible(!has && !empty_->text().isEmpty());
}

void Page::setEmptyText(const QString& text) {
  empty_->setText(text);
  setHasData(false);
}

void Page::setUnsaved(bool unsaved) {
  if (apply_) apply_->setEnabled(unsaved && !running_);
  if (revert_) revert_->setEnabled(unsaved && !running_);
  if (unsaved == unsaved_) return;
  unsaved_ = unsaved;
  context_.profiles().setUnsaved(this, unsaved);
  updateHeading();
  emit unsavedChanged(unsaved);
}

// Takes over the current flag, so buttons handed in late still start in the right state. Either
// may be null.
void Page::setEditButtons(QAbstractButton* apply, QAbstractButton* revert) {
  apply_ = apply;
  revert_ = revert;
  if (apply_) apply_->setEnabled(unsaved_);
  if (revert_) revert_->setEnabled(unsaved_);
}

bool Page::beginCommand() {
  if (running_) return false;
  running_ = true;
  for (QWidget* w : commandControls_) w->setEnabled(false);
  if (apply_) apply_->setEnabled(false);
  if (revert_) revert_->setEnabled(false);
  return true;
}

void Page::endCommand() {
  if (!running_) return;
  running_ = false;
  for (QWidget* w : commandControls_) w->setEnabled(true);
  if (apply_) apply_->setEnabled(unsaved_);
  if (revert_) revert_->setEnabled(unsaved_);
  emit commandFinished();
}

bool Page::applyAndWait() {
  if (!unsaved_) return true;
  applyEdits();
  if (running_) {
    QEventLoop wait;
    connect(this, &Page::commandFinished, &wait, &QEventLoop::quit);
    // Input is held off meanwhile: the page is not to be edited while its
    // edit is written.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  return !unsaved_;
}

void Page::updateHeading() {
  const QString text = unsaved_ ? tr("%1 (unsaved changes)").arg(title_) : title_;
  // The label shows rich text, so the title is escaped: an "&" in it becomes "&amp;" and is shown
  // as typed.
  heading_->setText(QStringLiteral("<h2>%1</h2>").arg(text.toHtmlEscaped()));
}

bool Page::check(uint8_t result, const QString& what) {
  if (result == RESULT_OK) return true;
  dialogs().warn(this, title(), tr("%1 failed: %2").arg(what, ResultText(result)));
  return false;
}

QString ResultText(int result) {
  switch (result) {
    case RESULT_OK: return QObject::tr("done");
    case RESULT_INVALID_ARGUMENT: return QObject::tr("a value is out of range (nothing was sent)");
    case RESULT_FAILED: return QObject::tr("the mouse could not be reached or refused the command");
    case RESULT_NO_DEVICE: return QObject::tr("no mouse is connected");
    // A code without a text of its own is shown as its number.
    default: return QObject::tr("result %1").arg(result);
  }
}

}  // namespace orvin::app
