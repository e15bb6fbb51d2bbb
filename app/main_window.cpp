// SPDX-License-Identifier: MIT
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "app/applications_page.h"
#include "app/artwork.h"
#include "app/buttons_page.h"
#include "app/firmware_page.h"
#include "app/lighting_page.h"
#include "app/notice.h"
#include "app/performance_page.h"
#include "app/profiles_page.h"
#include "hosts/library.h"

namespace orvin::app {
namespace {

struct LiveRead {
  uint8_t profileResult = 0, readResult = 0;
  uint8_t profile = 0;
  int stage = 0, dpi = 0;
  std::shared_ptr<ProfileData> record;  // the active profile as read
};

}  // namespace

// The application's style, but an item view's selection covers its icon
// too.
class SelectedRowStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == QStyle::SH_ItemView_ShowDecorationSelected) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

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
  outer->addWidget(buildHeader(central));
  outer->addLayout(buildPageList(central), 1);
  setCentralWidget(central);
  addPages();
  addPageShortcuts();
  buildStatusBar();
  buildFileMenu();
  buildSimulationMenu(simulationActions);
  buildHelpMenu();
  connectPageAndProfileChoice();
  connectLiveState();
  connectFirmwarePage();
  profileBox_->setVisible(false);
  markUnsaved();
  updateAvailability();
  updateHeader();
}

// The header: the mouse, its state, and the profile being edited (on the
// pages that edit one).
QWidget* MainWindow::buildHeader(QWidget* parent) {
  auto* header = new QWidget(parent);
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
  return header;
}

// The list of pages on the left, the page shown on the right.
QHBoxLayout* MainWindow::buildPageList(QWidget* parent) {
  auto* split = new QHBoxLayout();
  split->setContentsMargins(0, 0, 0, 0);
  split->setSpacing(0);
  nav_ = new QListWidget(parent);
  nav_->setObjectName(QStringLiteral("pages"));
  nav_->setAccessibleName(tr("Pages"));
  nav_->setIconSize(QSize(24, 24));
  nav_->setSpacing(2);
  nav_->setFrameShape(QFrame::NoFrame);
  nav_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  // The chosen page's row highlighted in one piece, icon and text: the
  // styles that highlight the two parts apart leave a seam between them.
  auto* rows = new SelectedRowStyle();
  rows->setParent(nav_);
  nav_->setStyle(rows);
  stack_ = new QStackedWidget(parent);
  split->addWidget(nav_);
  split->addWidget(stack_, 1);
  return split;
}

// The pages, each with its row in the list.
void MainWindow::addPages() {
  device_ = new DevicePage(context_);
  device_->setSimulated(simulatedPlug_ != nullptr);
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
  // Tab: the page list, the profile being edited, then the page.
  QWidget::setTabOrder(nav_, profile_);
}

// Ctrl+1 to Ctrl+7 show the pages from anywhere in the window.
void MainWindow::addPageShortcuts() {
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    auto* go = new QAction(this);
    go->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
    connect(go, &QAction::triggered, this, [this, i] { showPage(i); });
    addAction(go);
    nav_->item(i)->setToolTip(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i))
                                  .toString(QKeySequence::NativeText));
  }
}

// What the mouse is busy with, in the status bar.
void MainWindow::buildStatusBar() {
  busyLabel_ = new QLabel(this);
  busyLabel_->setObjectName(QStringLiteral("busyLabel"));
  busyBar_ = new QProgressBar(this);
  busyBar_->setRange(0, 0);  // moving: how long it takes is not known
  busyBar_->setMaximumWidth(120);
  busyBar_->setAccessibleName(tr("Working"));
  busyBar_->hide();
  statusBar()->addWidget(busyLabel_, 1);
  statusBar()->addPermanentWidget(busyBar_);
}

