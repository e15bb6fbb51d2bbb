// SPDX-License-Identifier: MIT
#include "app/performance_page.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include "hosts/library.h"

namespace orvin::app {
namespace {

constexpr int kMaxDpi = 26000;
constexpr uint8_t kDone = RESULT_OK;  // what a write left out reports

// The results of the two commands that apply() sends, kept apart so that a failure can be named.
struct Written {
  uint8_t performance = 0, angleSnapping = 0;
};

QSpinBox* Spin(QWidget* parent, int min, int max, int step, const QString& name,
               const QString& accessible) {
  auto* s = new QSpinBox(parent);
  s->setRange(min, max);
  s->setSingleStep(step);
  s->setObjectName(name);
  s->setAccessibleName(accessible);
  return s;
}

}  // namespace

int RateCode(int hz) {
  switch (hz) {
    case 125: return 8;
    case 250: return 4;
    case 500: return 2;
    default: return 1;
  }
}

// For 8, 4 and 2 the rate is 1000 divided by the code, as in 1000 / 8 = 125. Any other code gives
// 1000, so the result is always one of the entries in the rate box.
int RateFromCode(int code) {
  switch (code) {
    case 8: return 125;
    case 4: return 250;
    case 2: return 500;
    default: return 1000;
  }
}

PerformancePage::PerformancePage(AppContext& context, QWidget* parent)
    : Page(context, tr("Performance"), parent) {
  auto* layout = new QVBoxLayout(body());
  layout->addWidget(buildSensorGroup());
  layout->addWidget(buildStagesGroup());
  QPushButton* revert = nullptr;
  QPushButton* apply = nullptr;
  layout->addLayout(buildEditRow(&revert, &apply));
  layout->addStretch();
  connect(revert, &QPushButton::clicked, this, [this] {
    setUnsaved(false);
    refresh();
  });
  connect(apply, &QPushButton::clicked, this, &PerformancePage::apply);
  setEditButtons(apply, revert);
  connectEdits();
  connect(&context.profiles(), &ProfileModel::changed, this, &PerformancePage::recordChanged);
  updateStages();
  setEmptyText(
      tr("Nothing read yet: the report rate, response time, lift-off distance and "
         "resolution stages of the profile show here once the mouse is connected."));
}

// The report rate, the response time, the lift-off distance and angle
// snapping.
QGroupBox* PerformancePage::buildSensorGroup() {
  auto* general = new QGroupBox(tr("Sensor and buttons"), body());
  auto* form = new QFormLayout(general);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  rate_ = new QComboBox(general);
  rate_->setObjectName(QStringLiteral("reportRate"));
  rate_->setAccessibleName(tr("Report rate"));
  for (int hz : {125, 250, 500, 1000}) rate_->addItem(tr("%1 Hz").arg(hz), hz);
  rate_->setToolTip(tr("How often the mouse reports its movement, in reports per second"));
  responseTime_ =
      Spin(general, 0, 16, 2, QStringLiteral("responseTime"), tr("Button response time"));
  responseTime_->setSuffix(tr(" ms"));
  responseTime_->setToolTip(
      tr("How long a button press is debounced, in milliseconds (even values)"));
  lod_ = new QComboBox(general);
  lod_->setObjectName(QStringLiteral("liftOffDistance"));
  lod_->setAccessibleName(tr("Lift-off distance"));
  lod_->addItem(tr("Low"), 0);
  lod_->addItem(tr("High"), 1);
  lod_->setToolTip(tr("How high the mouse may be lifted before the sensor stops tracking"));
  angleSnapping_ = new QCheckBox(tr("Straighten nearly straight movements"), general);
  angleSnapping_->setObjectName(QStringLiteral("angleSnapping"));
  angleSnapping_->setAccessibleName(tr("Angle snapping"));
  // The mouse does not report it: the box shows no state until the user
  // sets one, and the setting is written only then.
  angleSnapping_->setTristate(true);
  angleSnapping_->setCheckState(Qt::PartiallyChecked);
  angleSnapping_->setToolTip(
      tr("The mouse does not report this setting; it is written only when you change it."));
  form->addRow(tr("&Report rate:"), rate_);
  form->addRow(tr("Button r&esponse time:"), responseTime_);
  form->addRow(tr("&Lift-off distance:"), lod_);
  form->addRow(tr("An&gle snapping:"), angleSnapping_);
  return general;
}

// How many stages, the active one, and each stage's resolution and colour.
QGroupBox* PerformancePage::buildStagesGroup() {
  auto* stages = new QGroupBox(tr("Resolution stages (DPI)"), body());
  auto* grid = new QGridLayout(stages);
  stageCount_ = Spin(stages, 1, 6, 1, QStringLiteral("stageCount"), tr("Number of stages"));
  activeStage_ = Spin(stages, 1, 6, 1, QStringLiteral("activeStage"), tr("Active stage"));
  auto* counts = new QHBoxLayout();
  auto* countLabel = new QLabel(tr("Stages i&n use:"), stages);
  countLabel->setBuddy(stageCount_);
  auto* activeLabel = new QLabel(tr("Active s&tage:"), stages);
  activeLabel->setBuddy(activeStage_);
  counts->addWidget(countLabel);
  counts->addWidget(stageCount_);
  counts->addSpacing(24);
  counts->addWidget(activeLabel);
  counts->addWidget(activeStage_);
  counts->addStretch();
  grid->addLayout(counts, 0, 0, 1, 4);
  bars_ = new StageBars(stages);
  grid->addWidget(bars_, 0, 4, 8, 1);
  grid->addWidget(new QLabel(tr("Stage"), stages), 1, 0);
  grid->addWidget(new QLabel(tr("X"), stages), 1, 1);
  grid->addWidget(new QLabel(tr("Y"), stages), 1, 2);
  grid->addWidget(new QLabel(tr("Colour"), stages), 1, 3);
  for (int i = 0; i < 6; ++i) {
    const int n = i + 1;
    grid->addWidget(new QLabel(QString::number(n), stages), i + 2, 0);
    dpiX_[i] = Spin(stages, 50, kMaxDpi, 50, QStringLiteral("dpiX%1").arg(n),
                    tr("Stage %1 X resolution").arg(n));
    dpiY_[i] = Spin(stages, 50, kMaxDpi, 50, QStringLiteral("dpiY%1").arg(n),
                    tr("Stage %1 Y resolution").arg(n));
    dpiX_[i]->setSuffix(tr(" DPI"));
    dpiY_[i]->setSuffix(tr(" DPI"));
    colors_[i] = new ColorButton(dialogs(), stages);
    colors_[i]->setObjectName(QStringLiteral("stageColor%1").arg(n));
    colors_[i]->setAccessibleName(tr("Stage %1 colour").arg(n));
    grid->addWidget(dpiX_[i], i + 2, 1);
    grid->addWidget(dpiY_[i], i + 2, 2);
    grid->addWidget(colors_[i], i + 2, 3);
  }
  grid->setColumnStretch(4, 1);
  return stages;
}

// Revert and Apply, right-aligned.
QHBoxLayout* PerformancePage::buildEditRow(QPushButton** revert, QPushButton** apply) {
  auto* buttons = new QHBoxLayout();
  *revert = new QPushButton(tr("Re&vert"), body());
  (*revert)->setObjectName(QStringLiteral("revertPerformance"));
  (*revert)->setAccessibleName(tr("Read the performance settings back from the mouse"));
  *apply = new QPushButton(tr("&Apply"), body());
  (*apply)->setObjectName(QStringLiteral("applyPerformance"));
  (*apply)->setAccessibleName(tr("Write the performance settings to the mouse"));
  buttons->addStretch();
  buttons->addWidget(*revert);
  buttons->addWidget(*apply);
  return buttons;
}

// Any change the user makes is an edit; filling the controls is not.
void PerformancePage::connectEdits() {
  connect(rate_, qOverload<int>(&QComboBox::currentIndexChanged), this, &PerformancePage::edited);
  connect(lod_, qOverload<int>(&QComboBox::currentIndexChanged), this, &PerformancePage::edited);
  connect(angleSnapping_, &QCheckBox::stateChanged, this, [this] {
    // Once set, on or off only.
    if (!showing_ && angleSnapping_->checkState() != Qt::PartiallyChecked)
      angleSnapping_->setTristate(false);
    edited();
  });
  for (QSpinBox* s : {responseTime_, stageCount_, activeStage_}) {
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this, &PerformancePage::edited);
  }
  for (int i = 0; i < 6; ++i) {
    connect(dpiX_[i], qOverload<int>(&QSpinBox::valueChanged), this, &PerformancePage::edited);
    connect(dpiY_[i], qOverload<int>(&QSpinBox::valueChanged), this, &PerformancePage::edited);
    connect(colors_[i], &ColorButton::colorEdited, this, &PerformancePage::edited);
    connect(colors_[i], &ColorButton::aboutToChoose, this,
            [this] { unsavedBeforeDialog_ = unsaved(); });
    connect(colors_[i], &ColorButton::cancelled, this, [this] {
      setUnsaved(unsavedBeforeDialog_);
      updateStages();
    });
  }
}

