// SPDX-License-Identifier: MIT
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "app/applications_page.h"
#include "app/artwork.h"
#include "app/buttons_page.h"
#include "app/firmware_page.h"
#include "app/lighting_page.h"
#include "app/performance_page.h"
#include "app/profiles_page.h"
#include "hosts/library.h"

namespace orvin::app {
namespace {

struct LiveState {
  uint8_t profileResult = 0, readResult = 0;
  uint8_t profile = 0;
  int stage = 0, dpi = 0;
};

}  // namespace

QIcon PageIcon(int index) {
  // Theme names first (the desktop's own look), the bundled drawing after.
  static const char* const kTheme[][1] = {
      {"input-mouse"},    {"view-list-details"},      {"speedometer"},        {"color-management"},
      {"input-keyboard"}, {"system-software-update"}, {"applications-other"},
  };
  return QIcon::fromTheme(QString::fromLatin1(kTheme[index][0]), DrawPageIcon(index));
}

QIcon AppIcon() {
  QIcon bundled;
  for (int size : {16, 24, 32, 48, 64, 128})
    bundled.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
  return QIcon::fromTheme(QString::fromLatin1(kAppId), bundled);
}

MainWindow::MainWindow(DeviceWorker& worker, Dialogs dialogs,
                       std::function<void(bool)> simulatedPlug,
                       std::vector<SimulationAction> simulationActions, QWidget* parent)
    : QMainWindow(parent),
      worker_(worker),
      context_(worker, std::move(dialogs)),
      simulatedPlug_(std::move(simulatedPlug)) {
  setObjectName(QStringLiteral("mainWindow"));
  // No fixed minimum: the pages scroll, so the window may be as small as
  // a highly scaled screen needs; this is where it starts.
  resize(1024, 700);

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // The header: the mouse, its state, and the profile being edited (on
  // the pages that edit one).
  auto* header = new QWidget(central);
  header->setObjectName(QStringLiteral("header"));
  header->setAutoFillBackground(true);
  header->setBackgroundRole(QPalette::AlternateBase);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 8, 12, 8);
  auto* icon = new QLabel(header);
  icon->setPixmap(AppIcon().pixmap(40, 40));
  auto* names = new QVBoxLayout();
  names->setSpacing(0);
  mouseName_ = new QLabel(tr("<b>Orvin gaming mouse</b>"), header);
  mouseState_ = new QLabel(header);
  mouseState_->setObjectName(QStringLiteral("mouseState"));
  names->addWidget(mouseName_);
  names->addWidget(mouseState_);
  headerRow->addWidget(icon);
  headerRow->addLayout(names, 1);
  profileBox_ = new QWidget(header);
  auto* profileRow = new QHBoxLayout(profileBox_);
  profileRow->setContentsMargins(0, 0, 0, 0);
  auto* profileLabel = new QLabel(tr("Editing &profile:"), profileBox_);
  profile_ = new QComboBox(profileBox_);
  profile_->setObjectName(QStringLiteral("editedProfile"));
  profile_->setAccessibleName(tr("Profile being edited"));
  for (int p = 1; p <= 3; ++p) profile_->addItem(tr("Profile %1").arg(p), p);
  profileLabel->setBuddy(profile_);
  profileRow->addWidget(profileLabel);
  profileRow->addWidget(profile_);
  headerRow->addWidget(profileBox_);
  outer->addWidget(header);

  auto* split = new QHBoxLayout();
  split->setContentsMargins(0, 0, 0, 0);
  split->setSpacing(0);
  nav_ = new QListWidget(central);
  nav_->setObjectName(QStringLiteral("pages"));
  nav_->setAccessibleName(tr("Pages"));
  nav_->setIconSize(QSize(24, 24));
  nav_->setSpacing(2);
  nav_->setFrameShape(QFrame::NoFrame);
  nav_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  stack_ = new QStackedWidget(central);
  split->addWidget(nav_);
  split->addWidget(stack_, 1);
  outer->addLayout(split, 1);
  setCentralWidget(central);