void MainWindow::buildFileMenu() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  trayAction_ = file->addAction(tr("Show in the system &tray"));
  trayAction_->setCheckable(true);
  trayAction_->setObjectName(QStringLiteral("trayAction"));
  connect(trayAction_, &QAction::toggled, this, [this](bool on) {
    setTrayEnabled(on);
    QSettings().setValue(QStringLiteral("tray"), on);
  });
  autostartAction_ = file->addAction(tr("Start &minimised at login"));
  autostartAction_->setCheckable(true);
  autostartAction_->setObjectName(QStringLiteral("autostartAction"));
  autostartAction_->setChecked(QFileInfo::exists(AutostartPath()));
  connect(autostartAction_, &QAction::toggled, this, [this](bool on) {
    if (!setAutostart(on)) {
      const QSignalBlocker block(autostartAction_);
      autostartAction_->setChecked(!on);
    }
  });
  file->addSeparator();
  file->addAction(tr("&Quit"), QKeySequence::Quit, this, &MainWindow::quit);
  // Offered only where a tray exists; elsewhere ticking it would do nothing.
  trayAction_->setVisible(QSystemTrayIcon::isSystemTrayAvailable());
}

// Only on the simulated mouse: plugging it and calling up its faults.
void MainWindow::buildSimulationMenu(const std::vector<SimulationAction>& actions) {
  if (!simulatedPlug_) return;
  QMenu* sim = menuBar()->addMenu(tr("&Simulation"));
  sim->addAction(tr("&Unplug the mouse"), this, [this] { setSimulatedPlug(false); });
  sim->addAction(tr("&Plug the mouse in"), this, [this] { setSimulatedPlug(true); });
  if (!actions.empty()) sim->addSeparator();
  for (const SimulationAction& action : actions) {
    auto run = action.run;
    const QString label = action.label;
    sim->addAction(label, this, [this, run, label] { worker_.run(label, run); });
  }
}

void MainWindow::buildHelpMenu() {
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&Manual"), this, [this] {
    if (!QDesktopServices::openUrl(QUrl(QStringLiteral("man:orvin-config(1)"))))
      context_.dialogs().inform(
          this, tr("Manual"), tr("The manual is the page orvin-config(1): run man orvin-config."));
  });
  help->addAction(tr("&Troubleshooting"), this, [this] {
    context_.dialogs().inform(
        this, tr("Troubleshooting"),
        tr("When the mouse is not found or cannot be opened, the Device page says why. The "
           "command orvinctl doctor checks the HID layer, the mouse's device nodes, their "
           "permissions and the udev rule, and says how to fix each."));
  });
  help->addSeparator();
  help->addAction(tr("&About Orvin mouse configuration"), this, &MainWindow::showAbout);
}

// Choosing a page or the profile being edited, which unsaved edits may stop.
void MainWindow::connectPageAndProfileChoice() {
  connect(nav_, &QListWidget::currentRowChanged, this, [this](int row) { showPage(row); });
  connect(profile_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (index + 1 == context_.profile()) return;
    if (!resolveUnsaved(tr("You are switching to profile %1.").arg(index + 1),
                        Scope::kProfilePages)) {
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
    updateHeader();  // the live mark follows the profile shown
  });
}

// The worker's work, the live state and the library's events.
void MainWindow::connectLiveState() {
  connect(&worker_, &DeviceWorker::busyChanged, this, &MainWindow::onBusy, Qt::QueuedConnection);
  // One model of the live state; every reader follows it.
  connect(&context_.live(), &LiveState::changed, this, &MainWindow::updateHeader);
  // A page's own write may change what the mouse runs: read it again.
  for (Page* p : pages_) connect(p, &Page::wroteMouse, this, &MainWindow::readLiveState);
  // Results stay in the status bar for a while.
  connect(&context_, &AppContext::said, this,
          [this](const QString& text) { statusBar()->showMessage(text, 6000); });
  connect(&events_, &LibraryEvents::deviceChanged, this, &MainWindow::onDeviceChanged);
  connect(&events_, &LibraryEvents::captured, device_, &DevicePage::showMouseEvent);
  // Whatever the mouse reports may be a change of profile or stage (its
  // codes are its own): each report has the state read again.
  connect(&events_, &LibraryEvents::captured, this, &MainWindow::readLiveState);
  connect(&events_, &LibraryEvents::firmwareProgress, firmware_, &FirmwarePage::onProgress);
}

