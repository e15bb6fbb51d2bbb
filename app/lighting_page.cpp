// SPDX-License-Identifier: MIT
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

// The range matches the single byte that current() casts each value to, so the cast loses nothing.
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
  layout->addWidget(buildEffectGroup());
  layout->addWidget(buildColoursGroup());
  QPushButton* revert = nullptr;
  QPushButton* save = nullptr;
  layout->addLayout(buildEditRow(&revert, &save));
  layout->addStretch();
  setEditButtons(save, revert);

  connect(effect_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    limitOption();
    edited();
  });
  for (QSpinBox* s : {option_, valueA_, valueB_, valueC_}) {
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this, &LightingPage::edited);
  }
  connect(save, &QPushButton::clicked, this, &LightingPage::save);
  connect(revert, &QPushButton::clicked, this, &LightingPage::discardEdits);
  connect(&context.profiles(), &ProfileModel::changed, this, &LightingPage::recordChanged);
  limitOption();
  setEmptyText(
      tr("Nothing read yet: the lighting effect and the 13 colours of the profile "
         "show here once the mouse is connected."));
}

// The effect, its option and its three values.
QGroupBox* LightingPage::buildEffectGroup() {
  auto* effectBox = new QGroupBox(tr("Effect"), body());
  auto* form = new QFormLayout(effectBox);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  effect_ = new QComboBox(effectBox);
  effect_->setObjectName(QStringLiteral("effect"));
  effect_->setAccessibleName(tr("Lighting effect"));
  // The mouse gives the effects their look, and no names: each is "its
  // own", and what is known of it is the range of its option.
  for (int e : kEffects) {
    if (e == 1) {
      effect_->addItem(tr("Effect %1 (the mouse's own; option 1 to 7)").arg(e), e);
    } else if (e == 19) {
      effect_->addItem(tr("Effect %1 (the mouse's own; option 1 or 2)").arg(e), e);
    } else {
      effect_->addItem(tr("Effect %1 (the mouse's own)").arg(e), e);
    }
  }
  option_ = Spin(effectBox, QStringLiteral("effectOption"), tr("Effect option"));
  valueA_ = Spin(effectBox, QStringLiteral("effectValueA"), tr("First effect value"));
  valueB_ = Spin(effectBox, QStringLiteral("effectValueB"), tr("Second effect value"));
  valueC_ = Spin(effectBox, QStringLiteral("effectValueC"), tr("Third effect value"));
  optionMeaning_ = new QLabel(effectBox);
  optionMeaning_->setObjectName(QStringLiteral("optionMeaning"));
  optionMeaning_->setWordWrap(true);
  form->addRow(tr("&Effect:"), effect_);
  form->addRow(tr("&Option:"), option_);
  form->addRow(QString(), optionMeaning_);
  form->addRow(tr("Fi&rst value (0 to 255):"), valueA_);
  form->addRow(tr("Secon&d value (0 to 255):"), valueB_);
  form->addRow(tr("&Third value (0 to 255):"), valueC_);
  return effectBox;
}

// The 13 colours, each edited with its dialog.
QGroupBox* LightingPage::buildColoursGroup() {
  auto* colorBox = new QGroupBox(tr("Colours"), body());
  auto* grid = new QGridLayout(colorBox);
  for (int i = 0; i < 13; ++i) {
    colors_[i] = new ColorButton(dialogs(), colorBox);
    colors_[i]->setObjectName(QStringLiteral("lightingColor%1").arg(i + 1));
    colors_[i]->setAccessibleName(tr("Lighting colour %1").arg(i + 1));
    auto* number = new QLabel(QString::number(i + 1), colorBox);
    number->setAlignment(Qt::AlignCenter);
    grid->addWidget(number, 2 * (i / 7), i % 7);
    grid->addWidget(colors_[i], 2 * (i / 7) + 1, i % 7);
    connect(colors_[i], &ColorButton::colorEdited, this, &LightingPage::edited);
    connect(colors_[i], &ColorButton::aboutToChoose, this, [this] {
      beforeDialog_ = {unsaved(), state_->text()};
    });
    connect(colors_[i], &ColorButton::cancelled, this, &LightingPage::colorCancelled);
  }
  auto* previewNote =
      new QLabel(tr("The preview on the mouse shows colours 1 to 8 and the first two "
                    "values; colours 9 to 13, the option and the third value show "
                    "once applied."),
                 colorBox);
  previewNote->setWordWrap(true);
  grid->addWidget(previewNote, 4, 0, 1, 7);
  return colorBox;
}

// What the mouse shows (stored, previewed), then Revert and Apply.
QHBoxLayout* LightingPage::buildEditRow(QPushButton** revert, QPushButton** save) {
  auto* row = new QHBoxLayout();
  state_ = new QLabel(body());
  state_->setObjectName(QStringLiteral("lightingState"));
  state_->setWordWrap(true);
  *revert = new QPushButton(tr("Re&vert"), body());
  (*revert)->setObjectName(QStringLiteral("revertLighting"));
  (*revert)->setAccessibleName(tr("Show the stored lighting again"));
  *save = new QPushButton(tr("&Apply"), body());
  (*save)->setObjectName(QStringLiteral("saveLighting"));
  (*save)->setAccessibleName(tr("Store the lighting in the profile"));
  row->addWidget(state_, 1);
  row->addWidget(*revert);
  row->addWidget(*save);
  return row;
}

