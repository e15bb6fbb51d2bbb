/*
 * Shows the mouse's connection and mode, its last event, and the firmware, boot-loader and library
 * versions. The library version is read once, on construction; refresh fetches the other two
 * through the worker. Mode and events are pushed in through showMode and showEvent, which only set
 * label text.
 */
#include "app/device_page.h"

#include <QFormLayout>
#include <QPushButton>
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

DevicePage::DevicePage(AppContext& context, QWidget* parent) : Page(context, tr("Device"), parent) {
  // The connection and mode stay readable while the mouse is away; only the
  // refresh needs it.
  auto* top = new QFormLayout();
  connection_ = Value(this, QStringLiteral("connection"));
  mode_ = Value(this, QStringLiteral("mode"));
  top->addRow(tr("Connection:"), connection_);
  top->addRow(tr("Mode:"), mode_);
  // Goes into the page's own layout, outside body(), as its second item. The cast relies on Page
  // using a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->insertLayout(1, top);

  auto* form = new QFormLayout(body());
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  firmware_ = Value(body(), QStringLiteral("firmwareVersion"));
  bootLoader_ = Value(body(), QStringLiteral("bootLoaderVersion"));
  library_ = Value(body(), QStringLiteral("libraryVersion"));
  lastEvent_ = Value(body(), QStringLiteral("lastEvent"));
  form->addRow(tr("Firmware version:"), firmware_);
  form->addRow(tr("Boot-loader version:"), bootLoader_);
  form->addRow(tr("Library version:"), library_);
  form->addRow(tr("Last event from the mouse:"), lastEvent_);
  auto* reread = new QPushButton(tr("&Read again"), body());
  reread->setObjectName(QStringLiteral("refreshDevice"));
  reread->setAccessibleName(tr("Read the versions again"));
  form->addRow(QString(), reread);
  connect(reread, &QPushButton::clicked, this, &DevicePage::refresh);

  uint16_t version = 0;
  orvin::host::Dll().Get_dll_version(&version);  // needs no mouse and no lock
  library_->setText(QString::number(version));
  // Gives both labels a defined state before the first report.
  showMode(Mode::kAbsent);
}

// Every mode but kAbsent counts as connected, the boot loader included.
void DevicePage::showMode(Mode mode) {
  connection_->setText(mode == Mode::kAbsent ? tr("Not connected") : tr("Connected"));
  switch (mode) {
    case Mode::kAbsent: mode_->setText(QStringLiteral("–")); break;
    case Mode::kApplication: mode_->setText(tr("Application")); break;
    case Mode::kBootLoader: mode_->setText(tr("Boot loader (firmware update)")); break;
  }
}

void DevicePage::showEvent(int code, int value) {
  lastEvent_->setText(tr("code %1, value %2").arg(code).arg(value));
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