// A firmware update: its stage in the status bar, its end said where it
// outlives the window.
void MainWindow::connectFirmwarePage() {
  connect(firmware_, &FirmwarePage::stageChanged, this, [this](const QString& text) {
    firmwareStage_ = text;
    if (firmware_->updating()) busyLabel_->setText(tr("Firmware update: %1").arg(text));
  });
  connect(firmware_, &FirmwarePage::updatingChanged, this, [this](bool updating) {
    updateAvailability();
    // Nobody may be looking at the window now: the result is said where it
    // outlives the window.
    if (!updating && (closeAfterUpdate_ || !isVisible())) {
      const QString text = firmware_->result();
      emit noticeShown(ShowNotice(tray_, tr("Firmware update"), text), text);
    }
    if (!updating && closeAfterUpdate_) {
      // The user asked to close during the update; it has ended now.
      quitting_ = true;
      QTimer::singleShot(0, this, &QWidget::close);
      return;
    }
    // The mouse may have come back before the update's last report.
    if (!updating && connected()) arrivedInApplication();
    if (!updating) onBusy(worker_.pending(), QString());
  });
}

// The body runs before the members are destroyed, so events_ still exists while the close is
// handed over and drained.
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
  }
  // Every start, whatever was saved and at whatever scale: inside the
  // screen's free area, so nothing starts off-screen.
  clampToScreen();
  const int page = settings.value(QStringLiteral("window/page"), 0).toInt();
  if (page > 0 && page < static_cast<int>(pages_.size())) showPage(page);
  const QSignalBlocker block(trayAction_);
  const bool tray = settings.value(QStringLiteral("tray"), false).toBool();
  trayAction_->setChecked(tray);
  setTrayEnabled(tray);
}

QString AutostartPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart/") + QString::fromLatin1(kAppId) + QStringLiteral(".desktop");
}

