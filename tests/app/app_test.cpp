// SPDX-License-Identifier: MIT
// orvin-config against the simulated mouse, on the offscreen platform.
// Every page's main path is checked on the mouse (what its models hold),
// not on the widgets; the responsiveness test runs the mouse at a real
// pace and measures how long the UI thread is ever kept busy.
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <map>
#include <memory>

#include "app/buttons_page.h"
#include "app/color_button.h"
#include "app/device_page.h"
#include "app/firmware_check.h"
#include "app/firmware_page.h"
#include "app/lighting_page.h"
#include "app/macro_editor.h"
#include "app/main_window.h"
#include "app/mouse_drawing.h"
#include "app/notice.h"
#include "app/performance_page.h"
#include "app/translations.h"
#include "forms/profile_json.h"
#include "hosts/library.h"
#include "orvin_diag.h"
#include "sim/boot_loader_model.h"
#include "sim/profile_store.h"
#include "sim/settings_model.h"
#include "sim/sim_mouse.h"
#include "simulation.h"

using namespace orvin::app;
using orvin::sim::SimMouse;

namespace {

// Image offsets of button k's seven code bytes.
int ButtonOffset(int k) { return k <= 9 ? 55 + 7 * (k - 1) : 300 + 7 * (k - 10); }

constexpr uint8_t kPreviewCommand = 0x3C;
// Image offset of the lighting's third value.
constexpr int kLightingValueC = 179;
constexpr uint8_t kStoreLightingCommand = 0x0C;

// The longest stretch the UI thread spends handling events between two
// waits of its event loop: what a user would feel as a frozen window.
class BusyMeter : public QObject {
 public:
  BusyMeter() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
      if (running_ && !awake_.isValid()) awake_.start();
    });
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (running_ && awake_.isValid()) longest_ = std::max(longest_, awake_.elapsed());
      awake_.invalidate();
    });
  }
  void start() {
    longest_ = 0;
    awake_.invalidate();
    running_ = true;
  }
  qint64 stop() {
    running_ = false;
    return longest_;
  }

 private:
  bool running_ = false;
  QElapsedTimer awake_;
  qint64 longest_ = 0;
};

// Runs the event loop, which waits between events as the application's
// does, until done() holds or timeoutMs pass.
// A profile in its JSON form as path -> value ("dpi.stages[1].x" -> 950).
void Flatten(const orvin::forms::Json& j, const std::string& at,
             std::map<std::string, std::string>& out) {
  if (j.is_object()) {
    for (const auto& [key, value] : j.items())
      Flatten(value, at.empty() ? key : at + "." + key, out);
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) Flatten(j[i], at + "[" + std::to_string(i) + "]", out);
  } else {
    out[at] = j.dump();
  }
}

// The fields of profile 1 as the library reads them back.
std::map<std::string, std::string> ProfileFields() {
  orvin::forms::Json doc;
  if (orvin::forms::ExportProfile(1, doc) != RESULT_OK) qFatal("profile 1 not read back");
  std::map<std::string, std::string> fields;
  Flatten(doc, "", fields);
  return fields;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  poll.start();
  loop.exec();
  return done();
}

}  // namespace

class AppTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Simulation> sim_;
  std::unique_ptr<DeviceWorker> worker_;
  std::unique_ptr<MainWindow> window_;
  QTemporaryDir dir_;
  bool answer_ = true;
  QString file_;
  QColor color_;
  bool cancelColour_ = false;
  QStringList messages_;
  Dialogs::Unsaved unsavedAnswer_ = Dialogs::Unsaved::kDiscard;
  QStringList questions_;     // what the unsaved-changes question said
  QStringList confirms_;      // what the yes/no questions said
  QStringList actions_;       // what their buttons that go ahead said
  QString proposed_;          // the name the last save dialog proposed
  QStringList warnings_;      // the messages shown as failures
  QList<bool> applyOffered_;  // whether each unsaved question offered Apply

  SimMouse& mouse() { return sim_->mouse(); }

  static void SetData(QComboBox* box, int data) {
    const int index = box->findData(data);
    if (index < 0) qFatal("%s has no entry %d", qPrintable(box->objectName()), data);
    box->setCurrentIndex(index);
  }

  Dialogs testDialogs() {
    Dialogs d;
    d.confirm = [this](QWidget*, const QString&, const QString& text, const QString& action) {
      confirms_ << text;
      actions_ << action;
      return answer_;
    };
    d.openFile = [this](QWidget*, const QString&, const QString&) { return file_; };
    d.saveFile = [this](QWidget*, const QString&, const QString&, const QString& name) {
      proposed_ = name;
      return file_;
    };
    d.color = [this](QWidget*, const QColor&, const std::function<void(QColor)>& live) {
      live(color_);
      return cancelColour_ ? QColor() : color_;
    };
    d.inform = [this](QWidget*, const QString&, const QString& text) { messages_ << text; };
    d.warn = [this](QWidget*, const QString&, const QString& text) {
      messages_ << text;
      warnings_ << text;
    };
    d.unsaved = [this](QWidget*, const QString&, const QString& text, bool canApply) {
      questions_ << text;
      applyOffered_ << canApply;
      // Apply where it is not offered: the dialog has no such button.
      return unsavedAnswer_ == Dialogs::Unsaved::kApply && !canApply ? Dialogs::Unsaved::kCancel
                                                                     : unsavedAnswer_;
    };
    return d;
  }

  // Until the worker has nothing left and every answer has reached the UI.
  void settle() {
    for (int i = 0; i < 100; ++i) {
      worker_->drain();
      QCoreApplication::processEvents();
      if (worker_->pending() == 0) break;
    }
    QCoreApplication::processEvents();
  }

  template <typename T>
  T* find(const char* name) {
    T* w = window_->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no widget named %s", name);
    return w;
  }

  void click(const char* name) {
    auto* b = find<QPushButton>(name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
    settle();
  }

  void show(int page) {
    window_->showPage(page);
    settle();
  }

  // The last frame the mouse was sent with this 0xA1 command code.
  std::vector<uint8_t> lastCommand(uint8_t code) {
    std::vector<uint8_t> last;
    for (const auto& f : mouse().Sets()) {
      if (f.size() >= 2 && f[0] == 0xA1 && f[1] == code) last = f;
    }
    return last;
  }

  bool pagesEnabled() {
    for (int i = 0; i <= MainWindow::kFirmwarePage; ++i) {
      if (!window_->page(i)->deviceAvailable()) return false;
    }
    return true;
  }

  bool pagesDisabled() {
    for (int i = 0; i <= MainWindow::kFirmwarePage; ++i) {
      if (window_->page(i)->deviceAvailable()) return false;
    }
    return true;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // No desktop notification service: notices go to standard output.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvin-test-bus");
    sim_ = std::make_unique<Simulation>(0.0);
  }

  void init() {
    sim_->setPace(0);
    if (mouse().mode() != SimMouse::Mode::kApplication) mouse().Plug(SimMouse::Mode::kApplication);
    mouse().settings().Reset();
    mouse().profiles().Reset();
    mouse().boot_loader().Reset();
    mouse().ClearLog();
    answer_ = true;
    messages_.clear();
    questions_.clear();
    confirms_.clear();
    actions_.clear();
    warnings_.clear();
    applyOffered_.clear();
    unsavedAnswer_ = Dialogs::Unsaved::kDiscard;
    worker_ = std::make_unique<DeviceWorker>();
    SimMouse* m = &mouse();
    window_ = std::make_unique<MainWindow>(*worker_, testDialogs(), [m](bool in) {
      in ? m->Plug(SimMouse::Mode::kApplication) : m->Unplug();
    });
    window_->resize(1024, 700);
    window_->show();
    window_->start();
    QTRY_VERIFY(window_->connected());
    settle();
  }

  void cleanup() {
    window_.reset();
    worker_.reset();
  }

  // The Simulation menu offers the faults it is given after the two plug
  // entries; each runs on the worker and the pages meet it.
  void simulationMenuCallsUpTheFaults() {
    window_.reset();
    SimMouse* m = &mouse();
    window_ = std::make_unique<MainWindow>(
        *worker_, testDialogs(),
        [m](bool in) { in ? m->Plug(SimMouse::Mode::kApplication) : m->Unplug(); },
        std::vector<MainWindow::SimulationAction>{
            {QStringLiteral("Refuse the next command"), [m] { m->RefuseNextCommands(1); }}});
    window_->show();
    window_->start();
    QTRY_VERIFY(window_->connected());
    settle();
    QMenu* sim = nullptr;
    for (QAction* a : window_->menuBar()->actions()) {
      if (a->text() == QStringLiteral("&Simulation")) sim = a->menu();
    }
    QVERIFY(sim != nullptr);
    QStringList labels;
    for (QAction* a : sim->actions()) {
      if (!a->isSeparator()) labels << a->text();
    }
    QCOMPARE(labels,
             (QStringList{QStringLiteral("&Unplug the mouse"), QStringLiteral("&Plug the mouse in"),
                          QStringLiteral("Refuse the next command")}));
    sim->actions().last()->trigger();
    QTRY_COMPARE(mouse().faults().refuse, 1);
  }

  void removalAndArrivalSwitchTheControls() {
    QVERIFY(pagesEnabled());
    show(MainWindow::kPerformancePage);
    QVERIFY(find<QSpinBox>("dpiX1")->isVisible());
    window_->setSimulatedPlug(false);
    QTRY_VERIFY(pagesDisabled());
    QCOMPARE(find<QLabel>("connection")->text(), QStringLiteral("Not connected"));
    // What the mouse held is not shown once it has left: the pages that
    // read it show their empty state, the versions "–".
    QVERIFY(!find<QSpinBox>("dpiX1")->isVisible());
    QVERIFY(window_->page(MainWindow::kPerformancePage)
                ->findChild<QLabel*>("emptyState")
                ->text()
                .contains("once the mouse is connected"));
    QVERIFY(
        window_->page(MainWindow::kPerformancePage)->findChild<QLabel*>("emptyState")->isVisible());
    QCOMPARE(find<QLabel>("firmwareVersion")->text(), QStringLiteral("–"));
    QCOMPARE(find<QLabel>("bootLoaderVersion")->text(), QStringLiteral("–"));
    QVERIFY(!find<QLabel>("mouseState")->text().contains("active"));
    show(MainWindow::kDevicePage);
    QVERIFY(!find<QComboBox>("editedProfile")->isEnabled());
    // The Device page says why there is no mouse, and what to do.
    QTRY_VERIFY(find<QWidget>("noMouse")->isVisible());
    // The window runs on the simulated mouse: the fix is its menu.
    QVERIFY2(find<QLabel>("searchReason")->text().contains("Simulation"),
             qPrintable(find<QLabel>("searchReason")->text()));
    QCOMPARE(SearchReasonText(ORVIN_SEARCH_NO_PERMISSION).contains("udev"), true);

    window_->setSimulatedPlug(true);
    QTRY_VERIFY(pagesEnabled());
    settle();
    QCOMPARE(find<QLabel>("connection")->text(), QStringLiteral("Connected"));
    QCOMPARE(find<QLabel>("firmwareVersion")->text(), QStringLiteral("105"));

    // The capture started again with the arrival: the mouse's own events
    // (9-byte input reports: ID, code, value) reach the Device page.
    std::vector<uint8_t> report(9, 0);
    report[0] = 3;
    report[1] = 5;
    report[2] = 9;
    mouse().PushInputReport(report);
    QTRY_COMPARE(find<QLabel>("lastEvent")->text(),
                 QStringLiteral("event 5 (the mouse's own), value 9"));
  }

  void profilesPageRunsTheSlotCommands() {
    show(MainWindow::kProfilesPage);
    auto* list = find<QListWidget>("profileList");
    list->setCurrentRow(1);
    click("activateProfile");
    QCOMPARE(mouse().settings().active_profile(), 2);
    QVERIFY(list->item(1)->text().contains("active"));
    click("addProfile");
    click("deleteProfile");
    QCOMPARE(mouse().settings().added(), std::vector<uint8_t>{2});
    QCOMPARE(mouse().settings().deleted(), std::vector<uint8_t>{2});

    // Copy profile 2 over profile 3.
    auto p2 = mouse().settings().profile(2);
    p2.rate_code = 8;
    mouse().settings().set_profile(2, p2);
    // The profile itself is not offered as the copy's target.
    auto* target = find<QComboBox>("copyTarget");
    QCOMPARE(target->count(), 2);
    QCOMPARE(target->findData(2), -1);
    target->setCurrentIndex(target->findData(3));
    click("copyProfile");
    QCOMPARE(mouse().settings().profile(3).rate_code, 8);

    // The factory reset asks first; no leaves the mouse alone.
    answer_ = false;
    click("factoryReset");
    QCOMPARE(mouse().settings().factory_resets(), 0);
    answer_ = true;
    click("factoryReset");
    QCOMPARE(mouse().settings().factory_resets(), 1);
  }

  void profileFilesRoundTrip() {
    // Profile 1 gets a key on button 4, exported, imported into profile 3.
    ButtonSetting key{};
    key.buttonNumber = 4;
    key.actionType = 16;
    key.actionValue = 0x74;  // F5
    QCOMPARE(Set_button_settings(1, &key), RESULT_OK);
    show(MainWindow::kProfilesPage);
    file_ = dir_.filePath("profile1.json");
    click("exportProfile");
    QVERIFY(QFile::exists(file_));
    QVERIFY(QFile(file_).size() > 100);

    find<QListWidget>("profileList")->setCurrentRow(2);
    click("importProfile");
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    const auto image = mouse().profiles().image(3);
    QCOMPARE(image[ButtonOffset(4)], 0x02);
    QCOMPARE(image[ButtonOffset(4) + 2], 0x3E);  // the keyboard usage of F5

    // A profile without a left click is imported only when the question,
    // which says so, is answered on its own button; one with an empty
    // macro is refused.
    auto json = orvin::forms::ReadJsonFile(file_.toStdString());
    json["buttons"][0] = {{"button", 1}, {"action", "key"}, {"key", "F5"}, {"param", 0}};
    for (auto& button : json["buttons"]) {
      if (button["action"] == "mouse" && button.value("function", "") == "left")
        button = {{"button", button["button"]}, {"action", "mouse"}, {"function", "right"}};
    }
    const QString noLeft = dir_.filePath("no-left.json");
    std::ofstream(noLeft.toStdString()) << json.dump(2);
    file_ = noLeft;
    answer_ = false;
    // Nothing is written: slot 3 holds what it held (a read the window
    // makes meanwhile, of the header say, writes nothing).
    const auto before = mouse().profiles().image(3);
    const auto unchanged = [&] { return mouse().profiles().image(3) == before; };
    click("importProfile");
    QVERIFY2(confirms_.last().contains("left click"), qPrintable(confirms_.last()));
    QCOMPARE(actions_.last(), QStringLiteral("&Import without a left click"));
    QVERIFY(unchanged());
    answer_ = true;
    json["buttons"][0] = {{"button", 1},
                          {"action", "macro"},
                          {"mode", 1},
                          {"param", 0},
                          {"events", orvin::forms::Json::array()}};
    std::ofstream(noLeft.toStdString()) << json.dump(2);
    click("importProfile");
    QCOMPARE(warnings_.size(), 1);
    QVERIFY(unchanged());
    messages_.clear();

    // A broken file is refused before anything is sent.
    QFile broken(dir_.filePath("broken.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\"reportRate\": 333}");
    broken.close();
    file_ = broken.fileName();
    click("importProfile");
    QCOMPARE(messages_.size(), 1);
    QVERIFY(unchanged());
  }

  void backupRestoresTheWholeMouse() {
    show(MainWindow::kProfilesPage);
    const auto image2 = mouse().profiles().image(2);
    file_ = dir_.filePath("backup.json");
    click("exportBackup");
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    // The dialog proposed a name, and the result was said.
    QVERIFY2(proposed_.startsWith("orvin-backup-") && proposed_.endsWith(".json"),
             qPrintable(proposed_));
    QVERIFY(window_->statusBar()->currentMessage().contains("backed up"));
    QFile saved(file_);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("\"formatVersion\": 1"));

    ButtonSetting media{};
    media.buttonNumber = 5;
    media.actionType = 21;
    media.actionByte = 6;
    QCOMPARE(Set_button_settings(2, &media), RESULT_OK);
    QVERIFY(mouse().profiles().image(2) != image2);

    // Asked first; no sends nothing.
    answer_ = false;
    mouse().ClearLog();
    click("importBackup");
    QVERIFY(mouse().Sets().empty());
    answer_ = true;
    click("importBackup");
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    QVERIFY(mouse().profiles().image(2)[ButtonOffset(5)] != 0x20);
  }

  void performancePageAppliesAndReverts() {
    show(MainWindow::kPerformancePage);
    QCOMPARE(find<QSpinBox>("dpiX1")->value(), 400);    // read back from the default profile
    find<QComboBox>("reportRate")->setCurrentIndex(2);  // 500
    find<QSpinBox>("responseTime")->setValue(4);
    find<QComboBox>("liftOffDistance")->setCurrentIndex(1);
    find<QCheckBox>("angleSnapping")->setChecked(true);
    // A stage beyond the count is not used: its row is disabled.
    find<QSpinBox>("stageCount")->setValue(5);
    QVERIFY(!find<ColorButton>("stageColor6")->isEnabled());
    find<QSpinBox>("stageCount")->setValue(6);
    find<QSpinBox>("activeStage")->setValue(3);
    find<QSpinBox>("dpiX6")->setValue(12000);
    find<QSpinBox>("dpiY6")->setValue(11000);
    color_ = QColor(0xff, 0x00, 0xff);
    click("stageColor6");
    click("applyPerformance");

    const auto profile = mouse().settings().profile(1);
    QVERIFY(profile.performance.has_value());
    const auto& perf = *profile.performance;
    QCOMPARE(perf.rate_code, 2);
    QCOMPARE(perf.response_time, 4);
    QCOMPARE(perf.lod, 1);
    QCOMPARE(perf.stage_count, 6);
    QCOMPARE(perf.active_stage, 3);
    QCOMPARE(perf.stages[5].dpi_x, 12000);
    QCOMPARE(perf.stages[5].dpi_y, 11000);
    QCOMPARE(perf.stages[5].red, 0xff);
    QCOMPARE(perf.stages[5].green, 0x00);
    QCOMPARE(perf.stages[5].blue, 0xff);
    QCOMPARE(perf.stages[0].dpi_x, 400);
    QCOMPARE(profile.angle_snapping, 1);
    QVERIFY(mouse().settings().profile(2).performance == std::nullopt);

    // Revert shows what the mouse reports for the profile.
    find<QSpinBox>("dpiX1")->setValue(9000);
    click("revertPerformance");
    QCOMPARE(find<QSpinBox>("dpiX1")->value(), 400);

    // The profile chosen in the window's header is the one written.
    find<QComboBox>("editedProfile")->setCurrentIndex(1);
    settle();
    find<QSpinBox>("dpiX2")->setValue(1200);
    click("applyPerformance");
    QVERIFY(mouse().settings().profile(2).performance.has_value());
    QCOMPARE(mouse().settings().profile(2).performance->stages[1].dpi_x, 1200);
    QCOMPARE(mouse().settings().profile(1).performance->stages[1].dpi_x, 800);
  }

  // The pages edit one model of the profile, kept current by the window's
  // reads: another program's change heard while an edit waits is kept by
  // its Apply, which writes only what the user touched over it (a page's
  // own copy from before would write the old stage or colour back).
  void anEditKeepsAnotherProgramsChange() {
    show(MainWindow::kPerformancePage);
    find<QSpinBox>("dpiX1")->setValue(500);
    click("applyPerformance");
    find<QComboBox>("reportRate")->setCurrentIndex(2);  // 500 Hz, not applied yet

    // Another program moves stage 2 and the active stage of profile 1.
    ProfileData other{};
    QCOMPARE(orvin::host::Dll().Read_profile_data(1, &other), uint8_t{RESULT_OK});
    other.stages.stage[1].dpiX = 1600;
    other.stages.activeStage = 4;
    QCOMPARE(orvin::host::Dll().Set_performance_settings(1, RateFromCode(other.reportRate),
                                                         other.buttonResponseTime,
                                                         other.liftOffDistance, other.stages),
             uint8_t{RESULT_OK});
    uint8_t changedElsewhere = 3;
    LibraryEvents::onDeviceChange(&changedElsewhere);
    settle();
    // The page keeps the user's edit on screen.
    QCOMPARE(find<QSpinBox>("dpiX2")->value(), 800);
    QVERIFY(window_->context().profiles().unsaved(window_->page(MainWindow::kPerformancePage)));
    click("applyPerformance");

    const auto& perf = *mouse().settings().profile(1).performance;
    QCOMPARE(perf.rate_code, 2);
    QCOMPARE(perf.stages[1].dpi_x, 1600);
    QCOMPARE(perf.active_stage, 4);
    QCOMPARE(perf.stages[0].dpi_x, 500);
    QVERIFY(!window_->context().profiles().anyUnsaved());

    // The same on the lighting page: another program's colour of LED 5
    // stays under the user's new effect.
    show(MainWindow::kLightingPage);
    auto* effect = find<QComboBox>("effect");
    effect->setCurrentIndex(effect->findData(2));
    QVERIFY(orvin::host::Dll().Read_profile_data(1, &other) == RESULT_OK);
    other.lighting.colors[12] = 0x21;
    other.lighting.colors[13] = 0x43;
    other.lighting.colors[14] = 0x65;
    QCOMPARE(orvin::host::Dll().Update_lighting_settings(1, &other.lighting), uint8_t{RESULT_OK});
    LibraryEvents::onDeviceChange(&changedElsewhere);
    settle();
    click("saveLighting");
    ProfileData after{};
    QCOMPARE(orvin::host::Dll().Read_profile_data(1, &after), uint8_t{RESULT_OK});
    QCOMPARE(after.lighting.effect, int32_t{2});
    QCOMPARE(after.lighting.colors[12], uint8_t{0x21});
    QCOMPARE(after.lighting.colors[14], uint8_t{0x65});
  }

  // Stage 1's resolution of profile, written as another program would.
  static void SetStageOne(uint32_t profile, uint16_t dpi) {
    ProfileData data{};
    QCOMPARE(orvin::host::Dll().Read_profile_data(profile, &data), uint8_t{RESULT_OK});
    data.stages.stage[0].dpiX = dpi;
    QCOMPARE(orvin::host::Dll().Set_performance_settings(profile, RateFromCode(data.reportRate),
                                                         data.buttonResponseTime,
                                                         data.liftOffDistance, data.stages),
             uint8_t{RESULT_OK});
  }

  static ProfileData ReadBack(uint32_t profile) {
    ProfileData data{};
    if (orvin::host::Dll().Read_profile_data(profile, &data) != RESULT_OK)
      qFatal("profile %u not read", profile);
    return data;
  }

  // What the Profiles page writes is what the other pages edit from next:
  // the window's record of the profile written is the new one, and an edit
  // waiting on the Performance page goes over the profile as reset,
  // imported or restored, never over the record read before. (A copy's
  // source is the selected, so edited, profile: its target has no edit
  // waiting.) Profile 2 is edited, so the window's own reads of the active
  // profile (1) do not renew its record.
  void profilesPageWritesAreWhatThePagesEditFrom() {
    SetStageOne(3, 2400);
    show(MainWindow::kProfilesPage);
    auto* list = find<QListWidget>("profileList");
    list->setCurrentRow(2);
    const QString profileFile = dir_.filePath("profile3.json");
    file_ = profileFile;
    click("exportProfile");
    SetStageOne(2, 3200);
    const QString backup = dir_.filePath("model-backup.json");
    file_ = backup;
    click("exportBackup");
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));

    struct Case {
      const char* name;
      std::function<void()> write;
      uint16_t stageOne;  // stage 1 of profile 2 after the write
      bool whileEditing = true;
    };
    const Case cases[] = {
        {"copy",
         [&] {
           list->setCurrentRow(2);
           auto* target = find<QComboBox>("copyTarget");
           target->setCurrentIndex(target->findData(2));
           click("copyProfile");
         },
         2400, false},
        {"reset",
         [&] {
           list->setCurrentRow(1);
           click("resetProfile");
         },
         0},  // the default, read below
        {"import",
         [&] {
           list->setCurrentRow(1);
           file_ = profileFile;
           click("importProfile");
         },
         2400},
        {"restore",
         [&] {
           file_ = backup;
           click("importBackup");
         },
         3200},
    };
    for (const Case& c : cases) {
      show(MainWindow::kPerformancePage);
      find<QComboBox>("editedProfile")->setCurrentIndex(1);
      settle();
      SetStageOne(2, 1234);
      window_->page(MainWindow::kPerformancePage)->refresh();
      settle();
      QCOMPARE(find<QSpinBox>("dpiX1")->value(), 1234);
      // Another report rate, not applied yet.
      auto* rate = find<QComboBox>("reportRate");
      const int hz = rate->itemData(rate->currentIndex() == 2 ? 1 : 2).toInt();
      if (c.whileEditing) {
        rate->setCurrentIndex(rate->findData(hz));
        QVERIFY(window_->page(MainWindow::kPerformancePage)->unsaved());
      }
      // The Profiles page's command, run while the edit waits.
      c.write();
      QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
      const uint16_t written = ReadBack(2).stages.stage[0].dpiX;
      QVERIFY2(written != 1234, c.name);
      if (c.stageOne) QCOMPARE(written, c.stageOne);
      // The record is read again after the write, on the worker.
      const ProfileModel& model = window_->context().profiles();
      QTRY_VERIFY2(model.record(2) && model.record(2)->stages.stage[0].dpiX == written, c.name);
      if (!c.whileEditing) continue;
      QVERIFY2(window_->page(MainWindow::kPerformancePage)->unsaved(), c.name);
      click("applyPerformance");
      const ProfileData after = ReadBack(2);
      QVERIFY2(RateFromCode(after.reportRate) == hz, c.name);
      QVERIFY2(after.stages.stage[0].dpiX == written, c.name);
    }
  }

  // A page without unsaved edits shows the newest record of its profile,
  // even while hidden; a page with them keeps them.
  void thePagesShowTheNewestRecordUnlessEdited() {
    show(MainWindow::kButtonsPage);
    show(MainWindow::kLightingPage);
    show(MainWindow::kPerformancePage);
    show(MainWindow::kProfilesPage);

    // Another program changes profile 1.
    SetStageOne(1, 2000);
    ProfileData other{};
    QCOMPARE(orvin::host::Dll().Read_profile_data(1, &other), uint8_t{RESULT_OK});
    other.lighting.colors[0] = 0x12;
    QCOMPARE(orvin::host::Dll().Update_lighting_settings(1, &other.lighting), uint8_t{RESULT_OK});
    ButtonSetting key{};
    key.buttonNumber = 4;
    key.actionType = 16;
    key.actionValue = 0x74;  // F5
    QCOMPARE(Set_button_settings(1, &key), RESULT_OK);
    uint8_t changedElsewhere = 3;
    LibraryEvents::onDeviceChange(&changedElsewhere);
    settle();
    QTRY_COMPARE(find<QSpinBox>("dpiX1")->value(), 2000);
    QTRY_COMPARE(find<ColorButton>("lightingColor1")->color().red(), 0x12);
    auto* drawing = window_->findChild<MouseDrawing*>();
    QVERIFY(drawing != nullptr);
    QTRY_VERIFY2(drawing->label(4).contains(QStringLiteral("F5")), qPrintable(drawing->label(4)));

    // A write of the Profiles page (profile 1 reset) reaches them too.
    find<QListWidget>("profileList")->setCurrentRow(0);
    click("resetProfile");
    QTRY_COMPARE(find<QSpinBox>("dpiX1")->value(), int{ReadBack(1).stages.stage[0].dpiX});
    QVERIFY(find<QSpinBox>("dpiX1")->value() != 2000);

    // An unsaved edit stays, and the page is not redrawn under it.
    find<QSpinBox>("dpiX2")->setValue(700);
    SetStageOne(1, 2600);
    LibraryEvents::onDeviceChange(&changedElsewhere);
    settle();
    QCOMPARE(find<QSpinBox>("dpiX2")->value(), 700);
    QVERIFY(find<QSpinBox>("dpiX1")->value() != 2600);
    QVERIFY(window_->page(MainWindow::kPerformancePage)->unsaved());
  }

  void lightingPreviewsThenSavesOrRestores() {
    show(MainWindow::kLightingPage);
    const auto storedBefore = mouse().settings().profile(1).lighting;
    auto* effect = find<QComboBox>("effect");
    effect->setCurrentIndex(effect->findData(2));
    color_ = QColor(0x12, 0x34, 0x56);
    click("lightingColor1");
    settle();

    // Shown on the mouse, not stored.
    auto preview = mouse().settings().preview();
    QVERIFY(preview.has_value());
    QCOMPARE((*preview)[16], 2);
    QCOMPARE((*preview)[17], 0x12);
    QCOMPARE((*preview)[18], 0x34);
    QCOMPARE((*preview)[19], 0x56);
    QVERIFY(mouse().settings().profile(1).lighting == storedBefore);

    // Save stores it: host effect 2 is the mouse's effect 21.
    click("saveLighting");
    auto stored = mouse().settings().profile(1).lighting;
    QCOMPARE(stored[1], kStoreLightingCommand);
    QCOMPARE(stored[16], 21);
    QCOMPARE(stored[17], 0x12);

    // An edit left unsaved: leaving the page asks; discarding it puts the
    // stored lighting back.
    find<QSpinBox>("effectValueA")->setValue(7);
    settle();
    QCOMPARE((*mouse().settings().preview())[41], 7);
    unsavedAnswer_ = Dialogs::Unsaved::kDiscard;
    show(MainWindow::kDevicePage);
    QCOMPARE(questions_.size(), 1);
    const auto restored = lastCommand(kStoreLightingCommand);
    QVERIFY(!restored.empty());
    QCOMPARE(restored[16], 21);
    QCOMPARE(restored[17], 0x12);
    QVERIFY(restored[56] != 7);
    QVERIFY(mouse().settings().profile(1).lighting == stored);
    QVERIFY(!static_cast<LightingPage*>(window_->page(MainWindow::kLightingPage))->unsaved());
  }

  // A cancelled colour dialog leaves the page, the mouse and the message
  // as they were before it, whatever it previewed meanwhile.
  void aCancelledColourDialogRestoresThePage() {
    show(MainWindow::kLightingPage);
    auto* page = window_->page(MainWindow::kLightingPage);
    auto* state = find<QLabel>("lightingState");
    auto* swatch = find<ColorButton>("lightingColor2");
    const QString shown = state->text();
    const QColor before = swatch->color();
    const auto stored = mouse().settings().profile(1).lighting;
    cancelColour_ = true;
    color_ = QColor(0x10, 0x20, 0x30);
    click("lightingColor2");
    QCOMPARE(swatch->color(), before);
    QCOMPARE(state->text(), shown);
    QVERIFY(!page->unsaved());
    // The mouse shows the stored lighting again, and nothing new is stored.
    const auto restored = lastCommand(kStoreLightingCommand);
    QVERIFY(!restored.empty());
    QCOMPARE(restored[20], before.red());
    QVERIFY(mouse().settings().profile(1).lighting == stored);

    // With an edit made before the dialog, the edit and its message stay.
    cancelColour_ = false;
    color_ = QColor(0x40, 0x50, 0x60);
    click("lightingColor1");
    const QString editing = state->text();
    cancelColour_ = true;
    color_ = QColor(0x70, 0x80, 0x90);
    click("lightingColor2");
    QVERIFY(page->unsaved());
    QCOMPARE(state->text(), editing);
    QCOMPARE((*mouse().settings().preview())[17], 0x40);
    QCOMPARE((*mouse().settings().preview())[20], before.red());
    cancelColour_ = false;
  }

  void lightingPreviewsAreThrottled() {
    show(MainWindow::kLightingPage);
    // At a real mouse's pace a preview takes its 10 ms pause and more; a
    // drag produces changes much faster. Only the newest waiting one goes.
    sim_->setPace(1.0);
    const int before = worker_->previewsSent();
    auto* value = find<QSpinBox>("effectValueB");
    for (int v = 1; v <= 60; ++v) value->setValue(v);
    settle();
    const int sent = worker_->previewsSent() - before;
    qInfo("60 edits, %d previews sent", sent);
    QVERIFY2(sent >= 1 && sent <= 10, qPrintable(QString::number(sent)));
    QCOMPARE((*mouse().settings().preview())[43], 60);
    QCOMPARE(lastCommand(kPreviewCommand)[43], 60);
  }

  void buttonsPageAssignsKeysLaunchesAndMacros() {
    show(MainWindow::kButtonsPage);
    auto* drawing = find<MouseDrawing>("mouseDrawing");
    auto* kind = find<QComboBox>("actionKind");

    // A key, chosen by pressing it.
    QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, drawing->spotCenter(4));
    QCOMPARE(find<QComboBox>("buttonChoice")->currentIndex(), 3);
    kind->setCurrentIndex(ButtonsPage::kKey);
    auto* key = find<KeyCaptureButton>("keyCapture");
    key->click();
    QTest::keyClick(key, Qt::Key_F5);
    QCOMPARE(key->virtualKey(), 0x74);
    click("applyButton");
    auto image = mouse().profiles().image(1);
    QCOMPARE(image[ButtonOffset(4)], 0x02);
    QCOMPARE(image[ButtonOffset(4) + 2], 0x3E);

    // A media key on a side button, chosen with the arrow keys.
    drawing->setFocus();
    for (int i = 0; i < 8; ++i) QTest::keyClick(drawing, Qt::Key_Right);
    QCOMPARE(drawing->selected(), 12);
    kind->setCurrentIndex(ButtonsPage::kMedia);
    auto* media = find<QComboBox>("mediaFunction");
    media->setCurrentIndex(media->findData(7));  // volume up
    click("applyButton");
    image = mouse().profiles().image(1);
    QCOMPARE(image[ButtonOffset(12)], 0x20);
    QCOMPARE(image[ButtonOffset(12) + 1], 0xE9);

    // A program to launch: the target lands in the button's block.
    drawing->setSelected(3);
    kind->setCurrentIndex(ButtonsPage::kProgram);
    file_ = QStringLiteral("/usr/games/run");
    click("browseProgram");
    click("applyButton");
    QVERIFY(messages_.isEmpty());
    image = mouse().profiles().image(1);
    QCOMPARE(image[ButtonOffset(3)], 0x23);
    const auto block = mouse().profiles().block(1, 3);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(block.data()), 14),
             QByteArray("/usr/games/run"));
    // Read back, the page shows the stored target.
    QCOMPARE(find<QLineEdit>("programPath")->text(), file_);

    // Launches are kept for buttons 1 to 6 only.
    drawing->setSelected(7);
    auto* model = qobject_cast<QStandardItemModel*>(kind->model());
    QVERIFY(!model->item(ButtonsPage::kProgram)->isEnabled());
  }

  void macroEditorRecordsWithTimingAndRefusesTheSeventyThird() {
    show(MainWindow::kButtonsPage);
    find<MouseDrawing>("mouseDrawing")->setSelected(2);
    find<QComboBox>("actionKind")->setCurrentIndex(ButtonsPage::kMacro);
    auto* editor = find<MacroEditor>("macroEditor");
    auto* record = find<QPushButton>("recordMacro");
    // Clicks in turn left and right of the centre: two clicks on one spot
    // in quick succession would be a double click.
    bool left = false;
    auto clickAway = [&left](QWidget* w) {
      left = !left;
      QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                        w->rect().center() + QPoint(left ? -12 : 12, 0));
    };
    // Real clicks (focus moves as the button is pressed): start, stop.
    clickAway(record);
    QVERIFY(editor->recording());
    clickAway(record);
    QVERIFY(!editor->recording());
    // Esc ends a recording without being recorded.
    clickAway(record);
    QTest::keyClick(editor->pad(), Qt::Key_Escape);
    QVERIFY(!editor->recording());
    QVERIFY(editor->events().empty());

    clickAway(record);
    QVERIFY(editor->recording());
    QTest::keyPress(editor->pad(), Qt::Key_Control);
    QTest::qWait(40);
    QTest::keyPress(editor->pad(), Qt::Key_C);
    QTest::keyRelease(editor->pad(), Qt::Key_C);
    QTest::keyRelease(editor->pad(), Qt::Key_Control);
    clickAway(record);
    QVERIFY(!editor->recording());
    const auto events = editor->events();
    QCOMPARE(events.size(), size_t{4});
    QCOMPARE(events[0].eventKind, kMacroKeyDown);
    QCOMPARE(events[0].keyCode, 0xA2);  // left Ctrl
    QVERIFY2(events[0].eventValue >= 35, qPrintable(QString::number(events[0].eventValue)));
    QCOMPARE(events[1].keyCode, 0x43);
    QCOMPARE(events[3].eventKind, kMacroKeyUp);

    // A key is chosen from the list of names; there is no free text.
    auto* table = find<QTableWidget>("macroEvents");
    auto* key = qobject_cast<QComboBox*>(table->cellWidget(1, 1));
    QVERIFY(key && !key->isEditable());
    key->setCurrentIndex(key->findText(QStringLiteral("F5")));
    QCOMPARE(editor->events()[1].keyCode, 0x74);
    key->setCurrentIndex(key->findData(0x43));

    click("applyButton");
    const auto image = mouse().profiles().image(1);
    QCOMPARE(image[ButtonOffset(2)], 0x03);
    QCOMPARE(image[ButtonOffset(2) + 4], 4);  // the event count
    QVERIFY(mouse().profiles().HasBlock(1, 2));

    // 72 events fit, the 73rd is refused, by hand and while recording.
    editor->setEvents({});
    for (int i = 0; i < ORVIN_MAX_MACRO_EVENTS; ++i)
      QVERIFY(editor->append(kMacroKeyDown, 0x41, 5));
    QVERIFY(!editor->append(kMacroKeyDown, 0x41, 5));
    QVERIFY(!find<QPushButton>("addMacroEvent")->isEnabled());
    editor->startRecording();
    QTest::keyClick(editor->pad(), Qt::Key_B);
    QVERIFY(!editor->recording());
    QCOMPARE(editor->events().size(), size_t{ORVIN_MAX_MACRO_EVENTS});
    QVERIFY(find<QLabel>("macroState")->text().contains("72"));
  }

  void firmwareUpdateReachesTheEndAndHoldsTheWindow() {
    show(MainWindow::kFirmwarePage);
    QSettings().remove(QStringLiteral("firmware"));
    // Too large: refused before a byte is read.
    QFile big(dir_.filePath("big.bin"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(kMaxFirmwareBytes + 1, '\x5a'));
    big.close();
    file_ = big.fileName();
    click("chooseFirmware");
    QVERIFY(!find<QPushButton>("startUpdate")->isEnabled());

    QFile image(dir_.filePath("image.bin"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    QByteArray bytes(kMaxFirmwareBytes, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    image.write(bytes);
    image.close();
    file_ = image.fileName();
    click("chooseFirmware");

    // Asked first; no starts nothing.
    answer_ = false;
    click("startUpdate");
    QCOMPARE(confirms_.size(), 1);
    auto* page = static_cast<FirmwarePage*>(window_->page(MainWindow::kFirmwarePage));
    QVERIFY(!page->updating());
    answer_ = true;

    // Slow enough that the running update can be looked at.
    sim_->setPace(0.02);
    find<QPushButton>("startUpdate")->click();
    QVERIFY(page->updating());
    QVERIFY(!find<QListWidget>("pages")->isEnabled());
    QVERIFY(!find<QPushButton>("chooseFirmware")->isEnabled());
    for (int i = 0; i < MainWindow::kFirmwarePage; ++i)
      QVERIFY(!window_->page(i)->deviceAvailable());
    // The status bar names the stage, not "Ready".
    QTRY_VERIFY(find<QLabel>("busyLabel")->text().startsWith("Firmware update: Writing"));
    window_->showPage(MainWindow::kDevicePage);
    QCOMPARE(find<QListWidget>("pages")->currentRow(), int{MainWindow::kFirmwarePage});
    // Closing waits for the end of the update, and says so; the result
    // outlives the window as a notice (here, without tray and desktop
    // service, on standard output).
    QList<QPair<NoticeChannel, QString>> notices;
    connect(window_.get(), &MainWindow::noticeShown, this,
            [&notices](NoticeChannel c, const QString& text) {
              notices.append({c, text});
            });
    QVERIFY(!window_->close());
    QVERIFY(window_->isVisible());
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains("closes by itself"), qPrintable(messages_[0]));

    QTRY_VERIFY_WITH_TIMEOUT(!page->updating(), 20000);
    QCOMPARE(find<QProgressBar>("firmwareProgress")->value(), 100);
    QCOMPARE(find<QLabel>("currentFirmware")->text(), QStringLiteral("110"));
    QCOMPARE(mouse().boot_loader().finished_updates(), 1);
    const auto installed = mouse().boot_loader().installed_image();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(installed.data()), kMaxFirmwareBytes), bytes);
    QTRY_VERIFY(!window_->isVisible());
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0].first, NoticeChannel::kStdout);
    QVERIFY2(notices[0].second.contains("version 110"), qPrintable(notices[0].second));
    QTRY_VERIFY(pagesEnabled());
    QVERIFY(find<QListWidget>("pages")->isEnabled());
    QVERIFY(find<QPushButton>("chooseFirmware")->isEnabled());

    // The same image again, on the version it gave: the question says so.
    window_->show();
    sim_->setPace(0);
    answer_ = false;
    click("startUpdate");
    QVERIFY2(confirms_.last().contains("same firmware again"), qPrintable(confirms_.last()));
    QVERIFY(!page->updating());
  }

  void theWindowStaysResponsiveThroughASearchAndAnUpdate() {
    show(MainWindow::kFirmwarePage);
    QFile image(dir_.filePath("image100.bin"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    QByteArray bytes(kMaxFirmwareBytes, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 97) & 0xFF);
    image.write(bytes);
    image.close();
    file_ = image.fileName();
    click("chooseFirmware");
    auto* page = static_cast<FirmwarePage*>(window_->page(MainWindow::kFirmwarePage));
    BusyMeter meter;

    // The meter sees a library call made on the UI thread: a command at a
    // real mouse's pace.
    sim_->setPace(1.0);
    meter.start();
    QTimer::singleShot(0, this, [] {
      uint16_t version = 0;
      Get_fw_version(&version);
    });
    QElapsedTimer control;
    control.start();
    QVERIFY(runUntil([&control] { return control.elapsed() > 150; }, 1000));
    const qint64 blocked = meter.stop();
    QVERIFY2(blocked >= 20, qPrintable(QString::number(blocked)));

    // 48 s of searching for a mouse that is gone, at a twentieth of the
    // pace: the mouse leaves just as the update is asked for.
    sim_->setPace(0.05);
    window_->setSimulatedPlug(false);
    worker_->drain();
    QElapsedTimer clock;
    clock.start();
    meter.start();
    find<QPushButton>("startUpdate")->click();
    QVERIFY(runUntil([page] { return !page->updating(); }, 15000));
    const qint64 searchMs = clock.elapsed();
    const qint64 searchBusy = meter.stop();
    QVERIFY(find<QLabel>("firmwareStage")->text().contains("no mouse"));
    QVERIFY2(searchMs > 2000, qPrintable(QString::number(searchMs)));
    QVERIFY2(searchBusy < 50, qPrintable(QStringLiteral("UI busy %1 ms").arg(searchBusy)));

    // A 100-page update.
    window_->setSimulatedPlug(true);
    QTRY_VERIFY(window_->connected());
    settle();
    clock.restart();
    meter.start();
    find<QPushButton>("startUpdate")->click();
    QVERIFY(runUntil([page] { return !page->updating(); }, 15000));
    const qint64 updateMs = clock.elapsed();
    const qint64 updateBusy = meter.stop();
    QCOMPARE(mouse().boot_loader().finished_updates(), 1);
    QVERIFY2(updateBusy < 50, qPrintable(QStringLiteral("UI busy %1 ms").arg(updateBusy)));
    qInfo("search %lld ms, longest UI work %lld ms; update %lld ms, longest UI work %lld ms",
          searchMs, searchBusy, updateMs, updateBusy);
  }

  // Every control a keyboard can reach has a name for screen readers (its
  // own, its text, or its label's), no page has two controls on one
  // Alt+letter, and the window fits 1024 x 700.
  void everyControlIsNamedAndTheWindowFits() {
    QStringList unnamed;
    for (QWidget* w : window_->findChildren<QWidget*>()) {
      if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
        continue;
      if (w->inherits("QLineEdit") && w->parentWidget() &&
          w->parentWidget()->inherits("QAbstractSpinBox"))
        continue;
      if (w->inherits("QScrollBar") || w->inherits("QTabBar") || w->inherits("QHeaderView"))
        continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) {
        unnamed << QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName());
      }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

    // Tab goes from the page list to the profile being edited, then into
    // the page: the header's control before the page's.
    {
      auto* nav = find<QListWidget>("pages");
      QWidget* next = nav->nextInFocusChain();
      while (next != nav && (!(next->focusPolicy() & Qt::TabFocus) || nav->isAncestorOf(next)))
        next = next->nextInFocusChain();
      QCOMPARE(next, static_cast<QWidget*>(find<QComboBox>("editedProfile")));
    }

    // On each page, no two visible controls share an Alt+letter; at 1024 px
    // wide no page needs a horizontal scrollbar.
    window_->resize(1024, 700);
    for (int i = 0; i <= MainWindow::kApplicationsPage; ++i) {
      show(i);
      QCoreApplication::processEvents();
      auto* scroll = window_->page(i)->findChild<QScrollArea*>("pageScroll");
      QVERIFY2(
          !scroll->horizontalScrollBar()->isVisible(),
          qPrintable(
              window_->page(i)->title() +
              QStringLiteral(": %1 px wide").arg(scroll->widget()->minimumSizeHint().width())));
      QMap<QChar, QString> taken;
      QStringList clashes;
      // The menu titles take their letters on every page.
      QStringList texts;
      for (QAction* menu : window_->menuBar()->actions()) texts << menu->text();
      for (QWidget* w : window_->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) texts << l->text();
      }
      for (const QString& text : texts) {
        const int amp = text.indexOf('&');
        if (amp < 0 || amp + 1 >= text.size()) continue;
        const QChar key = text.at(amp + 1).toLower();
        if (taken.contains(key)) clashes << taken[key] + " / " + text;
        taken[key] = text;
      }
      QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(", ")));
    }
  }

  // 1920 x 1080 at 200 % leaves 960 x 540 logical pixels, less the panels:
  // the window fits, and every control of every page can be scrolled into
  // view inside it. 1366 x 768 at 100 % is larger. On a wide window the
  // content is centred and keeps its maximum width.
  void everyControlIsReachableOnASmallScreen() {
    const QSize needed = window_->minimumSizeHint();
    QVERIFY2(needed.width() <= 960 && needed.height() <= 500,
             qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
    window_->resize(960, 500);
    QCoreApplication::processEvents();
    QCOMPARE(window_->size(), QSize(960, 500));
    QVERIFY(window_->statusBar()->geometry().bottom() < window_->height());
    QStringList unreachable;
    for (int i = 0; i <= MainWindow::kFirmwarePage; ++i) {
      show(i);
      auto* scroll = window_->page(i)->findChild<QScrollArea*>("pageScroll");
      QVERIFY(scroll);
      for (QWidget* w : window_->page(i)->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus ||
            !scroll->widget()->isAncestorOf(w))
          continue;
        if (qobject_cast<QAbstractScrollArea*>(w->parentWidget()) ||
            w->parentWidget()->inherits("QAbstractSpinBox"))
          continue;
        // Scroll its top-left corner to the viewport's (as far as the bars
        // go). ensureWidgetVisible() centres a widget taller than the
        // viewport, which hides that corner whenever a banner or a status
        // line makes the viewport a little shorter.
        const QPoint inContent = w->mapTo(scroll->widget(), QPoint(0, 0));
        scroll->horizontalScrollBar()->setValue(inContent.x());
        scroll->verticalScrollBar()->setValue(inContent.y());
        QCoreApplication::processEvents();
        const QRect inWindow(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
        const QRect viewport(scroll->viewport()->mapTo(window_.get(), QPoint(0, 0)),
                             scroll->viewport()->size());
        // Reachable: at least its top-left corner can be brought into view.
        if (!viewport.contains(inWindow.topLeft()))
          unreachable << QStringLiteral("%1 on page %2").arg(w->objectName()).arg(i);
      }
    }
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(", ")));

    window_->resize(1920, 1000);
    show(MainWindow::kPerformancePage);
    QCoreApplication::processEvents();
    auto* heading = window_->page(MainWindow::kPerformancePage)->findChild<QLabel*>("pageHeading");
    QWidget* column = heading->parentWidget();
    QCOMPARE(column->width(), kMaxContentWidth);
    const int left = column->mapTo(window_->page(MainWindow::kPerformancePage), QPoint(0, 0)).x();
    const int right = window_->page(MainWindow::kPerformancePage)->width() - left - column->width();
    QVERIFY2(std::abs(left - right) <= 24,
             qPrintable(QStringLiteral("%1 / %2").arg(left).arg(right)));
  }

  // Leaving a page, switching the profile or closing the window with an
  // edit not applied asks; Cancel keeps the edit where it is, Apply writes
  // it, Discard drops it.
  void anUnsavedEditIsNeverLostWithoutAQuestion() {
    show(MainWindow::kPerformancePage);
    auto* page = window_->page(MainWindow::kPerformancePage);
    auto* rate = find<QComboBox>("reportRate");
    auto* apply = find<QPushButton>("applyPerformance");
    auto* nav = find<QListWidget>("pages");
    QVERIFY(!page->unsaved());
    QVERIFY(!apply->isEnabled());
    rate->setCurrentIndex(rate->findData(500));
    QVERIFY(page->unsaved());
    QVERIFY(apply->isEnabled());
    QVERIFY(nav->item(MainWindow::kPerformancePage)->text().endsWith(QStringLiteral("●")));
    QVERIFY(window_->isWindowModified());

    struct Leave {
      const char* how;
      std::function<void()> act;
    };
    const Leave leaves[] = {
        {"page", [this] { find<QListWidget>("pages")->setCurrentRow(MainWindow::kDevicePage); }},
        {"profile", [this] { find<QComboBox>("editedProfile")->setCurrentIndex(1); }},
        {"close", [this] { window_->close(); }},
    };
    unsavedAnswer_ = Dialogs::Unsaved::kCancel;
    for (const Leave& leave : leaves) {
      questions_.clear();
      leave.act();
      settle();
      QVERIFY2(questions_.size() == 1, leave.how);
      QVERIFY2(window_->isVisible(), leave.how);
      QCOMPARE(nav->currentRow(), int{MainWindow::kPerformancePage});
      QCOMPARE(find<QComboBox>("editedProfile")->currentIndex(), 0);
      QCOMPARE(window_->context().profile(), 1);
      QCOMPARE(rate->currentData().toInt(), 500);
      QVERIFY2(page->unsaved(), leave.how);
    }
    QVERIFY(mouse().settings().profile(1).performance == std::nullopt);

    // Apply on the way to another profile writes the edit to its own profile.
    unsavedAnswer_ = Dialogs::Unsaved::kApply;
    find<QComboBox>("editedProfile")->setCurrentIndex(1);
    settle();
    QCOMPARE(window_->context().profile(), 2);
    QVERIFY(mouse().settings().profile(1).performance.has_value());
    QCOMPARE(mouse().settings().profile(1).performance->rate_code, 2);
    QVERIFY(mouse().settings().profile(2).performance == std::nullopt);
    QVERIFY(!page->unsaved());

    // Discard on leaving drops it; nothing is written.
    rate->setCurrentIndex(rate->findData(250));
    unsavedAnswer_ = Dialogs::Unsaved::kDiscard;
    mouse().ClearLog();
    show(MainWindow::kDevicePage);
    QCOMPARE(nav->currentRow(), int{MainWindow::kDevicePage});
    QVERIFY(mouse().settings().profile(2).performance == std::nullopt);
    QVERIFY(!window_->isWindowModified());

    // The mouse leaving and coming back, or a write that fails while it is
    // away, leaves the edit on the page.
    show(MainWindow::kPerformancePage);
    rate->setCurrentIndex(rate->findData(125));
    window_->setSimulatedPlug(false);
    QTRY_VERIFY(pagesDisabled());
    messages_.clear();
    page->applyEdits();
    settle();
    QCOMPARE(messages_.size(), 1);
    window_->setSimulatedPlug(true);
    QTRY_VERIFY(pagesEnabled());
    settle();
    QCOMPARE(rate->currentData().toInt(), 125);
    QVERIFY(page->unsaved());
    // Revert drops it and shows the mouse's values again.
    click("revertPerformance");
    QCOMPARE(rate->currentData().toInt(), 1000);
    QVERIFY(!page->unsaved());

    // Buttons: choosing another button with a new action not applied asks too.
    show(MainWindow::kButtonsPage);
    auto* drawing = find<MouseDrawing>("mouseDrawing");
    drawing->setSelected(4);
    find<QComboBox>("actionKind")->setCurrentIndex(ButtonsPage::kMedia);
    questions_.clear();
    unsavedAnswer_ = Dialogs::Unsaved::kCancel;
    drawing->setSelected(5);
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(drawing->selected(), 4);
    QCOMPARE(find<QComboBox>("buttonChoice")->currentIndex(), 3);
    QCOMPARE(find<QComboBox>("actionKind")->currentIndex(), int{ButtonsPage::kMedia});
  }

  // No empty macro is stored, and the last left click of a profile goes
  // only when the user says so to a question that names the consequence.
  void thePrimaryButtonIsNeverLostByAccident() {
    // Button 1 the only left click of profile 1: the others a key.
    show(MainWindow::kButtonsPage);
    auto* drawing = find<MouseDrawing>("mouseDrawing");
    auto* kind = find<QComboBox>("actionKind");
    drawing->setSelected(2);
    kind->setCurrentIndex(ButtonsPage::kKey);
    auto* key = find<KeyCaptureButton>("keyCapture");
    key->click();
    QTest::keyClick(key, Qt::Key_F5);
    click("applyButton");
    auto& image1 = mouse().profiles().MutableImage(1);
    for (int b = 3; b <= 18; ++b)
      std::copy_n(image1.begin() + ButtonOffset(2), 7, image1.begin() + ButtonOffset(b));
    show(MainWindow::kDevicePage);
    show(MainWindow::kButtonsPage);
    const auto before = mouse().profiles().image(1);

    drawing->setSelected(1);
    kind->setCurrentIndex(ButtonsPage::kMacro);
    QVERIFY(find<QPushButton>("applyButton")->isEnabled());
    click("applyButton");
    QCOMPARE(warnings_.size(), 1);
    QVERIFY2(warnings_.last().contains("at least one event"), qPrintable(warnings_.last()));
    QVERIFY(mouse().profiles().image(1) == before);
    QVERIFY(window_->page(MainWindow::kButtonsPage)->unsaved());  // the edit stays

    // A key on button 1, the only left click: asked, and refused.
    kind->setCurrentIndex(ButtonsPage::kKey);
    key->click();
    QTest::keyClick(key, Qt::Key_F5);
    answer_ = false;
    click("applyButton");
    QCOMPARE(confirms_.size(), 1);
    QVERIFY2(confirms_.last().contains("left click"), qPrintable(confirms_.last()));
    QVERIFY2(actions_.last().contains("left click"), qPrintable(actions_.last()));
    QVERIFY(mouse().profiles().image(1) == before);
    // Said yes to, it goes.
    answer_ = true;
    click("applyButton");
    QCOMPARE(mouse().profiles().image(1)[ButtonOffset(1)], 0x02);

    // With the left click back on button 3, changing button 2 (which does
    // not click left) asks nothing.
    drawing->setSelected(3);
    kind->setCurrentIndex(ButtonsPage::kMouse);
    find<QComboBox>("mouseFunction")->setCurrentIndex(0);  // left click
    click("applyButton");
    confirms_.clear();
    drawing->setSelected(2);
    kind->setCurrentIndex(ButtonsPage::kMedia);
    click("applyButton");
    QVERIFY(confirms_.isEmpty());
  }

  // Five fast clicks make one write: a command's controls are disabled
  // while it runs, and a repeat is ignored.
  void oneClickOneWrite() {
    auto count = [this](uint8_t code, uint8_t sub) {
      int n = 0;
      for (const auto& f : mouse().Sets()) n += f.size() > 2 && f[1] == code && f[2] == sub;
      return n;
    };
    show(MainWindow::kProfilesPage);
    find<QListWidget>("profileList")->setCurrentRow(1);
    settle();
    mouse().ClearLog();
    auto* activate = find<QPushButton>("activateProfile");
    for (int i = 0; i < 5; ++i) activate->click();
    QVERIFY(!activate->isEnabled());
    settle();
    QVERIFY(activate->isEnabled());
    QCOMPARE(count(0x0B, 0x04), 1);

    show(MainWindow::kPerformancePage);
    auto* page = window_->page(MainWindow::kPerformancePage);
    find<QSpinBox>("dpiX1")->setValue(1600);
    mouse().ClearLog();
    for (int i = 0; i < 5; ++i) {
      find<QPushButton>("applyPerformance")->click();
      page->applyEdits();
    }
    settle();
    QCOMPARE(count(0x0D, 0x1F), 1);
    QVERIFY(!page->unsaved());
  }

  // Closing, quitting and switching profile ask for every page with edits;
  // Apply is offered only with the mouse there; a failed Apply keeps the
  // page and the edit.
  void everyEditIsAskedForAndAFailedApplyStays() {
    // Edits on two pages, neither of them shown.
    show(MainWindow::kPerformancePage);
    show(MainWindow::kLightingPage);
    show(MainWindow::kDevicePage);
    find<QSpinBox>("dpiX1")->setValue(1600);
    find<QSpinBox>("effectValueC")->setValue(9);
    QVERIFY(window_->page(MainWindow::kPerformancePage)->unsaved());
    QVERIFY(window_->page(MainWindow::kLightingPage)->unsaved());
    unsavedAnswer_ = Dialogs::Unsaved::kCancel;
    const std::function<void()> leaves[] = {
        [this] { window_->close(); },
        [this] { find<QComboBox>("editedProfile")->setCurrentIndex(1); },
    };
    for (const auto& leave : leaves) {
      questions_.clear();
      leave();
      settle();
      QCOMPARE(questions_.size(), 1);
      QVERIFY2(questions_.last().contains("Performance") && questions_.last().contains("Lighting"),
               qPrintable(questions_.last()));
      QVERIFY(window_->isVisible());
      QCOMPARE(window_->context().profile(), 1);
    }
    QVERIFY(applyOffered_.last());

    // The mouse away: Apply is not offered.
    window_->setSimulatedPlug(false);
    QTRY_VERIFY(pagesDisabled());
    questions_.clear();
    window_->close();
    QCOMPARE(questions_.size(), 1);
    QVERIFY(!applyOffered_.last());
    QVERIFY2(questions_.last().contains("not connected"), qPrintable(questions_.last()));
    QVERIFY(window_->isVisible());
    window_->setSimulatedPlug(true);
    QTRY_VERIFY(pagesEnabled());
    settle();

    // Apply that the mouse refuses: the window stays, on the page that
    // failed, with its edit.
    mouse().RefuseNextCommands(5);
    unsavedAnswer_ = Dialogs::Unsaved::kApply;
    warnings_.clear();
    window_->close();
    settle();
    QVERIFY(window_->isVisible());
    QCOMPARE(warnings_.size(), 1);
    QCOMPARE(find<QListWidget>("pages")->currentRow(), int{MainWindow::kPerformancePage});
    QVERIFY(window_->page(MainWindow::kPerformancePage)->unsaved());
    QCOMPARE(find<QSpinBox>("dpiX1")->value(), 1600);
    mouse().RefuseNextCommands(0);
    // Apply that succeeds writes both pages, then the window closes.
    QVERIFY(window_->close());
    QCOMPARE(mouse().profiles().image(1)[kLightingValueC], 9);
    QVERIFY(!window_->page(MainWindow::kLightingPage)->unsaved());
  }

  // The questions name their action; a failure carries the warning; a
  // result is said.
  void dialogsNameTheActionAndResultsAreSaid() {
    show(MainWindow::kProfilesPage);
    find<QListWidget>("profileList")->setCurrentRow(2);
    settle();
    answer_ = false;
    click("deleteProfile");
    QCOMPARE(actions_.last(), QStringLiteral("&Delete profile 3"));
    answer_ = true;
    click("deleteProfile");
    QVERIFY2(window_->statusBar()->currentMessage().contains("Profile 3 was deleted"),
             qPrintable(window_->statusBar()->currentMessage()));
    QVERIFY(find<QLabel>("profilesResult")->text().contains("Profile 3 was deleted"));
    click("resetProfile");
    QCOMPARE(actions_.last(), QStringLiteral("&Reset profile 3"));
    click("copyProfile");
    QVERIFY2(actions_.last().startsWith("&Copy over profile"), qPrintable(actions_.last()));
    mouse().RefuseNextCommands(1);
    click("activateProfile");
    QCOMPARE(warnings_.size(), 1);
    mouse().RefuseNextCommands(0);
  }

  // The live state is one model: making profile 2 active shows in the
  // header and puts the live mark on profile 2's bars at once; another
  // program's change is read when the library reports it.
  void oneLiveStateEverywhere() {
    show(MainWindow::kProfilesPage);
    find<QListWidget>("profileList")->setCurrentRow(1);
    settle();
    click("activateProfile");
    auto* state = find<QLabel>("mouseState");
    auto* bars = find<StageBars>("stageBars");
    QVERIFY2(state->text().contains("profile 2 active"), qPrintable(state->text()));
    QCOMPARE(bars->live(), 2);  // the default profile runs stage 2
    QCOMPARE(find<QListWidget>("profileList")->item(1)->text(),
             QStringLiteral("Profile 2 (active)"));
    // Another profile edited: no mark on its bars.
    find<QListWidget>("profileList")->setCurrentRow(0);
    settle();
    QCOMPARE(bars->live(), 0);

    // Another program makes profile 3 active; the library says so with its
    // device-change code 3.
    mouse().settings().set_active_profile(3);
    uint8_t changedElsewhere = 3;
    LibraryEvents::onDeviceChange(&changedElsewhere);
    QTRY_VERIFY(state->text().contains("profile 3 active"));
    settle();
    QVERIFY2(state->text().contains("profile 3 active"), qPrintable(state->text()));
    QCOMPARE(find<QListWidget>("profileList")->item(2)->text(),
             QStringLiteral("Profile 3 (active)"));

    // The mouse gone: nothing known is shown as known.
    window_->setSimulatedPlug(false);
    QTRY_VERIFY(pagesDisabled());
    QVERIFY2(!state->text().contains("active"), qPrintable(state->text()));
    QCOMPARE(find<QListWidget>("profileList")->item(2)->text(), QStringLiteral("Profile 3"));
  }

  // What is plainly not a firmware image is named as such, and written
  // only on its own confirmation; the time is the image's.
  void plainlyNotFirmwareIsRefusedUnlessConfirmed() {
    QByteArray binary(4000, '\0');
    for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 37 + i / 7) & 0xFF);
    QByteArray emptyPages(3072, '\0');
    emptyPages.replace(1024, 1024, QByteArray(1024, '\xFF'));
    const struct {
      const char* name;
      QByteArray bytes;
      const char* reason;  // empty: may be an image
    } cases[] = {
        {"binary", binary, ""},
        {"json", "{\"format\": 1, \"profile\": {}}\n", "JSON"},
        {"text", "firmware v2\nnot really\n", "text"},
        {"utf8 text",
         "Gr\xc3\xbc\xc3\x9f"
         "e\n",
         "text"},
        {"every byte the same", QByteArray(2048, '\x5A'), "0x5a"},
        {"empty pages", emptyPages, "empty pages"},
    };
    for (const auto& c : cases) {
      const QString reason = NotFirmwareReason(c.bytes);
      if (*c.reason == 0) {
        QVERIFY2(reason.isEmpty(), c.name);
      } else {
        QVERIFY2(reason.contains(QLatin1String(c.reason)), qPrintable(c.name + (": " + reason)));
      }
    }
    QCOMPARE(FirmwareSeconds(100 * 1024), 13);
    QCOMPARE(FirmwareSeconds(1024), 5);

    show(MainWindow::kFirmwarePage);
    file_ = dir_.filePath("profile.json");
    QFile json(file_);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write("{\"format\": 1}\n");
    json.close();
    click("chooseFirmware");
    QVERIFY2(find<QLabel>("firmwareSize")->text().contains("plainly not a firmware image"),
             qPrintable(find<QLabel>("firmwareSize")->text()));
    answer_ = false;
    mouse().ClearLog();
    click("startUpdate");
    QCOMPARE(actions_.last(), QStringLiteral("&Write it anyway"));
    QCOMPARE(confirms_.size(), 1);  // the update's own question never came
    QVERIFY(!static_cast<FirmwarePage*>(window_->page(MainWindow::kFirmwarePage))->updating());
    QVERIFY(mouse().Sets().empty());
  }

  // The result of an update that outlives the window: without a tray and
  // without a desktop notification service, on standard output.
  void aNoticeFindsAWayOut() {
    QCOMPARE(ShowNotice(nullptr, QStringLiteral("Firmware update"), QStringLiteral("done")),
             NoticeChannel::kStdout);
  }

  // The fidelity rows of the application: the shared full profile loaded,
  // one control changed through its page and applied, the profile read
  // back through the library: only the fields of that control differ. The
  // controls and the fields each may change are data (controls.json); the
  // way to change each is here.
  void fidelityOnlyTheTouchedControlChanges() {
    const std::string dir = ORVIN_FIDELITY_DIR;
    std::ifstream list(dir + "/controls.json");
    QVERIFY(list);
    const auto rows = orvin::forms::Json::parse(list)["app"];
    QVERIFY(!rows.empty());
    const std::map<std::string, std::function<void()>> change = {
        {"reportRate", [this] { SetData(find<QComboBox>("reportRate"), 250); }},
        {"responseTime", [this] { find<QSpinBox>("responseTime")->setValue(8); }},
        {"liftOffDistance", [this] { SetData(find<QComboBox>("liftOffDistance"), 0); }},
        {"angleSnapping",
         [this] { find<QCheckBox>("angleSnapping")->setCheckState(Qt::Unchecked); }},
        {"stageCount", [this] { find<QSpinBox>("stageCount")->setValue(4); }},
        {"activeStage", [this] { find<QSpinBox>("activeStage")->setValue(1); }},
        {"dpiX2", [this] { find<QSpinBox>("dpiX2")->setValue(1000); }},
        {"dpiY3", [this] { find<QSpinBox>("dpiY3")->setValue(1750); }},
        {"stageColor1",
         [this] {
           color_ = QColor(0x21, 0x43, 0x65);
           click("stageColor1");
         }},
        {"effect", [this] { SetData(find<QComboBox>("effect"), 2); }},
        {"effectOption", [this] { find<QSpinBox>("effectOption")->setValue(1); }},
        {"effectValueA", [this] { find<QSpinBox>("effectValueA")->setValue(121); }},
        {"effectValueB", [this] { find<QSpinBox>("effectValueB")->setValue(34); }},
        {"effectValueC", [this] { find<QSpinBox>("effectValueC")->setValue(8); }},
        {"lightingColor5",
         [this] {
           color_ = QColor(0x10, 0x20, 0x30);
           click("lightingColor5");
         }},
        {"button4",
         [this] {
           find<MouseDrawing>("mouseDrawing")->setSelected(4);
           SetData(find<QComboBox>("mediaFunction"), 6);  // mute
         }},
        {"button5",
         [this] {
           find<MouseDrawing>("mouseDrawing")->setSelected(5);
           auto* key = find<KeyCaptureButton>("keyCapture");
           key->click();
           QTest::keyClick(key, Qt::Key_F7);
         }},
        {"button10",
         [this] {
           find<MouseDrawing>("mouseDrawing")->setSelected(10);
           auto* key = find<KeyCaptureButton>("keyCapture");
           key->click();
           QTest::keyClick(key, Qt::Key_F6);
         }},
        {"button3",
         [this] {
           find<MouseDrawing>("mouseDrawing")->setSelected(3);
           find<QLineEdit>("programPath")->setText(QStringLiteral("C:\\Games\\other.exe"));
         }},
    };
    const std::map<std::string, std::pair<int, const char*>> pages = {
        {"performance", {MainWindow::kPerformancePage, "applyPerformance"}},
        {"lighting", {MainWindow::kLightingPage, "saveLighting"}},
        {"buttons", {MainWindow::kButtonsPage, "applyButton"}},
    };
    const auto fixture =
        orvin::forms::ProfileFromJson(orvin::forms::ReadJsonFile(dir + "/full_profile.json"));
    for (const auto& row : rows) {
      const std::string control = row.at("control");
      QVERIFY2(change.count(control), control.c_str());
      const auto page = pages.at(row.at("page").get<std::string>());
      show(MainWindow::kDevicePage);
      QCOMPARE(orvin::forms::ImportProfile(1, fixture), uint8_t{RESULT_OK});
      QCOMPARE(orvin::host::Dll().Set_angle_snapping(1, 1), uint8_t{RESULT_OK});
      const auto before = ProfileFields();
      show(page.first);
      change.at(control)();
      QVERIFY2(window_->page(page.first)->unsaved(), control.c_str());
      click(page.second);
      QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join("; ")));
      QVERIFY2(!window_->page(page.first)->unsaved(), control.c_str());
      const auto after = ProfileFields();
      std::vector<std::string> allowed = row.at("changes");
      QStringList differ, unexpected;
      for (const auto& field : before) {
        const std::string& path = field.first;
        if (after.count(path) && after.at(path) == field.second) continue;
        differ << QString::fromStdString(path);
        const bool ok = std::any_of(allowed.begin(), allowed.end(), [&path](const std::string& a) {
          return path == a || path.rfind(a + ".", 0) == 0 || path.rfind(a + "[", 0) == 0;
        });
        if (!ok) unexpected << QString::fromStdString(path);
      }
      for (const auto& [path, value] : after) {
        if (!before.count(path)) differ << QString::fromStdString(path);
      }
      QVERIFY2(unexpected.isEmpty(),
               qPrintable(QString::fromStdString(control) + ": " + unexpected.join(", ")));
      if (control == "angleSnapping") {
        // Not part of the profile's form: the mouse's own setting is off now.
        QVERIFY(differ.isEmpty());
        QCOMPARE(int{mouse().settings().profile(1).angle_snapping}, 0);
      } else {
        QVERIFY2(!differ.isEmpty(), control.c_str());  // the control did change something
        QCOMPARE(int{mouse().settings().profile(1).angle_snapping}, 1);
      }
    }
  }

  // The swatches are painted: under Fusion with a light and with a dark
  // palette, enabled and disabled, the swatch shows its colour.
  void swatchesShowTheirColourUnderAnyStyle() {
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QVERIFY(fusion);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x36));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x1c));
    dark.setColor(QPalette::Text, Qt::white);
    const QPalette palettes[] = {fusion->standardPalette(), dark};
    Dialogs dialogs = testDialogs();
    for (const QPalette& palette : palettes) {
      for (bool enabled : {true, false}) {
        ColorButton swatch(dialogs);
        swatch.setStyle(fusion);
        swatch.setPalette(palette);
        swatch.resize(80, 32);
        swatch.setEnabled(enabled);
        swatch.setColor(QColor(0x20, 0xc0, 0x40));
        const QImage image = swatch.grab().toImage();
        // Some pixel in the middle row carries the colour (a disabled one
        // is hatched over it).
        int found = 0;
        for (int x = 10; x < 70; ++x) found += image.pixelColor(x, 16) == QColor(0x20, 0xc0, 0x40);
        QVERIFY2(found >= 10,
                 qPrintable(QStringLiteral("%1 pixels, enabled %2").arg(found).arg(enabled)));
      }
    }
    delete fusion;
  }

  // The mouse's events have the active profile and stage read again; the
  // header follows them.
  void theHeaderFollowsTheMousesProfile() {
    auto* state = find<QLabel>("mouseState");
    QTRY_VERIFY2(state->text().contains("profile 1 active"), qPrintable(state->text()));
    mouse().settings().set_active_profile(2);
    std::vector<uint8_t> report(9, 0);
    report[0] = 3;
    report[1] = 2;
    report[2] = 1;
    mouse().PushInputReport(report);
    QTRY_VERIFY2(state->text().contains("profile 2 active"), qPrintable(state->text()));
    QVERIFY(state->text().contains("DPI"));
  }

  // Size, position and page are kept between sessions; so is the folder
  // of the file dialogs.
  void theSessionIsRemembered() {
    // The first start has its hint on the Device page until it is
    // dismissed, for good.
    QSettings().remove(QStringLiteral("firstRunDone"));
    window_ = std::make_unique<MainWindow>(*worker_, testDialogs());
    window_->show();
    QVERIFY(find<QWidget>("firstRunHint")->isVisible());
    click("dismissFirstRun");
    QVERIFY(!find<QWidget>("firstRunHint")->isVisible());
    window_ = std::make_unique<MainWindow>(*worker_, testDialogs());
    window_->show();
    QVERIFY(!find<QWidget>("firstRunHint")->isVisible());
    QSettings().remove(QStringLiteral("firstRunDone"));

    show(MainWindow::kLightingPage);
    window_->resize(700, 500);
    QVERIFY(window_->close());
    window_ = std::make_unique<MainWindow>(*worker_, testDialogs());
    window_->restoreSession();
    QCOMPARE(find<QListWidget>("pages")->currentRow(), int{MainWindow::kLightingPage});
    QCOMPARE(window_->size(), QSize(700, 500));
    QVERIFY(!window_->trayEnabled());  // off unless asked for

    // A window saved larger than the screen (a run at another scale)
    // starts inside the screen's free area.
    const QRect room = window_->screen()->availableGeometry();
    window_->resize(room.width() * 2, room.height() * 2);
    window_->move(room.right() - 10, room.bottom() - 10);
    QVERIFY(window_->close());
    window_ = std::make_unique<MainWindow>(*worker_, testDialogs());
    window_->restoreSession();
    QVERIFY2(room.contains(window_->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window_->frameGeometry().x())
                            .arg(window_->frameGeometry().y())
                            .arg(window_->frameGeometry().width())
                            .arg(window_->frameGeometry().height())));

    RememberFolder(dir_.filePath("some.json"));
    QCOMPARE(LastFolder(), dir_.path());
    RememberFolder(QString());
    QCOMPARE(LastFolder(), dir_.path());
  }

  // The tray option only where a tray exists (the offscreen platform has
  // none); the start at login is an autostart entry the app writes and
  // removes.
  void trayOnlyWhereOneExistsAndStartAtLogin() {
    auto* tray = find<QAction>("trayAction");
    QCOMPARE(tray->isVisible(), QSystemTrayIcon::isSystemTrayAvailable());
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
      window_->setTrayEnabled(true);
      QVERIFY(!window_->trayEnabled());
    }
    auto* login = find<QAction>("autostartAction");
    QVERIFY(!login->isChecked());
    QVERIFY(!QFile::exists(AutostartPath()));
    login->setChecked(true);
    QFile entry(AutostartPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    QVERIFY2(
        text.startsWith("[Desktop Entry]\n") && text.contains("\nExec=orvin-config --minimized\n"),
        text.constData());
    login->setChecked(false);
    QVERIFY(!QFile::exists(AutostartPath()));
    QVERIFY(warnings_.isEmpty());
  }

  // At a real mouse's pace the first page shows what it reads within 200 ms.
  void theFirstPageIsFilledQuickly() {
    // The Device page first (a first start), then the Performance page (the
    // page of the last session), which reads the edited profile: each
    // paints at once with what is known and is filled within 200 ms; the
    // active profile in the header follows when it arrives.
    for (int first : {int{MainWindow::kDevicePage}, int{MainWindow::kPerformancePage}}) {
      window_.reset();
      QSettings().setValue(QStringLiteral("window/page"), first);
      sim_->setPace(1.0);
      QElapsedTimer clock;
      clock.start();
      window_ = std::make_unique<MainWindow>(*worker_, testDialogs());
      window_->restoreSession();
      window_->show();
      window_->start();
      const qint64 painted = clock.elapsed();
      auto* firmware = find<QLabel>("firmwareVersion");
      auto* dpi = find<QSpinBox>("dpiX1");
      auto filled = [&] {
        return first == MainWindow::kDevicePage ? firmware->text() == QStringLiteral("105")
                                                : dpi->isVisible() && dpi->value() == 400;
      };
      QVERIFY(runUntil(filled, 2000));
      const qint64 ms = clock.elapsed();
      auto* state = find<QLabel>("mouseState");
      QVERIFY(runUntil([state] { return state->text().contains("profile 1 active"); }, 2000));
      const qint64 live = clock.elapsed();
      qInfo("%s page: shown after %lld ms, filled in %lld ms, active profile in %lld ms",
            first == MainWindow::kDevicePage ? "Device" : "Performance", painted, ms, live);
      QVERIFY2(ms < 200, qPrintable(QString::number(ms)));
      sim_->setPace(0);
      settle();
    }
    QSettings().remove(QStringLiteral("window/page"));
  }

  // Started with a German locale (the suite's second run, LANG=de_DE.UTF-8)
  // every page speaks German.
  void germanOnEveryPage() {
    if (QLocale().language() != QLocale::German) QSKIP("runs with LANG=de_DE.UTF-8");
    struct Expect {
      int page;
      const char* widget;
      const char* text;
    } const expected[] = {
        {MainWindow::kDevicePage, "refreshDevice", "&Neu lesen"},
        {MainWindow::kProfilesPage, "activateProfile", "&Aktivieren"},
        {MainWindow::kPerformancePage, "applyPerformance", "Ü&bernehmen"},
        {MainWindow::kLightingPage, "revertLighting", "&Verwerfen"},
        {MainWindow::kButtonsPage, "recordMacro", "Auf&nehmen"},
        {MainWindow::kFirmwarePage, "startUpdate", "Firmware &aktualisieren"},
    };
    const char* headings[] = {"Gerät",       "Profile",    "Leistung",
                              "Beleuchtung", "Maustasten", "Firmware"};
    for (const Expect& e : expected) {
      show(e.page);
      QCOMPARE(find<QAbstractButton>(e.widget)->text(), QString::fromUtf8(e.text));
      auto* heading = window_->page(e.page)->findChild<QLabel*>("pageHeading");
      QVERIFY2(heading->text().contains(QString::fromUtf8(headings[e.page])),
               qPrintable(heading->text()));
    }
    QCOMPARE(window_->menuBar()->actions().first()->text(), QStringLiteral("&Datei"));
    QVERIFY(find<QLabel>("mouseState")->text().startsWith(QStringLiteral("Verbunden")));
    QCOMPARE(DescribeButton([] {
               ButtonSetting b{};
               b.actionType = ACTION_MACRO;
               b.eventCount = 1;
               return b;
             }()),
             QStringLiteral("Makro mit 1 Ereignis"));
  }

  // Renders the pages to screenshots/<page>-<size>-<light|dark>.png in the
  // build folder: every page at 1024 x 700 in a light and a dark palette,
  // three at 1920 x 1080. Nothing in them depends on the run (no
  // temporary path, no time), so they are the same from run to run.
  void screenshots() {
    // $ORVIN_SCREENSHOT_DIR puts them elsewhere (CI compares two runs).
    const QString dir = qEnvironmentVariableIsEmpty("ORVIN_SCREENSHOT_DIR")
                            ? QStringLiteral(ORVIN_SCREENSHOT_DIR)
                            : qEnvironmentVariable("ORVIN_SCREENSHOT_DIR");
    QVERIFY(QDir().mkpath(dir));
    const char* names[] = {"device", "profiles", "performance", "lighting", "buttons", "firmware"};
    // The image to show on the Firmware page, under a name of its own.
    QFile image(dir_.filePath("firmware-1.10.bin"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    QByteArray bytes(kMaxFirmwareBytes, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 97) & 0xFF);
    image.write(bytes);
    image.close();
    file_ = image.fileName();
    // A macro on button 3, for the drawing's list and the editor.
    ButtonSetting macro{};
    macro.buttonNumber = 3;
    macro.actionType = ACTION_MACRO;
    macro.eventCount = 4;
    const uint16_t keys[] = {0xA2, 0x43, 0x43, 0xA2};
    for (int e = 0; e < 4; ++e) {
      macro.events[e].eventKind = e < 2 ? kMacroKeyDown : kMacroKeyUp;
      macro.events[e].keyCode = keys[e];
      macro.events[e].eventValue = e < 2 ? 30 : 10;
    }
    QCOMPARE(Set_button_settings(1, &macro), RESULT_OK);
    ButtonSetting media{};
    media.buttonNumber = 5;
    media.actionType = ACTION_MEDIA;
    media.actionByte = 7;
    QCOMPARE(Set_button_settings(1, &media), RESULT_OK);
    // Colours and an effect in the profile, as a whole profile write.
    auto profile = std::make_unique<ProfileData>();
    QCOMPARE(Read_profile_data(1, profile.get()), RESULT_OK);
    LightingSettings& lighting = profile->lighting;
    lighting.effect = 2;
    const QColor colors[] = {QColor(0xe0, 0x30, 0x30), QColor(0xf0, 0xa0, 0x20),
                             QColor(0x30, 0xb0, 0x50), QColor(0x30, 0x60, 0xe0)};
    for (int c = 0; c < 13; ++c) {
      lighting.colors[3 * c] = static_cast<uint8_t>(colors[c % 4].red());
      lighting.colors[3 * c + 1] = static_cast<uint8_t>(colors[c % 4].green());
      lighting.colors[3 * c + 2] = static_cast<uint8_t>(colors[c % 4].blue());
    }
    QCOMPARE(Write_profile_data(1, profile.get()), RESULT_OK);

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x23, 0x25, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xea, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1a, 0x1c, 0x21));
    dark.setColor(QPalette::AlternateBase, QColor(0x2c, 0x2f, 0x37));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xea, 0xee));
    dark.setColor(QPalette::Button, QColor(0x33, 0x36, 0x3e));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xea, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x3a, 0x7b, 0xe0));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x33, 0x36, 0x3e));
    dark.setColor(QPalette::ToolTipText, QColor(0xe8, 0xea, 0xee));
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x94, 0x9c));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      dark.setColor(QPalette::Disabled, role, QColor(0x80, 0x84, 0x8c));
    }
    const QPalette light = QApplication::style()->standardPalette();
    struct Shot {
      QSize size;
      bool dark;
      std::vector<int> pages;
    };
    const std::vector<int> all = {0, 1, 2, 3, 4, 5};
    const Shot shots[] = {
        {{1024, 700}, false, all},
        {{1024, 700}, true, all},
        {{1920, 1080},
         false,
         {MainWindow::kPerformancePage, MainWindow::kButtonsPage, MainWindow::kLightingPage}},
        {{1920, 1080},
         true,
         {MainWindow::kPerformancePage, MainWindow::kButtonsPage, MainWindow::kLightingPage}},
    };
    unsavedAnswer_ = Dialogs::Unsaved::kDiscard;
    for (const Shot& shot : shots) {
      QApplication::setPalette(shot.dark ? dark : light);
      window_->resize(shot.size);
      for (int i : shot.pages) {
        show(i);
        if (i == MainWindow::kButtonsPage) {
          find<MouseDrawing>("mouseDrawing")->setSelected(3);
        } else if (i == MainWindow::kFirmwarePage) {
          click("chooseFirmware");
        }
        settle();
        QCoreApplication::processEvents();
        const QString path = QStringLiteral("%1/%2-%3x%4-%5.png")
                                 .arg(dir, QLatin1String(names[i]))
                                 .arg(shot.size.width())
                                 .arg(shot.size.height())
                                 .arg(shot.dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(window_->grab().save(path));
      }
    }
    QApplication::setPalette(light);

    // The dialogs: a question that names its action, the About box.
    for (bool isDark : {false, true}) {
      QApplication::setPalette(isDark ? dark : light);
      const QString look = isDark ? QStringLiteral("dark") : QStringLiteral("light");
      auto confirm = ConfirmBox(window_.get(), QObject::tr("Delete profile %1").arg(3),
                                QObject::tr("Delete profile %1 from the profiles the mouse "
                                            "counts as in use? Its slot stays listed here.")
                                    .arg(3),
                                QObject::tr("&Delete profile %1").arg(3));
      confirm->adjustSize();
      QVERIFY(confirm->grab().save(dir + QStringLiteral("/dialog-delete-%1.png").arg(look)));
      QMessageBox about(QMessageBox::Information, QObject::tr("About"), MainWindow::aboutText(),
                        QMessageBox::Ok, window_.get());
      about.adjustSize();
      QVERIFY(about.grab().save(dir + QStringLiteral("/dialog-about-%1.png").arg(look)));
    }
    QApplication::setPalette(light);

    // The Device page with no mouse: the reason and the fix; a page that
    // reads the mouse: its empty state.
    window_->resize(1024, 700);
    show(MainWindow::kDevicePage);
    window_->setSimulatedPlug(false);
    QTRY_VERIFY(find<QWidget>("noMouse")->isVisible());
    settle();
    QVERIFY(window_->grab().save(dir + QStringLiteral("/device-absent-1024x700-light.png")));
    show(MainWindow::kPerformancePage);
    QVERIFY(window_->grab().save(dir + QStringLiteral("/performance-absent-1024x700-light.png")));
  }
};

int main(int argc, char** argv) {
  // The event dispatcher without GLib reports every wake-up and every wait
  // of the event loop, which the busy meter needs; GLib's reports neither.
  qputenv("QT_NO_GLIB", "1");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The settings of the run in a folder of its own, not the user's.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("orvin"));
  QApplication::setApplicationName(QStringLiteral("orvin-config-tests"));
  // As the application does: the locale's translations before any text.
  InstallTranslators(app);
  AppTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "app_test.moc"