  device_ = new DevicePage(context_);
  firmware_ = new FirmwarePage(context_);
  performance_ = new PerformancePage(context_);
  pages_ = {device_,
            new ProfilesPage(context_),
            performance_,
            new LightingPage(context_),
            new ButtonsPage(context_),
            firmware_,
            new ApplicationsPage(context_)};
  int navWidth = 0;
  for (size_t i = 0; i < pages_.size(); ++i) {
    Page* p = pages_[i];
    auto* item = new QListWidgetItem(PageIcon(static_cast<int>(i)), p->title(), nav_);
    item->setSizeHint(QSize(0, std::max(36, nav_->fontMetrics().height() + 16)));
    navWidth = std::max(navWidth,
                        nav_->fontMetrics().horizontalAdvance(p->title() + QStringLiteral(" ●")));
    stack_->addWidget(p);
    connect(p, &Page::unsavedChanged, this, &MainWindow::markUnsaved);
  }
  // As wide as the longest title with its icon and mark needs.
  nav_->setFixedWidth(navWidth + 24 + 48);
  nav_->setCurrentRow(0);
  nav_->setFocus();
  // Ctrl+1 to Ctrl+6 show the pages from anywhere in the window.
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    auto* go = new QAction(this);
    go->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
    connect(go, &QAction::triggered, this, [this, i] { showPage(i); });
    addAction(go);
    nav_->item(i)->setToolTip(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i))
                                  .toString(QKeySequence::NativeText));
  }

  busyLabel_ = new QLabel(this);
  busyLabel_->setObjectName(QStringLiteral("busyLabel"));
  busyBar_ = new QProgressBar(this);
  busyBar_->setRange(0, 0);  // moving: how long it takes is not known
  busyBar_->setMaximumWidth(120);
  busyBar_->setAccessibleName(tr("Working"));
  busyBar_->hide();
  statusBar()->addWidget(busyLabel_, 1);
  statusBar()->addPermanentWidget(busyBar_);

  QMenu* file = menuBar()->addMenu(tr("&File"));
  trayAction_ = file->addAction(tr("Show in the system &tray"));
  trayAction_->setCheckable(true);
  trayAction_->setObjectName(QStringLiteral("trayAction"));
  connect(trayAction_, &QAction::toggled, this, [this](bool on) {
    setTrayEnabled(on);
    QSettings().setValue(QStringLiteral("tray"), on);
  });
  file->addSeparator();
  file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
  if (simulatedPlug_) {
    QMenu* sim = menuBar()->addMenu(tr("&Simulation"));
    sim->addAction(tr("&Unplug the mouse"), this, [this] { setSimulatedPlug(false); });
    sim->addAction(tr("&Plug the mouse in"), this, [this] { setSimulatedPlug(true); });
    if (!simulationActions.empty()) sim->addSeparator();
    for (const SimulationAction& action : simulationActions) {
      auto run = action.run;
      const QString label = action.label;
      sim->addAction(label, this, [this, run, label] { worker_.run(label, run); });
    }
  }

  connect(nav_, &QListWidget::currentRowChanged, this, [this](int row) { showPage(row); });
  connect(profile_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (index + 1 == context_.profile()) return;
    if (!resolveUnsaved(tr("You are switching to profile %1.").arg(index + 1))) {
      const QSignalBlocker block(profile_);
      profile_->setCurrentIndex(context_.profile() - 1);
      return;
    }
    context_.setProfile(index + 1);
  });
  connect(&context_, &AppContext::profileChanged, this, [this](int p) {
    if (profile_->currentIndex() != p - 1) {
      const QSignalBlocker block(profile_);
      profile_->setCurrentIndex(p - 1);
    }
    Page* shown = pages_[static_cast<size_t>(current_)];
    shown->leave();
    if (shown->deviceAvailable()) shown->refresh();
  });
  connect(&worker_, &DeviceWorker::busyChanged, this, &MainWindow::onBusy, Qt::QueuedConnection);
  connect(&events_, &LibraryEvents::deviceChanged, this, &MainWindow::onDeviceChanged);
  connect(&events_, &LibraryEvents::captured, device_, &DevicePage::showEvent);
  // Whatever the mouse reports may be a change of profile or stage (its
  // codes are its own): each report has the state read again.
  connect(&events_, &LibraryEvents::captured, this, &MainWindow::readLiveState);
  connect(&events_, &LibraryEvents::firmwareProgress, firmware_, &FirmwarePage::onProgress);
  connect(firmware_, &FirmwarePage::stageChanged, this, [this](const QString& text) {
    firmwareStage_ = text;
    if (firmware_->updating()) busyLabel_->setText(tr("Firmware update: %1").arg(text));
  });
  connect(firmware_, &FirmwarePage::updatingChanged, this, [this](bool updating) {
    updateAvailability();
    if (!updating && closeAfterUpdate_) {
      // The user asked to close during the update; it has ended now.
      QTimer::singleShot(0, this, &QWidget::close);
      return;
    }
    // The mouse may have come back before the update's last report.
    if (!updating && connected()) arrivedInApplication();
    if (!updating) onBusy(worker_.pending(), QString());
  });
  profileBox_->setVisible(false);
  markUnsaved();
  updateAvailability();
  updateHeader();
}