bool MainWindow::setAutostart(bool on) {
  const QString path = AutostartPath();
  if (!on) {
    if (!QFile::exists(path) || QFile::remove(path)) return true;
    context_.dialogs().warn(this, tr("Start at login"),
                            tr("%1 could not be removed.").arg(QDir::toNativeSeparators(path)));
    return false;
  }
  // The desktop's autostart entry (XDG): the program, started minimised.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  const QByteArray entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" +
      tr("Orvin mouse configuration").toUtf8() +
      "\n"
      "Exec=orvin-config --minimized\n"
      "Icon=" +
      QByteArray(kAppId) +
      "\n"
      "NoDisplay=true\n"
      "X-GNOME-Autostart-enabled=true\n";
  if (file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size() && file.commit())
    return true;
  context_.dialogs().warn(
      this, tr("Start at login"),
      tr("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
  return false;
}

void MainWindow::showStarted(bool minimised) {
  if (!minimised) {
    show();
  } else if (!tray_) {
    // Without a tray the window is the only way back: on the task bar.
    showMinimized();
  }
  // With the tray icon: only the icon; a click on it shows the window.
}

void MainWindow::clampToScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  // The frame (title bar, borders) counts too, as far as it is known.
  const QSize frame = frameGeometry().size() - geometry().size();
  const int w = std::min(width(), room.width() - frame.width());
  const int h = std::min(height(), room.height() - frame.height());
  if (w != width() || h != height()) resize(std::max(w, 200), std::max(h, 150));
  const QRect outer = frameGeometry();
  QPoint at = outer.topLeft();
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
  if (at != outer.topLeft()) move(at);
}

void MainWindow::showAbout() {
  context_.dialogs().inform(this, tr("About Orvin mouse configuration"), aboutText());
}

QString MainWindow::aboutText() {
  uint16_t library = 0;
  orvin::host::Dll().Get_dll_version(&library);  // needs no mouse and no lock
  const QString path = QString::fromStdString(orvin::host::LoadedPath());
  return tr("<h3>Orvin mouse configuration %1</h3>"
            "<p>Configures the profiles, resolution stages, lighting, buttons and firmware of the "
            "Orvin gaming mouse.</p>"
            "<p>Library version %2<br>Library file: %3</p>"
            "<p>Licence: MIT.</p>"
            "<p>To report a bug, attach what <tt>orvinctl doctor</tt> prints and say what you "
            "did, what you expected and what happened.</p>")
      .arg(QStringLiteral(ORVIN_APP_VERSION))
      .arg(library)
      .arg(path.isEmpty() ? tr("built in") : path.toHtmlEscaped());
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
  tray_->setObjectName(QStringLiteral("tray"));
  // With the window hidden (closing hides it), the icon's menu shows it
  // again or ends the program.
  auto* menu = new QMenu(this);
  menu->addAction(tr("&Show the window"), this, [this] {
    showNormal();
    raise();
    activateWindow();
  });
  menu->addAction(tr("&Quit"), this, &MainWindow::quit);
  tray_->setContextMenu(menu);
  tray_->setToolTip(mouseState());
  connect(tray_, &QSystemTrayIcon::activated, this, [this] {
    showNormal();
    raise();
    activateWindow();
  });
  tray_->show();
}

void MainWindow::start() {
  // Registered before the listener starts, so that its first report already has a receiver.
  events_.registerCallbacks(worker_);
  busyLabel_->setText(tr("Looking for the mouse…"));
  worker_.call(
      this, tr("Looking for the mouse"),
      [] {
        // Only the result decides whether the mouse counts as present; the status value itself is
        // not used.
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
  // The task holds its own copy of the function and so does not reach into the window from the
  // worker.
  auto plug = simulatedPlug_;
  worker_.run(plugged ? tr("Plugging the mouse in") : tr("Unplugging the mouse"),
              [plug, plugged] { plug(plugged); });
}

void MainWindow::onDeviceChanged(int code) {
  switch (code) {
    case DEVICE_ARRIVED: setMode(DevicePage::Mode::kApplication); break;
    case DEVICE_ARRIVED_BOOT_LOADER: setMode(DevicePage::Mode::kBootLoader); break;
    case DEVICE_REMOVED: setMode(DevicePage::Mode::kAbsent); break;
    case DEVICE_CHANGED: refreshFromMouse(); break;
    default: break;
  }
}

void MainWindow::refreshFromMouse() {
  if (!connected() || firmware_->updating()) return;
  readLiveState();
  // The user's own edits are not overwritten by what another program did.
  Page* shown = pages_[static_cast<size_t>(current_)];
  if (!shown->unsaved() && shown->deviceAvailable()) shown->refresh();
}

void MainWindow::setMode(DevicePage::Mode mode) {
  const bool arrived = mode == DevicePage::Mode::kApplication && mode_ != mode;
  mode_ = mode;
  device_->showMode(mode);
  // A removal ends the capture (the listener closes the link).
  if (mode != DevicePage::Mode::kApplication) {
    captureRunning_ = false;
    context_.live().clear();
    // What was read of the mouse is not shown as if it were still there.
    // (Through an update the firmware page keeps what it knows.)
    if (!firmware_->updating()) {
      for (Page* p : pages_) p->forget();
    }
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
        LiveRead s;
        s.profileResult = orvin::host::Dll().Get_current_profile_id(&s.profile);
        if (s.profileResult != RESULT_OK || s.profile < 1 || s.profile > 3) return s;
        s.record = std::make_shared<ProfileData>();
        s.readResult = orvin::host::Dll().Read_profile_data(s.profile, s.record.get());
        if (s.readResult == RESULT_OK) {
          s.stage = s.record->stages.activeStage;
          if (s.stage >= 1 && s.stage <= 6) s.dpi = s.record->stages.stage[s.stage - 1].dpiX;
        }
        return s;
      },
      [this](const LiveRead& s) {
        liveReading_ = false;
        LiveState& live = context_.live();
        if (s.profileResult == RESULT_OK && s.readResult == RESULT_OK && connected()) {
          const bool changed =
              live.known() && (s.profile != live.profile() || s.stage != live.stage());
          // The pages' next edit of the active profile starts from it.
          context_.profiles().hold(s.profile, *s.record);
          live.set(s.profile, s.stage, s.dpi);
          emit liveStateChanged(live.profile(), live.stage(), live.dpi());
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
  const LiveState& live = context_.live();
  if (!live.known()) return tr("Connected");
  if (live.stage() == 0) return tr("Connected · profile %1 active").arg(live.profile());
  return tr("Connected · profile %1 active · active stage %2 · %3 DPI")
      .arg(live.profile())
      .arg(live.stage())
      .arg(live.dpi());
}

void MainWindow::updateHeader() {
  mouseState_->setText(mouseState());
  if (tray_) tray_->setToolTip(mouseState());
  const LiveState& live = context_.live();
  // The mark sits on the bars only while they show the profile the mouse
  // runs.
  performance_->showLiveStage(live.profile() == context_.profile() ? live.stage() : 0);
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

bool MainWindow::resolveUnsaved(const QString& why, Scope scope) {
  std::vector<Page*> held;
  for (size_t i = 0; i < pages_.size(); ++i) {
    Page* p = pages_[i];
    if (!p->unsaved()) continue;
    const bool inScope = scope == Scope::kAll ||
                         (scope == Scope::kShown && static_cast<int>(i) == current_) ||
                         (scope == Scope::kProfilePages && p->editsProfile());
    if (inScope) held.push_back(p);
  }
  if (held.empty()) return true;
  QStringList titles;
  bool canApply = connected() && !firmware_->updating();
  for (Page* p : held) {
    titles << p->title();
    canApply = canApply && p->deviceAvailable();
  }
  QString text =
      held.size() == 1
          ? tr("The %1 page has changes that are not applied to the mouse yet.").arg(titles.front())
          : tr("The pages %1 have changes that are not applied to the mouse yet.")
                .arg(QLocale().createSeparatedList(titles));
  text += QLatin1Char(' ') + why;
  // Apply would fail: it is not offered, and the text says why.
  if (!canApply)
    text += QLatin1Char(' ') + tr("The mouse is not connected, so they cannot be "
                                  "applied now; stay to keep them.");
  switch (context_.dialogs().unsaved(this, tr("Unsaved changes"), text, canApply)) {
    case Dialogs::Unsaved::kApply:
      if (!canApply) return false;
      for (Page* p : held) {
        if (!p->applyAndWait()) {
          // The failure has been shown; the edit stays, on its page.
          const auto it = std::find(pages_.begin(), pages_.end(), p);
          bringToFront(static_cast<int>(it - pages_.begin()));
          return false;
        }
      }
      return true;
    case Dialogs::Unsaved::kDiscard:
      for (Page* p : held) p->discardEdits();
      return true;
    case Dialogs::Unsaved::kCancel: return false;
  }
  return false;
}

void MainWindow::bringToFront(int index) {
  if (index == current_) return;
  pages_[static_cast<size_t>(current_)]->leave();
  current_ = index;
  stack_->setCurrentIndex(index);
  const QSignalBlocker block(nav_);
  nav_->setCurrentRow(index);
  profileBox_->setVisible(pages_[static_cast<size_t>(index)]->editsProfile());
  markUnsaved();
}

void MainWindow::markUnsaved() {
  for (size_t i = 0; i < pages_.size(); ++i) {
    const bool unsaved = pages_[i]->unsaved();
    QListWidgetItem* item = nav_->item(static_cast<int>(i));
    item->setText(unsaved ? pages_[i]->title() + QStringLiteral(" ●") : pages_[i]->title());
    const QString keys =
        QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i)))
            .toString(QKeySequence::NativeText);
    item->setToolTip(unsaved ? tr("%1; changes not applied yet").arg(keys) : keys);
  }
  // The page's name; the desktop adds the application's display name with
  // its own separator (one kind of dash in every title).
  setWindowTitle(QStringLiteral("%1[*]").arg(pages_[static_cast<size_t>(current_)]->title()));
  setWindowModified(context_.profiles().anyUnsaved());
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
                          .arg(pages_[static_cast<size_t>(index)]->title()),
                      Scope::kShown)) {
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

void MainWindow::quit() {
  quitting_ = true;
  if (!close()) quitting_ = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // With the tray icon shown, closing the window hides it; the tray's
  // notices and the window's state live on. Quit ends the program.
  if (tray_ && tray_->isVisible() && !quitting_) {
    event->ignore();
    hide();
    return;
  }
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
  if (!resolveUnsaved(tr("You are closing the window."), Scope::kAll)) {
    event->ignore();
    return;
  }
  pages_[static_cast<size_t>(current_)]->leave();
  saveSession();
  event->accept();
}

}  // namespace orvin::app
