#include "app/lighting_page.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

#include "hosts/library.h"

namespace orvin::app {
namespace {

// The host's effect numbers the mouse knows; every other number is shown
// by the mouse as effect 6.
constexpr int kEffects[] = {0, 1, 2, 4, 5, 6, 7, 9, 15, 19};

struct ReadBack {
  uint8_t result = 0;
  LightingSettings lighting{};
};

QSpinBox* Spin(QWidget* parent, const QString& name, const QString& accessible) {
  auto* s = new QSpinBox(parent);
  s->setRange(0, 255);
  s->setObjectName(name);
  s->setAccessibleName(accessible);
  return s;
}

}  // namespace

LightingPage::LightingPage(AppContext& context, QWidget* parent)
    : Page(context, tr("Lighting"), parent) {
  auto* layout = new QVBoxLayout(body());

  auto* effectBox = new QGroupBox(tr("Effect"), body());
  auto* form = new QFormLayout(effectBox);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  effect_ = new QComboBox(effectBox);
  effect_->setObjectName(QStringLiteral("effect"));
  effect_->setAccessibleName(tr("Lighting effect"));
  for (int e : kEffects) effect_->addItem(tr("Effect %1").arg(e), e);
  option_ = Spin(effectBox, QStringLiteral("effectOption"), tr("Effect option"));
  valueA_ = Spin(effectBox, QStringLiteral("effectValueA"), tr("Effect value A"));
  valueB_ = Spin(effectBox, QStringLiteral("effectValueB"), tr("Effect value B"));
  valueC_ = Spin(effectBox, QStringLiteral("effectValueC"), tr("Effect value C"));
  form->addRow(tr("&Effect:"), effect_);
  form->addRow(tr("&Option:"), option_);
  form->addRow(tr("Value &A:"), valueA_);
  form->addRow(tr("Value &B:"), valueB_);
  form->addRow(tr("Value &C:"), valueC_);
  layout->addWidget(effectBox);

  auto* colorBox = new QGroupBox(tr("Colours"), body());
  auto* grid = new QGridLayout(colorBox);
  for (int i = 0; i < 13; ++i) {
    colors_[i] = new ColorButton(dialogs(), colorBox);
    colors_[i]->setObjectName(QStringLiteral("lightingColor%1").arg(i + 1));
    colors_[i]->setAccessibleName(tr("Lighting colour %1").arg(i + 1));
    grid->addWidget(colors_[i], i / 7, i % 7);
    connect(colors_[i], &ColorButton::colorEdited, this, &LightingPage::edited);
  }
  layout->addWidget(colorBox);

  auto* row = new QHBoxLayout();
  state_ = new QLabel(body());
  state_->setObjectName(QStringLiteral("lightingState"));
  auto* revert = new QPushButton(tr("Re&vert"), body());
  revert->setObjectName(QStringLiteral("revertLighting"));
  revert->setAccessibleName(tr("Show the stored lighting again"));
  auto* save = new QPushButton(tr("&Save"), body());
  save->setObjectName(QStringLiteral("saveLighting"));
  save->setAccessibleName(tr("Store the lighting in the profile"));
  row->addWidget(state_, 1);
  row->addWidget(revert);
  row->addWidget(save);
  layout->addLayout(row);
  layout->addStretch();

  connect(effect_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    limitOption();
    edited();
  });
  for (QSpinBox* s : {option_, valueA_, valueB_, valueC_}) {
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this, &LightingPage::edited);
  }
  connect(save, &QPushButton::clicked, this, &LightingPage::save);
  connect(revert, &QPushButton::clicked, this, [this] {
    leave();
    show(stored_);
  });
}

// The mouse takes options 1 to 7 for effect 1 and 1 to 2 for effect 19.
void LightingPage::limitOption() {
  const int e = effect_->currentData().toInt();
  const int max = e == 1 ? 7 : e == 19 ? 2 : 255;
  option_->setRange(e == 1 || e == 19 ? 1 : 0, max);
}

LightingSettings LightingPage::current() const {
  LightingSettings l{};
  l.effect = effect_->currentData().toInt();
  for (int i = 0; i < 13; ++i) {
    const QColor c = colors_[i]->color();
    l.colors[3 * i] = static_cast<uint8_t>(c.red());
    l.colors[3 * i + 1] = static_cast<uint8_t>(c.green());
    l.colors[3 * i + 2] = static_cast<uint8_t>(c.blue());
  }
  l.effectOption = static_cast<uint8_t>(option_->value());
  l.effectValueA = static_cast<uint8_t>(valueA_->value());
  l.effectValueB = static_cast<uint8_t>(valueB_->value());
  l.effectValueC = static_cast<uint8_t>(valueC_->value());
  return l;
}

void LightingPage::show(const LightingSettings& l) {
  showing_ = true;
  int index = effect_->findData(static_cast<int>(l.effect));
  if (index < 0) index = effect_->findData(6);
  effect_->setCurrentIndex(index);
  limitOption();
  option_->setValue(l.effectOption);
  valueA_->setValue(l.effectValueA);
  valueB_->setValue(l.effectValueB);
  valueC_->setValue(l.effectValueC);
  for (int i = 0; i < 13; ++i) {
    colors_[i]->setColor(QColor(l.colors[3 * i], l.colors[3 * i + 1], l.colors[3 * i + 2]));
  }
  showing_ = false;
  unsaved_ = false;
  state_->setText(tr("Shows what profile %1 has stored.").arg(profile_));
}

void LightingPage::edited() {
  if (showing_ || profile_ == 0) return;
  unsaved_ = true;
  state_->setText(tr("Previewing on the mouse; not saved."));
  worker().preview(profile_, current());
}

void LightingPage::refresh() {
  const uint32_t profile = static_cast<uint32_t>(context().profile());
  worker().call(
      this, tr("Reading the lighting of profile %1").arg(profile),
      [profile] {
        ReadBack r;
        auto data = std::make_unique<ProfileData>();
        r.result = orvin::host::Dll().Read_profile_data(profile, data.get());
        if (r.result == RESULT_OK) r.lighting = data->lighting;
        return r;
      },
      [this, profile](const ReadBack& r) {
        if (!check(r.result, tr("Reading the lighting"))) return;
        profile_ = profile;
        stored_ = r.lighting;
        show(stored_);
      });
}

void LightingPage::leave() {
  if (!unsaved_ || profile_ == 0) return;
  // The preview is the mouse's until told otherwise: store what it held
  // before, so it shows that again.
  const uint32_t profile = profile_;
  const LightingSettings stored = stored_;
  unsaved_ = false;
  worker().run(tr("Restoring the stored lighting"), [profile, stored] {
    orvin::host::Dll().Update_lighting_settings(profile, &stored);
  });
  show(stored_);
}

void LightingPage::save() {
  if (profile_ == 0) return;
  const uint32_t profile = profile_;
  const LightingSettings lighting = current();
  worker().call(
      this, tr("Saving the lighting"),
      [profile, lighting] {
        return orvin::host::Dll().Update_lighting_settings(profile, &lighting);
      },
      [this, lighting](uint8_t result) {
        if (!check(result, tr("Saving the lighting"))) return;
        stored_ = lighting;
        unsaved_ = false;
        state_->setText(tr("Saved in profile %1.").arg(profile_));
      });
}

}  // namespace orvin::app