void PerformancePage::edited() {
  updateStages();
  if (showing_) return;
  QObject* control = sender();
  // The snapping box reaches here through a lambda: sender() is the box.
  if (control) touched_.insert(control);
  setUnsaved(true);
}

// Stages beyond the count are not used: their rows are disabled, and the
// bars show the stages in use, the active one marked.
void PerformancePage::updateStages() {
  const int count = stageCount_->value();
  // Keeps the active stage within the count. Going from 5 stages to 3 with stage 5 active lowers
  // it to 3, which emits valueChanged and runs this method once more from inside; the maximum is
  // already right in that pass, so it ends there.
  activeStage_->setMaximum(count);
  std::vector<StageBars::Stage> shown;
  for (int i = 0; i < 6; ++i) {
    const bool used = i < count;
    dpiX_[i]->setEnabled(used);
    dpiY_[i]->setEnabled(used);
    colors_[i]->setEnabled(used);
    // The stages in use are the first ones without gaps, so position i in the list is stage i + 1,
    // as the bars assume.
    if (used) shown.push_back({dpiX_[i]->value(), dpiY_[i]->value(), colors_[i]->color()});
  }
  bars_->setStages(shown, activeStage_->value());
}

// Moves the mark in the bars only; the controls and the unsaved flag are not touched.
void PerformancePage::showLiveStage(int stage) { bars_->setLive(stage); }

