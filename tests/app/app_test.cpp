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
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "app/buttons_page.h"
#include "app/color_button.h"
#include "app/firmware_page.h"
#include "app/lighting_page.h"
#include "app/macro_editor.h"
#include "app/main_window.h"
#include "app/mouse_drawing.h"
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
  QStringList messages_;

  SimMouse& mouse() { return sim_->mouse(); }

  Dialogs testDialogs() {
    Dialogs d;
    d.confirm = [this](QWidget*, const QString&, const QString&) { return answer_; };
    d.openFile = [this](QWidget*, const QString&, const QString&) { return file_; };
    d.saveFile = d.openFile;
    d.color = [this](QWidget*, const QColor&, const std::function<void(QColor)>& live) {
      live(color_);
      return color_;
    };
    d.inform = [this](QWidget*, const QString&, const QString& text) { messages_ << text; };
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

  void removalAndArrivalSwitchTheControls() {
    QVERIFY(pagesEnabled());
    window_->setSimulatedPlug(false);
    QTRY_VERIFY(pagesDisabled());
    QCOMPARE(find<QLabel>("connection")->text(), QStringLiteral("Not connected"));
    QVERIFY(!find<QComboBox>("editedProfile")->isEnabled());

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
    QTRY_COMPARE(find<QLabel>("lastEvent")->text(), QStringLiteral("code 5, value 9"));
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
    find<QComboBox>("copyTarget")->setCurrentIndex(2);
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

    // A broken file is refused before anything is sent.
    QFile broken(dir_.filePath("broken.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\"reportRate\": 333}");
    broken.close();
    file_ = broken.fileName();
    mouse().ClearLog();
    click("importProfile");
    QCOMPARE(messages_.size(), 1);
    QVERIFY(mouse().Sets().empty());
  }

  void backupRestoresTheWholeMouse() {
    show(MainWindow::kProfilesPage);
    const auto image2 = mouse().profiles().image(2);
    file_ = dir_.filePath("backup.json");
    click("exportBackup");
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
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
    find<QSpinBox>("stageCount")->setValue(5);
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
    QCOMPARE(perf.stage_count, 5);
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

    // An edit left unsaved: leaving the page puts the stored lighting back.
    find<QSpinBox>("effectValueA")->setValue(7);
    settle();
    QCOMPARE((*mouse().settings().preview())[41], 7);
    show(MainWindow::kDevicePage);
    const auto restored = lastCommand(kStoreLightingCommand);
    QVERIFY(!restored.empty());
    QCOMPARE(restored[16], 21);
    QCOMPARE(restored[17], 0x12);
    QVERIFY(restored[56] != 7);
    QVERIFY(mouse().settings().profile(1).lighting == stored);
    QVERIFY(!static_cast<LightingPage*>(window_->page(MainWindow::kLightingPage))->unsaved());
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
    // Real clicks (focus moves as the button is pressed): start, stop.
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(editor->recording());
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(!editor->recording());
    // Esc ends a recording without being recorded.
    QTest::mouseClick(record, Qt::LeftButton);
    QTest::keyClick(editor->pad(), Qt::Key_Escape);
    QVERIFY(!editor->recording());
    QVERIFY(editor->events().empty());

    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(editor->recording());
    QTest::keyPress(editor->pad(), Qt::Key_Control);
    QTest::qWait(40);
    QTest::keyPress(editor->pad(), Qt::Key_C);
    QTest::keyRelease(editor->pad(), Qt::Key_C);
    QTest::keyRelease(editor->pad(), Qt::Key_Control);
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(!editor->recording());
    const auto events = editor->events();
    QCOMPARE(events.size(), size_t{4});
    QCOMPARE(events[0].eventKind, kMacroKeyDown);
    QCOMPARE(events[0].keyCode, 0xA2);  // left Ctrl
    QVERIFY2(events[0].eventValue >= 35, qPrintable(QString::number(events[0].eventValue)));
    QCOMPARE(events[1].keyCode, 0x43);
    QCOMPARE(events[3].eventKind, kMacroKeyUp);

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

    // Slow enough that the running update can be looked at.
    sim_->setPace(0.02);
    find<QPushButton>("startUpdate")->click();
    auto* page = static_cast<FirmwarePage*>(window_->page(MainWindow::kFirmwarePage));
    QVERIFY(page->updating());
    QVERIFY(!find<QListWidget>("pages")->isEnabled());
    for (int i = 0; i < MainWindow::kFirmwarePage; ++i)
      QVERIFY(!window_->page(i)->deviceAvailable());
    QVERIFY(!window_->close());
    QVERIFY(window_->isVisible());
    window_->showPage(MainWindow::kDevicePage);
    QCOMPARE(find<QListWidget>("pages")->currentRow(), int{MainWindow::kFirmwarePage});

    QTRY_VERIFY_WITH_TIMEOUT(!page->updating(), 20000);
    QCOMPARE(find<QProgressBar>("firmwareProgress")->value(), 100);
    QCOMPARE(find<QLabel>("currentFirmware")->text(), QStringLiteral("110"));
    QCOMPARE(mouse().boot_loader().finished_updates(), 1);
    const auto installed = mouse().boot_loader().installed_image();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(installed.data()), kMaxFirmwareBytes), bytes);
    QTRY_VERIFY(pagesEnabled());
    QVERIFY(find<QListWidget>("pages")->isEnabled());
  }

  void theWindowStaysResponsiveThroughASearchAndAnUpdate() {
    show(MainWindow::kFirmwarePage);
    QFile image(dir_.filePath("image100.bin"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(kMaxFirmwareBytes, '\x11'));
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

    // On each page, no two visible controls share an Alt+letter.
    for (int i = 0; i <= MainWindow::kFirmwarePage; ++i) {
      show(i);
      QMap<QChar, QString> taken;
      QStringList clashes;
      for (QWidget* w : window_->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) text = l->text();
        const int amp = text.indexOf('&');
        if (amp < 0 || amp + 1 >= text.size()) continue;
        const QChar key = text.at(amp + 1).toLower();
        if (taken.contains(key)) clashes << taken[key] + " / " + text;
        taken[key] = text;
      }
      QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(", ")));
    }
    const QSize needed = window_->minimumSizeHint();
    QVERIFY2(needed.width() <= 1024 && needed.height() <= 700,
             qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
  }

  // Renders every page to screenshots/<page>.png in the build folder.
  void screenshots() {
    QVERIFY(QDir().mkpath(QStringLiteral(ORVIN_SCREENSHOT_DIR)));
    const char* names[] = {"device", "profiles", "performance", "lighting", "buttons", "firmware"};
    // Something to look at on the Buttons page.
    find<MouseDrawing>("mouseDrawing")->setSelected(2);
    auto* editor = find<MacroEditor>("macroEditor");
    for (uint16_t vk : {0xA2, 0x43}) editor->append(kMacroKeyDown, vk, 30);
    for (uint16_t vk : {0x43, 0xA2}) editor->append(kMacroKeyUp, vk, 10);
    QFile image(dir_.filePath("firmware-1.10.bin"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(kMaxFirmwareBytes, '\x11'));
    image.close();
    file_ = image.fileName();
    for (int i = 0; i <= MainWindow::kFirmwarePage; ++i) {
      show(i);
      if (i == MainWindow::kButtonsPage) {
        find<QComboBox>("actionKind")->setCurrentIndex(ButtonsPage::kMacro);
      } else if (i == MainWindow::kLightingPage) {
        const QColor colors[] = {QColor(0xe0, 0x30, 0x30), QColor(0xf0, 0xa0, 0x20),
                                 QColor(0x30, 0xb0, 0x50), QColor(0x30, 0x60, 0xe0)};
        for (int c = 0; c < 4; ++c) {
          find<ColorButton>(qPrintable(QStringLiteral("lightingColor%1").arg(c + 1)))
              ->setColor(colors[c]);
        }
      } else if (i == MainWindow::kFirmwarePage) {
        click("chooseFirmware");
      }
      QCoreApplication::processEvents();
      const QString path = QStringLiteral(ORVIN_SCREENSHOT_DIR "/%1.png").arg(names[i]);
      QVERIFY(window_->grab().save(path));
    }
  }
};

int main(int argc, char** argv) {
  // The event dispatcher without GLib reports every wake-up and every wait
  // of the event loop, which the busy meter needs; GLib's reports neither.
  qputenv("QT_NO_GLIB", "1");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "app_test.moc"
