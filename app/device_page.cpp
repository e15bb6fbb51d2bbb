// SPDX-License-Identifier: MIT
#include "app/device_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "hosts/library.h"

namespace orvin::app {
namespace {

// Each version has its own flag, so one failed read does not hide the other: firmware 105 with a
// failed boot-loader read shows "105" and "not read".
struct Versions {
  bool firmwareOk = false, bootLoaderOk = false;
  uint16_t firmware = 0, bootLoader = 0;
};

// The dash stands until a first value arrives. The text can be selected, so a version can be
// copied.
QLabel* Value(QWidget* parent, const QString& name) {
  auto* label = new QLabel(QStringLiteral("–"), parent);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return label;
}

}  // namespace

QString SearchReasonText(int reason) {
  switch (reason) {
    case ORVIN_SEARCH_NOT_YET: return QObject::tr("The mouse has not been looked for yet.");
    case ORVIN_SEARCH_FOUND:
      return QObject::tr("The last search found the mouse; it has been unplugged since.");
    case ORVIN_SEARCH_NO_HIDAPI:
      return QObject::tr(
          "The HID layer the library needs (hidapi) is not installed. Install the "
          "package libhidapi-hidraw0.");
    case ORVIN_SEARCH_NO_DEVICE:
      return QObject::tr(
          "No mouse is plugged in, or its cable or receiver is not connected. Plug "
          "it in; this window notices it at once.");
    case ORVIN_SEARCH_NO_PERMISSION:
      return QObject::tr(
          "The mouse is there, but this user may not open it: the udev rule is "
          "missing. Install the package liborvin-dll0, or copy 70-orvin.rules to "
          "/etc/udev/rules.d/ and run: udevadm control --reload && udevadm trigger; "
          "then plug the mouse in again.");
    case ORVIN_SEARCH_OPEN_FAILED:
      return QObject::tr(
          "The mouse is there but could not be opened; another program may hold it. "
          "Close it, or plug the mouse in again.");
    default: return QObject::tr("The search ended with reason %1.").arg(reason);
  }
}

DevicePage::DevicePage(AppContext& context, QWidget* parent) : Page(context, tr("Device"), parent) {
  buildValues();
  buildAbsentGroup();
  buildFirstRunHint();
  buildRereadRow();
  uint16_t version = 0;
  orvin::host::Dll().Get_dll_version(&version);  // needs no mouse and no lock
  library_->setText(QString::number(version));
  showMode(Mode::kAbsent);
}

void DevicePage::buildValues() {
  // The values stay readable while the mouse is away (one form, so the
  // labels line up); only the refresh needs the mouse and sits in body().
  auto* form = new QFormLayout();
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  connection_ = Value(this, QStringLiteral("connection"));
  mode_ = Value(this, QStringLiteral("mode"));
  firmware_ = Value(this, QStringLiteral("firmwareVersion"));
  bootLoader_ = Value(this, QStringLiteral("bootLoaderVersion"));
  library_ = Value(this, QStringLiteral("libraryVersion"));
  lastEvent_ = Value(this, QStringLiteral("lastEvent"));
  form->addRow(tr("Connection:"), connection_);
  form->addRow(tr("Mode:"), mode_);
  form->addRow(tr("Firmware version:"), firmware_);
  form->addRow(tr("Boot-loader version:"), bootLoader_);
  form->addRow(tr("Library version:"), library_);
  form->addRow(tr("Last event from the mouse:"), lastEvent_);
  column()->insertLayout(1, form);
}

void DevicePage::buildAbsentGroup() {
  // What to do when there is no mouse: the library's reason and the fix.
  absent_ = new QGroupBox(tr("No mouse found"), this);
  absent_->setObjectName(QStringLiteral("noMouse"));
  auto* absentLayout = new QVBoxLayout(absent_);
  reason_ = new QLabel(absent_);
  reason_->setObjectName(QStringLiteral("searchReason"));
  reason_->setWordWrap(true);
  reason_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  doctor_ = new QLabel(tr("The command <tt>orvinctl doctor</tt> checks the HID layer, the "
                          "mouse's device nodes, their permissions and the udev rule, and "
                          "says how to fix each."),
                       absent_);
  doctor_->setWordWrap(true);
  absentLayout->addWidget(reason_);
  absentLayout->addWidget(doctor_);
  column()->insertWidget(2, absent_);
}

void DevicePage::buildFirstRunHint() {
  // A first start: where things are, and that nothing is written unasked.
  firstRun_ = new QGroupBox(tr("Getting started"), this);
  firstRun_->setObjectName(QStringLiteral("firstRunHint"));
  auto* firstLayout = new QVBoxLayout(firstRun_);
  auto* hint = new QLabel(
      tr("The pages on the left show what the mouse holds: its profiles, resolution stages, "
         "lighting, buttons and firmware. Performance, Lighting and Buttons edit the profile "
         "chosen at the top right; an edit goes to the mouse only when you press Apply. "
         "Help ▸ Manual explains every page."),
      firstRun_);
  hint->setWordWrap(true);
  auto* dismiss = new QPushButton(tr("&Got it"), firstRun_);
  dismiss->setObjectName(QStringLiteral("dismissFirstRun"));
  dismiss->setAccessibleName(tr("Hide the getting-started hint"));
  firstLayout->addWidget(hint);
  firstLayout->addWidget(dismiss, 0, Qt::AlignRight);
  column()->insertWidget(1, firstRun_);
  connect(dismiss, &QPushButton::clicked, this, [this] {
    QSettings().setValue(QStringLiteral("firstRunDone"), true);
    showFirstRunHint(false);
  });
  showFirstRunHint(!QSettings().value(QStringLiteral("firstRunDone"), false).toBool());
}

void DevicePage::buildRereadRow() {
  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* reread = new QPushButton(tr("&Read again"), body());
  reread->setObjectName(QStringLiteral("refreshDevice"));
  reread->setAccessibleName(tr("Read the versions again"));
  layout->addWidget(reread, 0, Qt::AlignLeft);
  layout->addStretch();
  connect(reread, &QPushButton::clicked, this, &DevicePage::refresh);
}

void DevicePage::showMode(Mode mode) {
  connection_->setText(mode == Mode::kAbsent ? tr("Not connected") : tr("Connected"));
  switch (mode) {
    case Mode::kAbsent: mode_->setText(QStringLiteral("–")); break;
    case Mode::kApplication: mode_->setText(tr("Application")); break;
    case Mode::kBootLoader: mode_->setText(tr("Boot loader (firmware update)")); break;
  }
  // Takes no lock and touches no device: safe on this thread.
  if (mode == Mode::kAbsent) {
    reason_->setText(simulated_ ? tr("The simulated mouse is unplugged: plug it in with "
                                     "Simulation ▸ Plug the mouse in.")
                                : SearchReasonText(orvin::host::Dll().Get_last_search_reason()));
  }
  doctor_->setVisible(!simulated_);
  absent_->setVisible(mode == Mode::kAbsent);
}

void DevicePage::showFirstRunHint(bool show) { firstRun_->setVisible(show); }

void DevicePage::forget() {
  firmware_->setText(QStringLiteral("–"));
  bootLoader_->setText(QStringLiteral("–"));
  lastEvent_->setText(QStringLiteral("–"));
}

void DevicePage::showMouseEvent(int code, int value) {
  lastEvent_->setText(tr("event %1 (the mouse's own), value %2").arg(code).arg(value));
}

void DevicePage::refresh() {
  // The first function touches no widget; the labels are set in the second, from the result.
  worker().call(
      this, tr("Reading the versions"),
      [] {
        Versions v;
        v.firmwareOk = orvin::host::Dll().Get_fw_version(&v.firmware) == RESULT_OK;
        v.bootLoaderOk = orvin::host::Dll().Get_bl_version(&v.bootLoader) == RESULT_OK;
        return v;
      },
      [this](const Versions& v) {
        firmware_->setText(v.firmwareOk ? QString::number(v.firmware) : tr("not read"));
        bootLoader_->setText(v.bootLoaderOk ? QString::number(v.bootLoader) : tr("not read"));
      });
}

}  // namespace orvin::app