StageBars::StageBars(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("stageBars"));
  setToolTip(
      tr("Each bar is a stage in use, as tall as its resolution. The outlined bar is the "
         "active stage; ● marks the stage the mouse runs now (shown while this profile "
         "is the active one)."));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// live_ is left alone, so the mark for the live stage survives edits. The bars are only painted,
// so the description gives assistive tools the same figures as text, such as "stage 1: 800 DPI,
// stage 2: 1600 DPI".
void StageBars::setStages(std::vector<Stage> stages, int active) {
  stages_ = std::move(stages);
  active_ = active;
  QStringList parts;
  for (size_t i = 0; i < stages_.size(); ++i) {
    parts << tr("stage %1: %2 DPI").arg(i + 1).arg(stages_[i].x);
  }
  setAccessibleName(tr("Resolution stages"));
  setAccessibleDescription(parts.join(QStringLiteral(", ")));
  update();
}

// Stages count from 1; a number with no bar marks nothing.
void StageBars::setLive(int stage) {
  live_ = stage;
  update();
}

void StageBars::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int n = static_cast<int>(stages_.size());
  if (n == 0) return;
  const QFontMetrics fm = fontMetrics();
  const double top = fm.height() + 4, bottom = height() - 2 * fm.height() - 6;
  const double slot = static_cast<double>(width()) / n;
  const double barWidth = std::min(slot * 0.6, 48.0);
  // As tall as the stage's resolution, against the highest in use.
  int highest = 1;
  for (const Stage& s : stages_) highest = std::max(highest, s.x);
  for (int i = 0; i < n; ++i) {
    const Stage& s = stages_[static_cast<size_t>(i)];
    const double h = std::max(4.0, (bottom - top - fm.height()) * s.x / highest);
    const QRectF bar(slot * i + (slot - barWidth) / 2, bottom - h, barWidth, h);
    const bool active = i + 1 == active_;
    p.setPen(QPen(palette().color(active ? QPalette::Highlight : QPalette::Mid), active ? 3 : 1));
    p.setBrush(s.color);
    p.drawRoundedRect(bar, 3, 3);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(slot * i, bar.top() - fm.height() - 2, slot, fm.height()), Qt::AlignCenter,
               QString::number(s.x));
    QString label = QString::number(i + 1);
    if (active) label = tr("%1 (active)").arg(i + 1);
    if (i + 1 == live_) label += QStringLiteral(" ●");
    QFont f = font();
    f.setBold(active || i + 1 == live_);
    p.setFont(f);
    p.drawText(QRectF(slot * i, bottom + 4, slot, fm.height()), Qt::AlignCenter, label);
    p.setFont(font());
  }
  // The legend: what the outline and the mark mean.
  const QString legend =
      live_ ? tr("DPI per stage · outlined: active stage · ●: the mouse runs it now")
            : tr("DPI per stage · outlined: active stage");
  p.drawText(QRectF(0, height() - fm.height(), width(), fm.height()), Qt::AlignCenter,
             fm.elidedText(legend, Qt::ElideRight, width()));
}

