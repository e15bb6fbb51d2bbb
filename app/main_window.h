// The application window: a list of pages on the left, the page on the
// right, the profile being edited and what the mouse is busy with.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QStackedWidget>

#include <functional>
#include <vector>

#include "app/device_page.h"
#include "app/page.h"
#include "app/worker.h"

namespace orvin::app {

class ButtonsPage;
class FirmwarePage;
class LightingPage;
class PerformancePage;
class ProfilesPage;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum PageIndex {
    kDevicePage,
    kProfilesPage,
    kPerformancePage,
    kLightingPage,
    kButtonsPage,
    kFirmwarePage
  };

  // simulatedPlug: when the window runs on the simulated mouse, plugs
  // (true) or unplugs (false) it; run on the worker thread. Null hides the
  // Simulation menu.
  MainWindow(DeviceWorker& worker, Dialogs dialogs,
             std::function<void(bool)> simulatedPlug = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Registers the callbacks, looks for the mouse and starts the listener.
  void start();
  void showPage(int index);
  Page* page(int index) const { return pages_[static_cast<size_t>(index)]; }
  AppContext& context() { return context_; }
  bool connected() const { return mode_ == DevicePage::Mode::kApplication; }
  void setSimulatedPlug(bool plugged);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void onDeviceChanged(int code);
  void setMode(DevicePage::Mode mode);
  // The mouse is there in application mode: capture its events, read the
  // page shown.
  void arrivedInApplication();
  void updateAvailability();
  void onBusy(int pending, const QString& label);

  DeviceWorker& worker_;
  AppContext context_;
  LibraryEvents events_;
  std::function<void(bool)> simulatedPlug_;
  QListWidget* nav_;
  QStackedWidget* stack_;
  QComboBox* profile_;
  QLabel* busyLabel_;
  QProgressBar* busyBar_;
  std::vector<Page*> pages_;
  DevicePage* device_;
  FirmwarePage* firmware_;
  DevicePage::Mode mode_ = DevicePage::Mode::kAbsent;
  int current_ = 0;
  bool captureRunning_ = false;
};

}  // namespace orvin::app