// The mouse takes options 1 to 7 for effect 1 and 1 to 2 for effect 19.
void LightingPage::limitOption() {
  const int e = effect_->currentData().toInt();
  const int max = e == 1 ? 7 : e == 19 ? 2 : 255;
  // The spin box pulls its value into the new range: option 200 becomes 7 when effect 1 is chosen,
  // and option 0 becomes 1. Such a change emits valueChanged and so counts as an edit, unless
  // show() is filling the controls.
  option_->setRange(e == 1 || e == 19 ? 1 : 0, max);
  optionMeaning_->setText(e == 1 || e == 19
                              ? tr("This effect takes an option from %1 to %2; the mouse stores a "
                                   "value outside as the nearest one.")
                                    .arg(option_->minimum())
                                    .arg(max)
                              : tr("This effect's option goes to the mouse as it is (0 to 255)."));
}

LightingSettings LightingPage::current() const {
  // The stored record, with only what the user touched changed.
  LightingSettings l = stored();
  auto touched = [this](const QObject* control) { return touched_.count(control) != 0; };
  if (touched(effect_)) l.effect = effect_->currentData().toInt();
  for (int i = 0; i < 13; ++i) {
    if (!touched(colors_[i])) continue;
    const QColor c = colors_[i]->color();
    l.colors[3 * i] = static_cast<uint8_t>(c.red());
    l.colors[3 * i + 1] = static_cast<uint8_t>(c.green());
    l.colors[3 * i + 2] = static_cast<uint8_t>(c.blue());
  }
  if (touched(option_)) l.effectOption = static_cast<uint8_t>(option_->value());
  if (touched(valueA_)) l.effectValueA = static_cast<uint8_t>(valueA_->value());
  if (touched(valueB_)) l.effectValueB = static_cast<uint8_t>(valueB_->value());
  if (touched(valueC_)) l.effectValueC = static_cast<uint8_t>(valueC_->value());
  return l;
}

void LightingPage::show(const LightingSettings& l) {
  shown_ = l;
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
  touched_.clear();
  setUnsaved(false);
  state_->setText(tr("Shows what profile %1 has stored.").arg(profile_));
}

void LightingPage::edited() {
  if (showing_ || profile_ == 0) return;
  if (const QObject* control = sender()) touched_.insert(control);
  setUnsaved(true);
  state_->setText(tr("Previewing on the mouse; not applied."));
  worker().preview(profile_, current());
}

// A cancelled colour dialog leaves the page as it was before the dialog:
// the colour (the button has put it back), the mouse and the message.
void LightingPage::colorCancelled() {
  if (profile_ == 0) return;
  if (beforeDialog_.unsaved) {
    worker().preview(profile_, current());
  } else {
    restoreStored();
    touched_.clear();
    setUnsaved(false);
  }
  state_->setText(beforeDialog_.message);
}

void LightingPage::refresh() {
  const int profile = context().profile();
  context().profiles().read(this, profile, tr("Reading the lighting of profile %1").arg(profile),
                            [this, profile](uint8_t result) {
                              if (!check(result, tr("Reading the lighting"))) return;
                              profile_ = static_cast<uint32_t>(profile);
                              show(stored());
                              setHasData(true);
                            });
}

void LightingPage::recordChanged(int profile) {
  if (profile_ == 0 || profile != static_cast<int>(profile_) || unsaved()) return;
  if (!context().profiles().record(profile)) return;
  // The same lighting again (another page's write) leaves the page as it is.
  const LightingSettings newest = stored();
  if (std::memcmp(&shown_, &newest, sizeof newest) != 0) show(newest);
}

LightingSettings LightingPage::stored() const {
  const std::shared_ptr<const ProfileData> record =
      context().profiles().record(static_cast<int>(profile_));
  return record ? record->lighting : LightingSettings{};
}

// The preview is the mouse's until told otherwise: store what it held
// before, so it shows that again.
void LightingPage::restoreStored() {
  const uint32_t profile = profile_;
  const LightingSettings stored = this->stored();
  worker().run(tr("Restoring the stored lighting"), [profile, stored] {
    orvin::host::Dll().Update_lighting_settings(profile, &stored);
  });
}

void LightingPage::discardEdits() {
  if (!unsaved() || profile_ == 0) return;
  restoreStored();
  show(stored());
}

void LightingPage::save() {
  if (profile_ == 0 || !beginCommand()) return;
  const uint32_t profile = profile_;
  const LightingSettings lighting = current();
  worker().call(
      this, tr("Saving the lighting of profile %1").arg(profile),
      [profile, lighting] {
        return orvin::host::Dll().Update_lighting_settings(profile, &lighting);
      },
      [this, lighting, profile](uint8_t result) {
        endCommand();
        if (!check(result, tr("Saving the lighting"))) return;
        // The whole lighting was written: the mouse holds it now.
        context().profiles().wrote(static_cast<int>(profile),
                                   [lighting](ProfileData& data) { data.lighting = lighting; });
        // Edits made while the write ran stay unsaved.
        const LightingSettings now = current();
        if (std::memcmp(&now, &lighting, sizeof now) == 0) {
          touched_.clear();
          setUnsaved(false);
        }
        state_->setText(tr("Stored in profile %1.").arg(profile_));
        context().say(tr("Lighting of profile %1 applied.").arg(profile));
      });
}

}  // namespace orvin::app