void PerformancePage::refresh() {
  const int profile = context().profile();
  context().profiles().read(this, profile, tr("Reading profile %1").arg(profile),
                            [this, profile](uint8_t result) {
                              if (!check(result, tr("Reading the profile"))) return;
                              // Edits still here (their write failed, or the
                              // mouse left and came back) stay on the page
                              // rather than give way to what it holds.
                              const auto number = static_cast<uint32_t>(profile);
                              if (unsaved() && number == profile_) return;
                              profile_ = number;
                              show(*context().profiles().record(profile));
                              setHasData(true);
                            });
}

void PerformancePage::show(const ProfileData& data) {
  showing_ = true;
  rate_->setCurrentIndex(rate_->findData(RateFromCode(data.reportRate)));
  responseTime_->setValue(data.buttonResponseTime);
  lod_->setCurrentIndex(data.liftOffDistance ? 1 : 0);
  stageCount_->setValue(data.stages.stageCount);
  activeStage_->setValue(data.stages.activeStage);
  for (int i = 0; i < 6; ++i) {
    const DpiStage& s = data.stages.stage[i];
    dpiX_[i]->setValue(s.dpiX);
    dpiY_[i]->setValue(s.dpiY);
    colors_[i]->setColor(QColor(s.red, s.green, s.blue));
  }
  {
    const QSignalBlocker block(angleSnapping_);
    angleSnapping_->setTristate(true);
    angleSnapping_->setCheckState(Qt::PartiallyChecked);
  }
  showing_ = false;
  touched_.clear();
  updateStages();
  setUnsaved(false);
}

void PerformancePage::recordChanged(int profile) {
  if (profile_ == 0 || profile != static_cast<int>(profile_) || unsaved()) return;
  if (const auto record = context().profiles().record(profile)) show(*record);
}

