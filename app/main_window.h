// SPDX-License-Identifier: MIT
// The application window: a header with the mouse and its state, the
// pages with their icons on the left, the page on the right, and what the
// mouse is busy with in the status bar. The window guards the edits of a
// page: leaving it, switching profile or closing asks first.
#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QStackedWidget>
#include <QSystemTrayIcon>

#include <functional>
#include <vector>

#include "app/device_page.h"
#include "app/notice.h"
#include "app/page.h"
#include "app/worker.h"

namespace orvin::app {

class ButtonsPage;
class FirmwarePage;
class LightingPage;
class PerformancePage;
class ProfilesPage;

// The application's identity: its reverse-DNS id (desktop file, icon,
// AppStream metainfo) and the names its settings are kept under.
inline constexpr const char* kAppId = "org.orvin.Config";

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum PageIndex {
    kDevicePage,
    kProfilesPage,
    kPerformancePage,
    kLightingPage,
    kButtonsPage,
    kFirmwarePage,
    kApplicationsPage
  };

  // One more entry of the Simulation menu: its label and what it does to
  // the simulated mouse, run on the worker thread.
  struct SimulationAction {
    QString label;
    std::function<void()> run;
  };

  // simulatedPlug: when the window runs on the simulated mouse, plugs
  // (true) or unplugs (false) it; run on the worker thread. Null hides the
  // Simulation menu. simulationActions follow the two plug entries (the
  // faults a user calls up).
  MainWindow(DeviceWorker& worker, Dialogs dialogs,
             std::function<void(bool)> simulatedPlug = nullptr,
             std::vector<SimulationAction> simulationActions = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Registers the callbacks, looks for the mouse and starts the listener.
  void start();
  // Shows a page; false when the user chose to stay (unsaved edits).
  bool showPage(int index);
  Page* page(int index) const { return pages_[static_cast<size_t>(index)]; }
  AppContext& context() { return context_; }
  bool connected() const { return mode_ == DevicePage::Mode::kApplication; }
  void setSimulatedPlug(bool plugged);
  // The size, position and page of the last session (QSettings); the
  // window saves them as it closes.
  void restoreSession();
  // Shows the window as started: minimised (at login, --minimized) is the
  // tray icon alone where it is shown, else a minimised window.
  void showStarted(bool minimised);
  // Writes (on) or removes (off) the desktop's autostart entry that starts
  // the program minimised at login; false when that failed (said).
  bool setAutostart(bool on);
  // The tray icon with its notices of profile and stage changes (off by
  // default; kept in the settings).
  void setTrayEnabled(bool enabled);
  bool trayEnabled() const { return tray_ != nullptr; }
  // What the header says of the mouse ("Profile 2 · stage 3 · 1600 DPI").
  QString mouseState() const;
  // The About box's text: versions, the library file, licence, bugs.
  static QString aboutText();

 public slots:
  // Another program changed the mouse: the live state, and the page shown
  // (unless it holds edits of the user), are read again.
  void refreshFromMouse();

 signals:
  // The profile the mouse runs or its resolution stage changed (as read
  // after one of its events).
  void liveStateChanged(int profile, int stage, int dpi);
  // A notice that outlives the window went out this way (the result of an
  // update the user closed the window on).
  void noticeShown(NoticeChannel channel, const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The constructor's steps, in their order.
  QWidget* buildHeader(QWidget* parent);
  QHBoxLayout* buildPageList(QWidget* parent);
  void addPages();
  void addPageShortcuts();
  void buildStatusBar();
  void buildFileMenu();
  void buildSimulationMenu(const std::vector<SimulationAction>& actions);
  void buildHelpMenu();
  void connectPageAndProfileChoice();
  void connectLiveState();
  void connectFirmwarePage();
  void onDeviceChanged(int code);
  void setMode(DevicePage::Mode mode);
  // The mouse is there in application mode: capture its events, read the
  // page shown.
  void arrivedInApplication();
  void updateAvailability();
  void onBusy(int pending, const QString& label);
  // Pages with unsaved edits are about to be left: asks once for all of
  // them, and applies or discards them. False: the user stays (a failed
  // Apply stays too, on the page that failed). scope: the page shown
  // (leaving it), the pages that edit the profile (switching it), or all
  // pages (closing).
  enum class Scope { kShown, kProfilePages, kAll };
  bool resolveUnsaved(const QString& why, Scope scope);
  // Shows a page without asking (its edits are the reason to show it).
  void bringToFront(int index);
  // Keeps the window inside the screen's free area, at any scale.
  void clampToScreen();
  void showAbout();
  // Quit (Ctrl+Q): closes the window even with the tray icon shown.
  void quit();
  void markUnsaved();
  void updateHeader();
  // Reads which profile and stage the mouse runs; asked for by its events.
  void readLiveState();
  void saveSession();

  DeviceWorker& worker_;
  AppContext context_;
  LibraryEvents events_;
  std::function<void(bool)> simulatedPlug_;
  QListWidget* nav_;
  QStackedWidget* stack_;
  QWidget* profileBox_;
  QComboBox* profile_;
  QLabel* mouseName_;
  QLabel* mouseState_;
  QLabel* busyLabel_;
  QProgressBar* busyBar_;
  QAction* trayAction_ = nullptr;
  QAction* autostartAction_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  std::vector<Page*> pages_;
  DevicePage* device_;
  PerformancePage* performance_;
  FirmwarePage* firmware_;
  QString firmwareStage_;
  DevicePage::Mode mode_ = DevicePage::Mode::kAbsent;
  int current_ = 0;
  bool captureRunning_ = false;
  bool closeAfterUpdate_ = false;
  bool quitting_ = false;
  bool liveReading_ = false, liveAgain_ = false;
};

// The autostart entry of the desktop session (XDG) for this program.
QString AutostartPath();

// The icon of a page: the desktop theme's, else the bundled one.
QIcon PageIcon(int index);
// The application's icon: the installed theme's, else the bundled one.
QIcon AppIcon();

}  // namespace orvin::app
