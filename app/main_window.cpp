/*
 * Builds the main window around the stack of pages and keeps it in step with the mouse. Library
 * calls go to the worker, and the library's events arrive as signals that end in setMode(), which
 * records whether the mouse is there, switches the controls on or off and triggers a fresh read on
 * arrival. current_, the row in the list and the stack index name the same page, and showPage()
 * moves them together. The constructor makes every connection, so start() must come after it, and
 * the destructor closes the link.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/buttons_page.h"
#include "app/firmware_page.h"
#include "app/lighting_page.h"
#include "app/performance_page.h"
#include "app/profiles_page.h"
#include "hosts/library.h"

namespace orvin::app {

MainWindow::MainWindow(DeviceWorker& worker, Dialogs dialogs,
                       std::function<void(bool)> simulatedPlug, QWidget* parent)
    : QMainWindow(parent),
      worker_(worker),
      context_(worker, std::move(dialogs)),
      simulatedPlug_(std::move(simulatedPlug)) {
  setWindowTitle(tr("Orvin mouse configuration"));
  setObjectName(QStringLiteral("mainWindow"));
  setMinimumSize(1024, 700);

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  auto* header = new QHBoxLayout();
  auto* profileLabel = new QLabel(tr("Profile bei&ng edited:"), central);
  profile_ = new QComboBox(central);
  profile_->setObjectName(QStringLiteral("editedProfile"));
  profile_->setAccessibleName(tr("Profile being edited"));
  for (int p = 1; p <= 3; ++p) profile_->addItem(tr("Profile %1").arg(p), p);
  profileLabel->setBuddy(profile_);
  header->addWidget(profileLabel);
  header->addWidget(profile_);
  header->addStretch();
  outer->addLayout(header);

  auto* split = new QHBoxLayout();
  nav_ = new QListWidget(central);
  nav_->setObjectName(QStringLiteral("pages"));
  nav_->setAccessibleName(tr("Pages"));
  nav_->setFixedWidth(170);
  stack_ = new QStackedWidget(central);
  split->addWidget(nav_);
  split->addWidget(stack_, 1);
  outer->addLayout(split, 1);
  setCentralWidget(central);

  device_ = new DevicePage(context_);
  firmware_ = new FirmwarePage(context_);
  // The order must match PageIndex: current_, the list row and the stack index are all used as
  // positions in this vector.
  pages_ = {device_,
            new ProfilesPage(context_),
            new PerformancePage(context_),
            new LightingPage(context_),
            new ButtonsPage(context_),
            firmware_};
  for (Page* p : pages_) {
    nav_->addItem(p->title());
    stack_->addWidget(p);
  }
  // Selected before the connection below exists, so showPage() does not run; current_ and the
  // stack are at 0 already.
  nav_->setCurrentRow(0);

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
  // Quitting goes through close(), so closeEvent() can still refuse it.
  file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
  if (simulatedPlug_) {
    QMenu* sim = menuBar()->addMenu(tr("&Simulation"));
    sim->addAction(tr("&Unplug the mouse"), this, [this] { setSimulatedPlug(false); });
    sim->addAction(tr("&Plug the mouse in"), this, [this] { setSimulatedPlug(true); });
  }

  connect(nav_, &QListWidget::currentRowChanged, this, &MainWindow::showPage);
  // Box index 0 stands for profile 1. setProfile() ignores the profile it already has, which ends
  // the loop between this connection and the next one.
  connect(profile_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { context_.setProfile(index + 1); });
  connect(&context_, &AppContext::profileChanged, this, [this](int p) {
    if (profile_->currentIndex() != p - 1) profile_->setCurrentIndex(p - 1);
    Page* shown = pages_[static_cast<size_t>(current_)];
    shown->leave();
    if (shown->deviceAvailable()) shown->refresh();
  });
  // Queued, so onBusy() runs from the window's event loop and not inside the call that emits the
  // signal.
  connect(&worker_, &DeviceWorker::busyChanged, this, &MainWindow::onBusy, Qt::QueuedConnection);
  connect(&events_, &LibraryEvents::deviceChanged, this, &MainWindow::onDeviceChanged);
  connect(&events_, &LibraryEvents::captured, device_, &DevicePage::showEvent);
  connect(&events_, &LibraryEvents::firmwareProgress, firmware_, &FirmwarePage::onProgress);
  connect(firmware_, &FirmwarePage::updatingChanged, this, [this](bool updating) {
    updateAvailability();
    // The mouse may have come back before the update's last report.
    if (!updating && connected()) arrivedInApplication();
  });
  // mode_ starts as kAbsent, so the page bodies and the profile box wait for start() or an
  // arrival.
  updateAvailability();
}

// The body runs before the members are destroyed, so events_ still exists while the close is
// handed over and drained.
MainWindow::~MainWindow() {
  // The library's threads end or fall silent once the link is closed.
  worker_.run(tr("Closing"), [] { orvin::host::Dll().Close_device(); });
  worker_.drain();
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
    default: break;
  }
}

void MainWindow::setMode(DevicePage::Mode mode) {
  // Worked out before mode_ is overwritten. A second arrival report while the mode is already
  // kApplication gives false, so the pages are not read twice.
  const bool arrived = mode == DevicePage::Mode::kApplication && mode_ != mode;
  mode_ = mode;
  device_->showMode(mode);
  // A removal ends the capture (the listener closes the link).
  if (mode != DevicePage::Mode::kApplication) captureRunning_ = false;
  updateAvailability();
  // During an update the reading is put off; the updatingChanged handler does it once the update
  // has ended.
  if (arrived && !firmware_->updating()) arrivedInApplication();
}

void MainWindow::arrivedInApplication() {
  if (!captureRunning_) {
    // Set before the result is known, so that another arrival in the meantime does not start a
    // second capture. The result then corrects it, and a failed start leaves it false for the next
    // arrival.
    captureRunning_ = true;
    worker_.call(
        this, tr("Listening to the mouse's events"),
        [] { return orvin::host::Dll().Capture_cb_data(&LibraryEvents::onCapture); },
        [this](int32_t result) { captureRunning_ = result == RESULT_CAPTURE_STARTED; });
  }
  pages_[static_cast<size_t>(current_)]->refresh();
  // The device page is read even when another page is shown, but not twice when it is the one
  // shown.
  if (current_ != kDevicePage) device_->refresh();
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

void MainWindow::showPage(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  // setCurrentRow() below emits currentRowChanged and enters this method again; this test ends
  // that second pass.
  if (index == current_ && stack_->currentIndex() == index) return;
  if (firmware_->updating() && index != kFirmwarePage) return;
  // Must come before current_ changes, or the new page would be told to leave instead of the old
  // one.
  pages_[static_cast<size_t>(current_)]->leave();
  current_ = index;
  stack_->setCurrentIndex(index);
  if (nav_->currentRow() != index) nav_->setCurrentRow(index);
  Page* shown = pages_[static_cast<size_t>(index)];
  if (shown->deviceAvailable()) shown->refresh();
}

void MainWindow::onBusy(int pending, const QString& label) {
  if (pending == 0) {
    busyBar_->hide();
    busyLabel_->setText(connected() ? tr("Ready") : tr("No mouse connected"));
  } else {
    busyBar_->show();
    // pending includes the task under way, so 3 pending shows as "2 waiting".
    busyLabel_->setText(pending > 1 ? tr("%1… (%2 waiting)").arg(label).arg(pending - 1)
                                    : tr("%1…").arg(label));
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (firmware_->updating()) {
    // Closing now would leave the mouse half-written.
    event->ignore();
    context_.dialogs().inform(this, tr("Firmware update"),
                              tr("The firmware update is still running; the window closes "
                                 "once it has ended."));
    return;
  }
  pages_[static_cast<size_t>(current_)]->leave();
  event->accept();
}

}  // namespace orvin::app