MainWindow::~MainWindow() {
  // The library's threads end or fall silent once the link is closed.
  worker_.run(tr("Closing"), [] { orvin::host::Dll().Close_device(); });
  worker_.drain();
}

void MainWindow::restoreSession() {
  QSettings settings;
  const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
  if (!geometry.isEmpty()) {
    restoreGeometry(geometry);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // At first at most the screen's free area, so nothing starts off-screen.
    const QSize room = screen->availableSize();
    resize(std::min(width(), room.width()), std::min(height(), room.height() - 40));
  }
  const int page = settings.value(QStringLiteral("window/page"), 0).toInt();
  if (page > 0 && page < static_cast<int>(pages_.size())) showPage(page);
  const QSignalBlocker block(trayAction_);
  const bool tray = settings.value(QStringLiteral("tray"), false).toBool();
  trayAction_->setChecked(tray);
  setTrayEnabled(tray);
}

void MainWindow::saveSession() {
  QSettings settings;
  settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
  settings.setValue(QStringLiteral("window/page"), current_ == kFirmwarePage ? 0 : current_);
}

void MainWindow::setTrayEnabled(bool enabled) {
  if (enabled == (tray_ != nullptr)) return;
  if (!enabled) {
    delete tray_;
    tray_ = nullptr;
    return;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(AppIcon(), this);
  tray_->setToolTip(mouseState());
  connect(tray_, &QSystemTrayIcon::activated, this, [this] {
    showNormal();
    raise();
    activateWindow();
  });
  tray_->show();
}

void MainWindow::start() {
  events_.registerCallbacks(worker_);
  busyLabel_->setText(tr("Looking for the mouse…"));
  worker_.call(
      this, tr("Looking for the mouse"),
      [] {
        uint16_t status = 0;
        const uint8_t result = orvin::host::Dll().Get_device_status(&status);
        orvin::host::Dll().Start_device_listener();
        return result;
      },
      [this](uint8_t result) {
        setMode(result == RESULT_OK ? DevicePage::Mode::kApplication : DevicePage::Mode::kAbsent);
      });
}

void MainWindow::setSimulatedPlug(bool plugged) {
  if (!simulatedPlug_) return;
  auto plug = simulatedPlug_;
  worker_.run(plugged ? tr("Plugging the mouse in") : tr("Unplugging the mouse"),
              [plug, plugged] { plug(plugged); });
}

void MainWindow::onDeviceChanged(int code) {
  switch (code) {
    case DEVICE_ARRIVED: setMode(DevicePage::Mode::kApplication); break;
    case DEVICE_ARRIVED_BOOT_LOADER: setMode(DevicePage::Mode::kBootLoader); break;
    case DEVICE_REMOVED: setMode(DevicePage::Mode::kAbsent); break;
    default: break;
  }
}

void MainWindow::setMode(DevicePage::Mode mode) {
  const bool arrived = mode == DevicePage::Mode::kApplication && mode_ != mode;
  mode_ = mode;
  device_->showMode(mode);
  // A removal ends the capture (the listener closes the link).
  if (mode != DevicePage::Mode::kApplication) {
    captureRunning_ = false;
    liveProfile_ = liveStage_ = liveDpi_ = 0;
  }
  updateAvailability();
  updateHeader();
  if (arrived && !firmware_->updating()) arrivedInApplication();
  if (worker_.pending() == 0) onBusy(0, QString());
}

void MainWindow::arrivedInApplication() {
  if (!captureRunning_) {
    captureRunning_ = true;
    worker_.call(
        this, tr("Listening to the mouse's events"),
        [] { return orvin::host::Dll().Capture_cb_data(&LibraryEvents::onCapture); },
        [this](int32_t result) { captureRunning_ = result == RESULT_CAPTURE_STARTED; });
  }
  pages_[static_cast<size_t>(current_)]->refresh();
  if (current_ != kDevicePage) device_->refresh();
  readLiveState();
}

void MainWindow::readLiveState() {
  if (!connected() || firmware_->updating()) return;
  // One read at a time; reports that come meanwhile ask for one more.
  if (liveReading_) {
    liveAgain_ = true;
    return;
  }
  liveReading_ = true;
  worker_.call(
      this, tr("Reading the active profile"),
      [] {
        LiveState s;
        s.profileResult = orvin::host::Dll().Get_current_profile_id(&s.profile);
        if (s.profileResult != RESULT_OK || s.profile < 1 || s.profile > 3) return s;
        auto data = std::make_unique<ProfileData>();
        s.readResult = orvin::host::Dll().Read_profile_data(s.profile, data.get());
        if (s.readResult == RESULT_OK) {
          s.stage = data->stages.activeStage;
          if (s.stage >= 1 && s.stage <= 6) s.dpi = data->stages.stage[s.stage - 1].dpiX;
        }
        return s;
      },
      [this](const LiveState& s) {
        liveReading_ = false;
        if (s.profileResult == RESULT_OK && s.readResult == RESULT_OK) {
          const bool changed =
              liveProfile_ != 0 && (s.profile != liveProfile_ || s.stage != liveStage_);
          liveProfile_ = s.profile;
          liveStage_ = s.stage;
          liveDpi_ = s.dpi;
          updateHeader();
          emit liveStateChanged(liveProfile_, liveStage_, liveDpi_);
          if (changed && tray_)
            tray_->showMessage(tr("Orvin mouse"), mouseState(), AppIcon(), 4000);
        }
        if (liveAgain_) {
          liveAgain_ = false;
          readLiveState();
        }
      });
}

QString MainWindow::mouseState() const {
  switch (mode_) {
    case DevicePage::Mode::kAbsent: return tr("Not connected");
    case DevicePage::Mode::kBootLoader: return tr("In its boot loader (firmware update)");
    case DevicePage::Mode::kApplication: break;
  }
  if (liveProfile_ == 0) return tr("Connected");
  return tr("Connected · profile %1 active · stage %2 · %3 DPI")
      .arg(liveProfile_)
      .arg(liveStage_)
      .arg(liveDpi_);
}

void MainWindow::updateHeader() {
  mouseState_->setText(mouseState());
  if (tray_) tray_->setToolTip(mouseState());
  performance_->showLiveStage(liveProfile_ == context_.profile() ? liveStage_ : 0);
}

void MainWindow::updateAvailability() {
  const bool updating = firmware_->updating();
  for (Page* p : pages_) {
    // The firmware page stays usable through the update, when the mouse
    // comes and goes as its boot loader.
    p->setDeviceAvailable(p == firmware_ ? connected() || updating : connected() && !updating);
  }
  // The window's own controls: no other page while an update runs.
  nav_->setEnabled(!updating);
  profile_->setEnabled(!updating && connected());
  menuBar()->setEnabled(!updating);
}

bool MainWindow::resolveUnsaved(const QString& why) {
  Page* shown = pages_[static_cast<size_t>(current_)];
  if (!shown->unsaved()) return true;
  const QString text = tr("The %1 page has changes that are not applied to the mouse yet. %2")
                           .arg(shown->title(), why);
  switch (context_.dialogs().unsaved(this, tr("Unsaved changes"), text)) {
    case Dialogs::Unsaved::kApply: shown->applyEdits(); return true;
    case Dialogs::Unsaved::kDiscard: shown->discardEdits(); return true;
    case Dialogs::Unsaved::kCancel: return false;
  }
  return false;
}

void MainWindow::markUnsaved() {
  bool any = false;
  for (size_t i = 0; i < pages_.size(); ++i) {
    const bool unsaved = pages_[i]->unsaved();
    any = any || unsaved;
    QListWidgetItem* item = nav_->item(static_cast<int>(i));
    item->setText(unsaved ? pages_[i]->title() + QStringLiteral(" ●") : pages_[i]->title());
    const QString keys =
        QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i)))
            .toString(QKeySequence::NativeText);
    item->setToolTip(unsaved ? tr("%1; changes not applied yet").arg(keys) : keys);
  }
  setWindowTitle(
      tr("%1[*] – Orvin mouse configuration").arg(pages_[static_cast<size_t>(current_)]->title()));
  setWindowModified(any);
}

