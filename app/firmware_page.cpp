// SPDX-License-Identifier: MIT
#include "app/firmware_page.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/firmware_check.h"
#include "forms/file_io.h"
#include "hosts/library.h"

namespace orvin::app {
namespace {

// Carries the library's result code together with the version, so the callback can tell a failed
// read from a version of 0.
struct Version {
  uint8_t result = 0;
  uint16_t version = 0;
};

// Outcome of starting only. A non-empty error means the image could not be read or was empty and
// the library was not called; result then keeps its initial value, so error has to be tested
// first.
struct Started {
  uint8_t result = 0;
  QString error;
};

// Returns a fragment without capital or full stop, because onProgress() sets it into "The update
// failed at … %: ….". Codes without a text of their own are shown as a number.
QString FailureText(int code) {
  switch (code) {
    case FW_ERR_NO_IMAGE: return QObject::tr("the update was started without an image");
    case FW_ERR_ENTER_BOOT_LOADER:
      return QObject::tr("the mouse did not restart into its boot loader");
    case FW_ERR_BOOT_LOADER_MISSING:
      return QObject::tr("the mouse restarted, but its boot loader did not appear");
    case FW_ERR_BEGIN: return QObject::tr("the boot loader refused to start the firmware write");
    case FW_ERR_PAGE: return QObject::tr("the boot loader refused a firmware page");
    case FW_ERR_FINISH: return QObject::tr("the boot loader refused to finish the firmware write");
    case FW_ERR_NO_DEVICE:
      return QObject::tr("no mouse was found, neither in application nor in boot-loader mode");
    case FW_ERR_NO_RETURN:
      return QObject::tr("the firmware was written, but the mouse did not come back within 60 s");
    default: return QObject::tr("the update ended with code %1").arg(code);
  }
}

// Progress values 1 and 3 come before the write, 4 and up with the pages,
// 100 once the write is finished.
QString StageText(int value) {
  // For example, 3 gives the preparing text, 40 the writing text and 100 the finishing text.
  if (value < 4) return QObject::tr("Preparing the mouse (restarting into its boot loader)…");
  if (value < 100) return QObject::tr("Writing the firmware…");
  return QObject::tr("Finishing; waiting for the mouse to come back…");
}

}  // namespace

FirmwarePage::FirmwarePage(AppContext& context, QWidget* parent)
    : Page(context, tr("Firmware"), parent) {
  auto* layout = new QVBoxLayout(body());
  auto* form = new QFormLayout();
  version_ = new QLabel(QStringLiteral("–"), body());
  version_->setObjectName(QStringLiteral("currentFirmware"));
  form->addRow(tr("Firmware version:"), version_);
  auto* fileRow = new QHBoxLayout();
  path_ = new QLineEdit(body());
  path_->setObjectName(QStringLiteral("firmwarePath"));
  path_->setAccessibleName(tr("Firmware image file"));
  path_->setReadOnly(true);
  choose_ = new QPushButton(tr("Choose the &image…"), body());
  choose_->setObjectName(QStringLiteral("chooseFirmware"));
  choose_->setAccessibleName(tr("Choose a firmware image file"));
  fileRow->addWidget(path_, 1);
  fileRow->addWidget(choose_);
  form->addRow(tr("Image file:"), fileRow);
  size_ = new QLabel(body());
  size_->setObjectName(QStringLiteral("firmwareSize"));
  form->addRow(QString(), size_);
  layout->addLayout(form);

  update_ = new QPushButton(tr("&Update the firmware"), body());
  update_->setObjectName(QStringLiteral("startUpdate"));
  update_->setAccessibleName(tr("Write the chosen image to the mouse"));
  update_->setEnabled(false);
  layout->addWidget(update_, 0, Qt::AlignLeft);
  progress_ = new QProgressBar(body());
  progress_->setObjectName(QStringLiteral("firmwareProgress"));
  progress_->setAccessibleName(tr("Update progress"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  // No "0%" while nothing runs.
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  stage_ = new QLabel(tr("Do not unplug the mouse while it updates; the window stays open until "
                         "the update has ended."),
                      body());
  stage_->setObjectName(QStringLiteral("firmwareStage"));
  stage_->setWordWrap(true);
  layout->addWidget(stage_);
  layout->addStretch();

  connect(choose_, &QPushButton::clicked, this, &FirmwarePage::choose);
  connect(update_, &QPushButton::clicked, this, &FirmwarePage::startUpdate);
}

void FirmwarePage::refresh() {
  // No version read is queued while an update runs; the final report brings the new version
  // itself.
  if (updating_) return;
  worker().call(
      this, tr("Reading the firmware version"),
      [] {
        Version v;
        v.result = orvin::host::Dll().Get_fw_version(&v.version);
        return v;
      },
      [this](const Version& v) {
        version_->setText(v.result == RESULT_OK ? QString::number(v.version) : tr("not read"));
      });
}

void FirmwarePage::choose() {
  const QString path =
      dialogs().openFile(this, tr("Firmware image"), tr("Firmware images (*.bin);;All files (*)"));
  if (path.isEmpty()) return;
  // The field shows the file's name; the whole path is its tooltip.
  path_->setText(QFileInfo(path).fileName());
  path_->setToolTip(path);
  imagePath_ = path;
  notImage_.clear();
  imageBytes_ = 0;
  // The size is checked before a byte is read.
  const QFileInfo info(path);
  if (!info.isFile()) {
    size_->setText(tr("This is not a file."));
    update_->setEnabled(false);
  } else if (info.size() == 0 || info.size() > kMaxFirmwareBytes) {
    size_->setText(tr("%1 bytes: a firmware image holds 1 to %2 bytes.")
                       .arg(info.size())
                       .arg(kMaxFirmwareBytes));
    update_->setEnabled(false);
  } else {
    imageBytes_ = info.size();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) notImage_ = NotFirmwareReason(file.read(kMaxFirmwareBytes));
    QString text = tr("%1 bytes (%n page(s)); the update takes about %2 s.", nullptr,
                      static_cast<int>((info.size() + 1023) / 1024))
                       .arg(info.size())
                       .arg(FirmwareSeconds(info.size()));
    if (!notImage_.isEmpty())
      text += QLatin1Char(' ') + tr("This is plainly not a firmware image: %1.").arg(notImage_);
    size_->setText(text);
    update_->setEnabled(true);
  }
}

// The image's fingerprint, to tell the image last written from another.
QByteArray FirmwarePage::fingerprint(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.read(kMaxFirmwareBytes + 1), QCryptographicHash::Sha256)
      .toHex();
}

void FirmwarePage::setStage(const QString& text) {
  stage_->setText(text);
  emit stageChanged(text);
}

void FirmwarePage::startUpdate() {
  if (updating_ || !update_->isEnabled()) return;
  const QString path = imagePath_;
  const QByteArray print = fingerprint(path);
  if (!confirmUpdate(path, print)) return;
  beginUpdate(path, print);
}

// The questions before an update: a file that is plainly not an image, the
// same image again, and the update itself; true: go ahead.
bool FirmwarePage::confirmUpdate(const QString& path, const QByteArray& print) {
  // The image says nothing of its version; what is known is whether this
  // very image was the last one written here, and what the mouse ran then.
  QSettings settings;
  const bool again =
      !print.isEmpty() &&
      settings.value(QStringLiteral("firmware/lastImage")).toByteArray() == print &&
      settings.value(QStringLiteral("firmware/lastVersion")).toString() == version_->text();
  // A file that is plainly not an image is written only on its own,
  // explicit confirmation.
  if (!notImage_.isEmpty() &&
      !dialogs().confirm(this, tr("Not a firmware image"),
                         tr("%1 is plainly not a firmware image: %2. Written to the mouse, it "
                            "may leave the mouse unusable until a real image is written.")
                             .arg(QFileInfo(path).fileName(), notImage_),
                         tr("&Write it anyway"))) {
    return false;
  }
  QString question = tr("Write %1 to the mouse? Do not unplug it while it updates; the update "
                        "takes about %2 s and cannot be stopped once it has begun.")
                         .arg(QFileInfo(path).fileName())
                         .arg(FirmwareSeconds(imageBytes_));
  if (again) {
    question = tr("This image is the one last written to the mouse, and the mouse runs the version "
                  "it gave (%1). Write the same firmware again?")
                   .arg(version_->text()) +
               QStringLiteral("\n\n") + question;
  }
  return dialogs().confirm(this, again ? tr("Same firmware again") : tr("Update the firmware"),
                           question, tr("&Update the firmware"));
}

// The update runs: the page shows it, and the worker reads the image
// again and hands it to the library.
void FirmwarePage::beginUpdate(const QString& path, const QByteArray& print) {
  pendingImage_ = print;
  updating_ = true;
  update_->setEnabled(false);
  choose_->setEnabled(false);
  progress_->setValue(0);
  progress_->setTextVisible(true);
  result_.clear();
  setStage(tr("Starting the update…"));
  emit updatingChanged(true);
  worker().call(
      this, tr("Starting the firmware update"),
      [path] {
        Started s;
        std::vector<uint8_t> image;
        try {
          // Capped again: the file may have grown since it was chosen.
          image =
              forms::ReadFileCapped(QFile::encodeName(path).toStdString(), forms::kFirmwareFileCap);
        } catch (const std::exception& e) {
          s.error = QString::fromStdString(e.what());
          return s;
        }
        if (image.empty()) {
          s.error = QObject::tr("%1 is empty").arg(path);
          return s;
        }
        s.result =
            orvin::host::Dll().Update_firmware(static_cast<uint32_t>(image.size()), image.data());
        return s;
      },
      [this](const Started& s) {
        if (!s.error.isEmpty()) {
          finish(s.error);
        } else if (s.result != RESULT_OK) {
          finish(tr("The update could not be started: %1").arg(ResultText(s.result)));
        }
        // Started: the reports arrive through onProgress.
      });
}

void FirmwarePage::onProgress(int code, int value) {
  if (!updating_) return;
  if (code == FW_PROGRESS) {
    progress_->setValue(std::clamp(value, 0, 100));
    setStage(StageText(value));
    return;
  }
  if (code == FW_DONE_VERSION) {
    progress_->setValue(100);
    version_->setText(QString::number(value));
    QSettings settings;
    settings.setValue(QStringLiteral("firmware/lastImage"), pendingImage_);
    settings.setValue(QStringLiteral("firmware/lastVersion"), QString::number(value));
    finish(tr("The firmware was updated; the mouse now runs version %1.").arg(value));
    return;
  }
  finish(tr("The update failed at %1 %: %2.").arg(value).arg(FailureText(code)));
}

void FirmwarePage::finish(const QString& text) {
  updating_ = false;
  result_ = text;
  setStage(text);
  update_->setEnabled(!imagePath_.isEmpty());
  choose_->setEnabled(true);
  emit updatingChanged(false);
}

}  // namespace orvin::app