ProfileModel::Change PerformancePage::change() const {
  auto touched = [this](const QObject* control) { return touched_.count(control) != 0; };
  // The values of the controls the user touched, and nothing else.
  std::optional<int32_t> rate;
  std::optional<uint8_t> responseTime, stageCount, activeStage;
  std::optional<uint32_t> lod;
  // The mouse takes even times; an odd one read back is refused, not rounded.
  if (touched(rate_)) rate = RateCode(rate_->currentData().toInt());
  if (touched(responseTime_)) responseTime = static_cast<uint8_t>(responseTime_->value());
  if (touched(lod_)) lod = static_cast<uint32_t>(lod_->currentData().toInt());
  if (touched(stageCount_)) stageCount = static_cast<uint8_t>(stageCount_->value());
  if (touched(activeStage_)) activeStage = static_cast<uint8_t>(activeStage_->value());
  std::array<std::optional<uint16_t>, 6> dpiX, dpiY;
  std::array<std::optional<QColor>, 6> colors;
  for (size_t i = 0; i < 6; ++i) {
    if (touched(dpiX_[i])) dpiX[i] = static_cast<uint16_t>(dpiX_[i]->value());
    if (touched(dpiY_[i])) dpiY[i] = static_cast<uint16_t>(dpiY_[i]->value());
    if (touched(colors_[i])) colors[i] = colors_[i]->color();
  }
  return [=](ProfileData& data) {
    if (rate) data.reportRate = *rate;
    if (responseTime) data.buttonResponseTime = *responseTime;
    if (lod) data.liftOffDistance = *lod;
    if (stageCount) data.stages.stageCount = *stageCount;
    if (activeStage) data.stages.activeStage = *activeStage;
    for (size_t i = 0; i < 6; ++i) {
      DpiStage& s = data.stages.stage[i];
      if (dpiX[i]) s.dpiX = *dpiX[i];
      if (dpiY[i]) s.dpiY = *dpiY[i];
      if (colors[i]) {
        s.red = static_cast<uint8_t>(colors[i]->red());
        s.green = static_cast<uint8_t>(colors[i]->green());
        s.blue = static_cast<uint8_t>(colors[i]->blue());
      }
    }
  };
}

bool PerformancePage::touchedPerformance() const {
  auto touched = [this](const QObject* control) { return touched_.count(control) != 0; };
  bool any = touched(rate_) || touched(responseTime_) || touched(lod_) || touched(stageCount_) ||
             touched(activeStage_);
  for (size_t i = 0; i < 6; ++i) {
    any = any || touched(dpiX_[i]) || touched(dpiY_[i]) || touched(colors_[i]);
  }
  return any;
}

void PerformancePage::apply() {
  if (profile_ == 0) return;
  // The profile the values were read from, whatever the header shows now.
  const uint32_t profile = profile_;
  const ProfileModel::Change edit = change();
  // The record read, with what the user touched put in; nothing else is
  // rebuilt from the controls.
  const std::optional<ProfileData> written =
      context().profiles().edited(static_cast<int>(profile), edit);
  if (!written) return;
  const bool performance = touchedPerformance();
  // The mouse never reports angle snapping: it is written only when set.
  const bool snapping =
      touched_.count(angleSnapping_) != 0 && angleSnapping_->checkState() != Qt::PartiallyChecked;
  const uint32_t snappingValue = angleSnapping_->checkState() == Qt::Checked ? 1 : 0;
  if (!performance && !snapping) {
    setUnsaved(false);
    return;
  }
  if (!beginCommand()) return;
  const int32_t rate = RateFromCode(written->reportRate);
  const uint32_t responseTime = written->buttonResponseTime;
  const uint32_t lod = written->liftOffDistance;
  const DpiStages stages = written->stages;
  worker().call(
      this, tr("Writing the performance settings of profile %1").arg(profile),
      [=] {
        Written w;
        w.performance = performance ? orvin::host::Dll().Set_performance_settings(
                                          profile, rate, responseTime, lod, stages)
                                    : kDone;
        w.angleSnapping =
            snapping ? orvin::host::Dll().Set_angle_snapping(profile, snappingValue) : kDone;
        return w;
      },
      [this, profile, edit](const Written& w) {
        endCommand();
        if (check(w.performance, tr("Writing the performance settings")) &&
            check(w.angleSnapping, tr("Setting angle snapping"))) {
          // What was written is what the mouse holds now.
          context().profiles().wrote(static_cast<int>(profile), edit);
          touched_.clear();
          setUnsaved(false);
          context().say(tr("Performance settings of profile %1 applied.").arg(profile));
          emit wroteMouse();
        }
      });
}

}  // namespace orvin::app