bool MainWindow::showPage(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return false;
  if (index == current_ && stack_->currentIndex() == index) return true;
  if (firmware_->updating() && index != kFirmwarePage) {
    const QSignalBlocker block(nav_);
    nav_->setCurrentRow(current_);
    return false;
  }
  if (!resolveUnsaved(tr("You are leaving it for the %1 page.")
                          .arg(pages_[static_cast<size_t>(index)]->title()))) {
    const QSignalBlocker block(nav_);
    nav_->setCurrentRow(current_);
    return false;
  }
  pages_[static_cast<size_t>(current_)]->leave();
  current_ = index;
  stack_->setCurrentIndex(index);
  if (nav_->currentRow() != index) {
    const QSignalBlocker block(nav_);
    nav_->setCurrentRow(index);
  }
  Page* shown = pages_[static_cast<size_t>(index)];
  profileBox_->setVisible(shown->editsProfile());
  markUnsaved();
  if (shown->deviceAvailable()) shown->refresh();
  return true;
}

void MainWindow::onBusy(int pending, const QString& label) {
  if (pending == 0) {
    busyBar_->setVisible(firmware_->updating());
    if (firmware_->updating()) {
      busyLabel_->setText(tr("Firmware update: %1").arg(firmwareStage_));
    } else {
      busyLabel_->setText(connected() ? tr("Ready") : tr("No mouse connected"));
    }
  } else {
    busyBar_->show();
    busyLabel_->setText(pending > 1 ? tr("%1… (%n more waiting)", nullptr, pending - 1).arg(label)
                                    : tr("%1…").arg(label));
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (firmware_->updating()) {
    // Closing now would leave the mouse half-written: the window closes by
    // itself once the update has ended.
    event->ignore();
    if (!closeAfterUpdate_) {
      closeAfterUpdate_ = true;
      context_.dialogs().inform(this, tr("Firmware update"),
                                tr("The firmware update is still running. The window closes by "
                                   "itself once the update has ended."));
    }
    return;
  }
  if (!resolveUnsaved(tr("You are closing the window."))) {
    event->ignore();
    return;
  }
  pages_[static_cast<size_t>(current_)]->leave();
  saveSession();
  event->accept();
}

}  // namespace orvin::app
