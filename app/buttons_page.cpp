// SPDX-License-Identifier: MIT
#include "app/buttons_page.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "app/keymap.h"
#include "hosts/library.h"

namespace orvin::app {
namespace {

// Action types of a button record, and the functions the page names.
constexpr int kTypeKey = ACTION_KEY;
constexpr int kTypeMacro = ACTION_MACRO;
constexpr int kTypeApplication = ACTION_APPLICATION;
constexpr int kTypeMouse = ACTION_MOUSE;
constexpr int kTypeDpi = ACTION_DPI;
constexpr int kTypeMedia = ACTION_MEDIA;
constexpr uint8_t kRunProgram = APP_RUN_PROGRAM;
constexpr uint8_t kRunBrowser = APP_RUN_BROWSER;
constexpr uint8_t kDpiSet = DPI_SET;
constexpr uint8_t kLeftClick = 1;
// Must stay equal to the size of targets_ in the header, since refresh assigns one array to the
// other.
constexpr int kLaunchButtons = 6;
constexpr int kMaxTarget = 1024;

struct Function {
  int number;
  const char* name;
};
constexpr Function kMouseFunctions[] = {
    {1, QT_TRANSLATE_NOOP("Buttons", "Left click")},
    {2, QT_TRANSLATE_NOOP("Buttons", "Right click")},
    {4, QT_TRANSLATE_NOOP("Buttons", "Middle click")},
    {8, QT_TRANSLATE_NOOP("Buttons", "Button 4 (back)")},
    {16, QT_TRANSLATE_NOOP("Buttons", "Button 5 (forward)")},
    // Functions the mouse gives no name; their meaning is its own.
    {17, QT_TRANSLATE_NOOP("Buttons", "Function 17 (the mouse's own)")},
    {18, QT_TRANSLATE_NOOP("Buttons", "Function 18 (the mouse's own)")},
    {19, QT_TRANSLATE_NOOP("Buttons", "Function 19 (the mouse's own)")},
    {21, QT_TRANSLATE_NOOP("Buttons", "Function 21 (the mouse's own)")},
    {22, QT_TRANSLATE_NOOP("Buttons", "Function 22 (the mouse's own)")},
};
constexpr Function kMediaFunctions[] = {
    {1, QT_TRANSLATE_NOOP("Buttons", "Media player")},
    {2, QT_TRANSLATE_NOOP("Buttons", "Play / pause")},
    {3, QT_TRANSLATE_NOOP("Buttons", "Next track")},
    {4, QT_TRANSLATE_NOOP("Buttons", "Previous track")},
    {5, QT_TRANSLATE_NOOP("Buttons", "Stop")},
    {6, QT_TRANSLATE_NOOP("Buttons", "Mute")},
    {7, QT_TRANSLATE_NOOP("Buttons", "Volume up")},
    {8, QT_TRANSLATE_NOOP("Buttons", "Volume down")},
};
constexpr Function kDpiFunctions[] = {
    {0, QT_TRANSLATE_NOOP("Buttons", "Resolution function 0 (the mouse's own)")},
    {1, QT_TRANSLATE_NOOP("Buttons", "Resolution function 1 (the mouse's own)")},
    {3, QT_TRANSLATE_NOOP("Buttons", "Resolution function 3 (the mouse's own)")},
    {4, QT_TRANSLATE_NOOP("Buttons", "Resolution function 4 (the mouse's own)")},
    {kDpiSet, QT_TRANSLATE_NOOP("Buttons", "Set a resolution")},
};

template <size_t N>
QComboBox* FunctionBox(QWidget* parent, const Function (&functions)[N], const QString& name,
                       const QString& accessible) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setAccessibleName(accessible);
  // As wide as the column allows, not as the longest name: the page fits
  // 1024 px in every language (the list shows the names in full).
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(14);
  box->view()->setAccessibleName(accessible);
  for (const Function& f : functions) {
    box->addItem(QCoreApplication::translate("Buttons", f.name), f.number);
  }
  return box;
}

template <size_t N>
QString FunctionName(const Function (&functions)[N], int number) {
  for (const Function& f : functions) {
    if (f.number == number) return QCoreApplication::translate("Buttons", f.name);
  }
  return QObject::tr("function %1 (the mouse's own)").arg(number);
}

// What one read hands from the worker to the page. The profile record sits behind a shared_ptr, so
// copying this struct does not copy the record. The targets are filled only when result is
// RESULT_OK.
struct ButtonsReadBack {
  uint8_t result = 0;
  std::shared_ptr<ProfileData> data;
  std::array<QByteArray, kLaunchButtons> targets;
};

// A stored launch block is the target followed by zeros.
QByteArray Target(const uint8_t* slot) {
  // Counts back from the end, so only the zeros behind the last other byte are dropped: "abc" and
  // 1021 zeros give 3 bytes, and an all-zero block gives an empty array. The QByteArray copies the
  // bytes, which lets refresh free the block.
  int n = kMaxTarget;
  while (n > 0 && slot[n - 1] == 0) --n;
  return QByteArray(reinterpret_cast<const char*>(slot), n);
}

// Maps a stored record to the editor that can show it. Whatever has no editor ends as kOther,
// including an application action with a byte other than the two launch codes.
ButtonsPage::Kind KindOf(const ButtonSetting& b) {
  switch (b.actionType) {
    case kTypeKey: return ButtonsPage::kKey;
    case kTypeMacro: return ButtonsPage::kMacro;
    case kTypeMouse: return ButtonsPage::kMouse;
    case kTypeMedia: return ButtonsPage::kMedia;
    case kTypeDpi: return ButtonsPage::kDpi;
    case kTypeApplication:
      if (b.actionByte == kRunProgram) return ButtonsPage::kProgram;
      if (b.actionByte == kRunBrowser) return ButtonsPage::kWeb;
      return ButtonsPage::kOther;
    default: return ButtonsPage::kOther;
  }
}

}  // namespace

QString DescribeButton(const ButtonSetting& b) {
  switch (KindOf(b)) {
    case ButtonsPage::kKey: return QObject::tr("key %1").arg(VirtualKeyName(b.actionValue));
    case ButtonsPage::kMouse: return FunctionName(kMouseFunctions, b.actionByte);
    case ButtonsPage::kMedia: return FunctionName(kMediaFunctions, b.actionByte);
    case ButtonsPage::kDpi:
      return b.actionByte == kDpiSet ? QObject::tr("resolution %1").arg(b.actionValue)
                                     : FunctionName(kDpiFunctions, b.actionByte);
    case ButtonsPage::kProgram: return QObject::tr("launch a program");
    case ButtonsPage::kWeb: return QObject::tr("open a web address");
    case ButtonsPage::kMacro: return QObject::tr("macro of %n event(s)", nullptr, b.eventCount);
    default:
      return QObject::tr("action %1, function %2 (the mouse's own)")
          .arg(b.actionType)
          .arg(b.actionByte);
  }
}

ButtonsPage::ButtonsPage(AppContext& context, QWidget* parent)
    : Page(context, tr("Buttons"), parent) {
  auto* layout = new QHBoxLayout(body());
  layout->addLayout(buildDrawingColumn(), 2);
  auto* right = new QVBoxLayout();
  right->addLayout(buildButtonChoice());
  right->addWidget(buildActionEditor(), 1);
  QPushButton* revert = nullptr;
  QPushButton* apply = nullptr;
  right->addLayout(buildEditRow(&revert, &apply));
  layout->addLayout(right, 3);
  connectControls(revert, apply);
  connectEdits();
  connect(&context.profiles(), &ProfileModel::changed, this, &ButtonsPage::recordChanged);
  showButton();
  setEmptyText(
      tr("Nothing read yet: the 18 buttons of the profile and their actions show "
         "here once the mouse is connected."));
}

// The drawing of the mouse, whose buttons choose the button.
QVBoxLayout* ButtonsPage::buildDrawingColumn() {
  auto* left = new QVBoxLayout();
  drawing_ = new MouseDrawing(body());
  left->addWidget(drawing_, 1);
  auto* note = new QLabel(
      tr("Schematic view from above; the thumb-side buttons are drawn on the left."), body());
  note->setWordWrap(true);
  left->addWidget(note);
  return left;
}

// The button chosen and what it is assigned now.
QFormLayout* ButtonsPage::buildButtonChoice() {
  auto* choose = new QFormLayout();
  buttonChoice_ = new QComboBox(body());
  buttonChoice_->setObjectName(QStringLiteral("buttonChoice"));
  buttonChoice_->setAccessibleName(tr("Button"));
  for (int b = 1; b <= ORVIN_BUTTON_COUNT; ++b) buttonChoice_->addItem(tr("Button %1").arg(b), b);
  current_ = new QLabel(body());
  current_->setObjectName(QStringLiteral("buttonCurrent"));
  choose->addRow(tr("B&utton:"), buttonChoice_);
  choose->addRow(tr("Assigned now:"), current_);
  return choose;
}

// The kind of the new action and, below it, the editor of that kind.
QGroupBox* ButtonsPage::buildActionEditor() {
  auto* action = new QGroupBox(tr("New action"), body());
  auto* actionLayout = new QVBoxLayout(action);
  kind_ = new QComboBox(action);
  kind_->setObjectName(QStringLiteral("actionKind"));
  kind_->setAccessibleName(tr("Kind of action"));
  kind_->addItems({tr("Mouse function"), tr("Key"), tr("Media key"), tr("Resolution function"),
                   tr("Launch a program"), tr("Open a web address"), tr("Macro"),
                   tr("Keep the current action")});
  actionLayout->addWidget(kind_);
  editors_ = new QStackedWidget(action);
  actionLayout->addWidget(editors_, 1);

  mouseFunction_ =
      FunctionBox(editors_, kMouseFunctions, QStringLiteral("mouseFunction"), tr("Mouse function"));
  key_ = new KeyCaptureButton(editors_);
  media_ = FunctionBox(editors_, kMediaFunctions, QStringLiteral("mediaFunction"), tr("Media key"));
  QWidget* dpi = buildDpiEditor();
  QWidget* program = buildProgramEditor();
  web_ = new QLineEdit(editors_);
  web_->setObjectName(QStringLiteral("webAddress"));
  web_->setAccessibleName(tr("Web address to open"));
  web_->setPlaceholderText(QStringLiteral("https://"));
  macro_ = new MacroEditor(editors_);
  other_ = new QLabel(tr("The button keeps its current action."), editors_);
  other_->setWordWrap(true);
  // One page of the stack per kind, in the order of the kinds' list.
  for (QWidget* w : std::initializer_list<QWidget*>{mouseFunction_, key_, media_, dpi, program,
                                                    web_, macro_, other_}) {
    auto* page = new QWidget(editors_);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(w, w == macro_ ? 1 : 0);
    if (w != macro_) pageLayout->addStretch();
    editors_->addWidget(page);
  }
  return action;
}

// A resolution function, with the resolution that "set" sets.
QWidget* ButtonsPage::buildDpiEditor() {
  auto* dpi = new QWidget(editors_);
  auto* dpiLayout = new QFormLayout(dpi);
  dpiFunction_ =
      FunctionBox(dpi, kDpiFunctions, QStringLiteral("dpiFunction"), tr("Resolution function"));
  dpiValue_ = new QSpinBox(dpi);
  dpiValue_->setObjectName(QStringLiteral("dpiValue"));
  dpiValue_->setAccessibleName(tr("Resolution to set"));
  dpiValue_->setRange(50, 26000);
  dpiValue_->setSingleStep(50);
  dpiValue_->setValue(800);
  dpiLayout->addRow(tr("Function:"), dpiFunction_);
  dpiLayout->addRow(tr("Resolution:"), dpiValue_);
  return dpi;
}

// The program to launch, typed or chosen with Browse.
QWidget* ButtonsPage::buildProgramEditor() {
  auto* program = new QWidget(editors_);
  auto* programLayout = new QHBoxLayout(program);
  program_ = new QLineEdit(program);
  program_->setObjectName(QStringLiteral("programPath"));
  program_->setAccessibleName(tr("Program to launch"));
  auto* browse = new QPushButton(tr("&Browse…"), program);
  browse->setObjectName(QStringLiteral("browseProgram"));
  browse->setAccessibleName(tr("Choose the program"));
  programLayout->addWidget(program_, 1);
  programLayout->addWidget(browse);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString path = dialogs().openFile(this, tr("Program to launch"), tr("All files (*)"));
    if (!path.isEmpty()) program_->setText(path);
  });
  return program;
}

// Revert and Apply, right-aligned.
QHBoxLayout* ButtonsPage::buildEditRow(QPushButton** revert, QPushButton** apply) {
  auto* row = new QHBoxLayout();
  *revert = new QPushButton(tr("Re&vert"), body());
  (*revert)->setObjectName(QStringLiteral("revertButtons"));
  (*revert)->setAccessibleName(tr("Read the buttons back from the mouse"));
  *apply = new QPushButton(tr("&Apply"), body());
  (*apply)->setObjectName(QStringLiteral("applyButton"));
  (*apply)->setAccessibleName(tr("Assign the action to the button"));
  row->addStretch();
  row->addWidget(*revert);
  row->addWidget(*apply);
  return row;
}

// Choosing a button (on the drawing or in the list), a kind of action, a
// resolution function; Revert and Apply.
void ButtonsPage::connectControls(QPushButton* revert, QPushButton* apply) {
  connect(drawing_, &MouseDrawing::buttonSelected, this, &ButtonsPage::select);
  connect(buttonChoice_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { select(index + 1); });
  connect(kind_, qOverload<int>(&QComboBox::currentIndexChanged), editors_,
          &QStackedWidget::setCurrentIndex);
  connect(dpiFunction_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { dpiValue_->setEnabled(dpiFunction_->currentData().toInt() == kDpiSet); });
  dpiValue_->setEnabled(false);
  connect(revert, &QPushButton::clicked, this, &ButtonsPage::refresh);
  connect(apply, &QPushButton::clicked, this, &ButtonsPage::apply);
  setEditButtons(apply, revert);
}

// What the user changes in the editor is an edit of the chosen button.
void ButtonsPage::connectEdits() {
  auto edit = [this] {
    if (!showing_) setUnsaved(true);
  };
  for (QComboBox* box : {kind_, mouseFunction_, media_, dpiFunction_}) {
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, edit);
  }
  connect(dpiValue_, qOverload<int>(&QSpinBox::valueChanged), this, edit);
  connect(key_, &KeyCaptureButton::keyChosen, this, edit);
  connect(program_, &QLineEdit::textChanged, this, edit);
  connect(web_, &QLineEdit::textChanged, this, edit);
  connect(macro_, &MacroEditor::changed, this, edit);
}

void ButtonsPage::select(int button) {
  if (button < 1 || button > ORVIN_BUTTON_COUNT) return;
  if (button == button_) {
    if (buttonChoice_->currentIndex() != button - 1) buttonChoice_->setCurrentIndex(button - 1);
    return;
  }
  if (unsaved()) {
    bool stay = false;
    switch (dialogs().unsaved(this, title(),
                              tr("The new action of button %1 is not applied yet.").arg(button_),
                              deviceAvailable())) {
      // A write that fails keeps the edit, and the page stays on it.
      case Dialogs::Unsaved::kApply: stay = !applyAndWait(); break;
      case Dialogs::Unsaved::kDiscard: break;
      case Dialogs::Unsaved::kCancel: stay = true; break;
    }
    if (stay) {
      // Stay on the button being edited.
      drawing_->setSelected(button_);
      buttonChoice_->setCurrentIndex(button_ - 1);
      return;
    }
  }
  button_ = button;
  if (drawing_->selected() != button) drawing_->setSelected(button);
  if (buttonChoice_->currentIndex() != button - 1) buttonChoice_->setCurrentIndex(button - 1);
  showButton();
}

void ButtonsPage::showButton() {
  // The setters send the same change signals as the user does, and showing_ makes the edit handler
  // ignore them. Setting and clearing it here also covers the early return in showButtonControls.
  showing_ = true;
  showButtonControls();
  showing_ = false;
  setUnsaved(false);
}

void ButtonsPage::showButtonControls() {
  // Launches are stored for buttons 1 to 6 only.
  const bool launch = button_ <= kLaunchButtons;
  auto* model = qobject_cast<QStandardItemModel*>(kind_->model());
  if (model) {
    model->item(kProgram)->setEnabled(launch);
    model->item(kWeb)->setEnabled(launch);
  }
  const std::shared_ptr<const ProfileData> data = record();
  if (!data) {
    current_->setText(tr("not read yet"));
    return;
  }
  const ButtonSetting& b = data->buttons[button_ - 1];
  current_->setText(DescribeButton(b));
  Kind kind = KindOf(b);
  if ((kind == kProgram || kind == kWeb) && !launch) kind = kOther;
  kind_->setCurrentIndex(kind);
  switch (kind) {
    case kMouse:
      mouseFunction_->setCurrentIndex(std::max(0, mouseFunction_->findData(b.actionByte)));
      break;
    case kKey: key_->setVirtualKey(b.actionValue); break;
    case kMedia: media_->setCurrentIndex(std::max(0, media_->findData(b.actionByte))); break;
    case kDpi:
      dpiFunction_->setCurrentIndex(std::max(0, dpiFunction_->findData(b.actionByte)));
      if (b.actionByte == kDpiSet) dpiValue_->setValue(b.actionValue);
      break;
    case kProgram: program_->setText(QString::fromUtf8(targets_[button_ - 1])); break;
    case kWeb: web_->setText(QString::fromUtf8(targets_[button_ - 1])); break;
    case kMacro: {
      // The events of a macro are read back for buttons 1 to 6 only.
      const int count = std::min<int>(b.eventCount, ORVIN_MAX_MACRO_EVENTS);
      if (button_ <= kLaunchButtons) {
        macro_->setEvents(std::vector<MacroEvent>(b.events, b.events + count));
      } else {
        macro_->setEvents({});
        macro_->setNote(
            tr("The mouse does not report the events of a macro on buttons 7 to "
               "18; record or enter them again before you apply."));
      }
      break;
    }
    case kOther: break;
  }
}

void ButtonsPage::refresh() {
  const uint32_t profile = static_cast<uint32_t>(context().profile());
  worker().call(
      this, tr("Reading the buttons of profile %1").arg(profile),
      [profile] {
        ButtonsReadBack r;
        r.data = std::make_shared<ProfileData>();
        auto paths = std::make_unique<ProfilePathArea>();
        r.result = orvin::host::Dll().Read_profile_data_path(profile, r.data.get(), paths.get());
        if (r.result == RESULT_OK) {
          for (int k = 0; k < kLaunchButtons; ++k) r.targets[k] = Target(paths->pathSlot[k]);
        }
        return r;
      },
      [this, profile](const ButtonsReadBack& r) {
        if (!check(r.result, tr("Reading the buttons"))) return;
        context().profiles().hold(static_cast<int>(profile), *r.data);
        profile_ = profile;
        targets_ = r.targets;
        showLabels(*r.data);
        showButton();
        setHasData(true);
      });
}

void ButtonsPage::showLabels(const ProfileData& data) {
  std::array<QString, ORVIN_BUTTON_COUNT> labels;
  for (int b = 0; b < ORVIN_BUTTON_COUNT; ++b) labels[b] = DescribeButton(data.buttons[b]);
  drawing_->setLabels(labels);
}

// The launch targets are not part of the record: they stay as last read.
void ButtonsPage::recordChanged(int profile) {
  if (profile_ == 0 || profile != static_cast<int>(profile_) || unsaved()) return;
  const std::shared_ptr<const ProfileData> data = record();
  if (!data) return;
  showLabels(*data);
  showButton();
}

std::shared_ptr<const ProfileData> ButtonsPage::record() const {
  if (profile_ == 0) return nullptr;
  return context().profiles().record(static_cast<int>(profile_));
}

ButtonSetting ButtonsPage::edited() const {
  // An action of the same kind edits the one read (a key keeps its
  // parameter, a macro its mode); another kind starts afresh, since the
  // old action's fields mean nothing to it.
  const std::shared_ptr<const ProfileData> data = record();
  ButtonSetting b{};
  if (data && KindOf(data->buttons[button_ - 1]) == kind_->currentIndex())
    b = data->buttons[button_ - 1];
  b.buttonNumber = static_cast<uint32_t>(button_);
  switch (kind_->currentIndex()) {
    case kMouse:
      b.actionType = kTypeMouse;
      b.actionByte = static_cast<uint8_t>(mouseFunction_->currentData().toInt());
      break;
    case kKey:
      b.actionType = kTypeKey;
      b.actionValue = key_->virtualKey();
      break;
    case kMedia:
      b.actionType = kTypeMedia;
      b.actionByte = static_cast<uint8_t>(media_->currentData().toInt());
      break;
    case kDpi:
      b.actionType = kTypeDpi;
      b.actionByte = static_cast<uint8_t>(dpiFunction_->currentData().toInt());
      if (b.actionByte == kDpiSet) b.actionValue = static_cast<uint16_t>(dpiValue_->value());
      break;
    case kProgram:
    case kWeb:
      b.actionType = kTypeApplication;
      b.actionByte = kind_->currentIndex() == kProgram ? kRunProgram : kRunBrowser;
      break;
    case kMacro: {
      b.actionType = kTypeMacro;
      const std::vector<MacroEvent> events = macro_->events();
      b.eventCount = static_cast<uint16_t>(std::min<size_t>(events.size(), ORVIN_MAX_MACRO_EVENTS));
      std::fill(std::begin(b.events), std::end(b.events), MacroEvent{});
      std::copy_n(events.begin(), b.eventCount, b.events);
      break;
    }
    default:
      if (data) b = data->buttons[button_ - 1];
      break;
  }
  return b;
}

namespace {
bool MakesLeftClick(const ButtonSetting& b) {
  return b.actionType == kTypeMouse && b.actionByte == kLeftClick;
}
}  // namespace

// The primary button is never lost by accident: the last left click of
// the profile goes only when the user says so in so many words.
bool ButtonsPage::keepsLeftClick(const ProfileData& data, const ButtonSetting& setting) {
  bool before = false, after = false;
  for (int b = 1; b <= ORVIN_BUTTON_COUNT; ++b) {
    const ButtonSetting& now = data.buttons[b - 1];
    before = before || MakesLeftClick(now);
    after = after || (b == button_ ? MakesLeftClick(setting) : MakesLeftClick(now));
  }
  return !before || after ||
         dialogs().confirm(
             this, tr("No left click"),
             tr("Button %1 makes the only left click of profile %2. With this action no button "
                "of the profile clicks left any more: while the profile is active you cannot "
                "click with this mouse, and you need another mouse or the keyboard to undo it.")
                 .arg(button_)
                 .arg(profile_),
             tr("&Take away the left click"));
}

void ButtonsPage::apply() {
  const std::shared_ptr<const ProfileData> data = record();
  if (profile_ == 0 || !data || commandRunning()) return;
  const uint32_t profile = profile_;
  const int kind = kind_->currentIndex();
  if (kind == kOther) return;
  auto setting = std::make_shared<ButtonSetting>(edited());
  if (kind == kMacro && setting->eventCount == 0) {
    // An empty macro does nothing when pressed; on button 1 it takes the
    // left click away.
    dialogs().warn(this, title(),
                   tr("A macro needs at least one event: a macro of no events does nothing "
                      "when the button is pressed. Record or add its events first; nothing "
                      "was stored."));
    return;
  }
  if (!keepsLeftClick(*data, *setting) || !beginCommand()) return;
  if (kind == kProgram || kind == kWeb) {
    assignLaunch(kind == kProgram);
    return;
  }
  const int button = button_;
  worker().call(
      this, tr("Assigning button %1").arg(button),
      [profile, setting] { return orvin::host::Dll().Set_button_settings(profile, setting.get()); },
      [this, button](uint8_t result) { assigned(result, button); });
}

// Runs a program or opens a web page: the target goes to the mouse's
// launch block of the button.
void ButtonsPage::assignLaunch(bool program) {
  const QByteArray target = (program ? program_->text() : web_->text()).toUtf8();
  if (target.isEmpty() || target.size() > kMaxTarget) {
    endCommand();
    dialogs().warn(this, title(),
                   tr("A launch target holds 1 to %1 bytes (this one: %2).")
                       .arg(kMaxTarget)
                       .arg(target.size()));
    return;
  }
  const uint32_t profile = profile_;
  const int button = button_;
  worker().call(
      this, tr("Assigning button %1").arg(button),
      [profile, button, target, program] {
        LaunchSetting launch{};
        launch.profileNumber = profile;
        launch.buttonNumber = button;
        launch.target = reinterpret_cast<const uint8_t*>(target.constData());
        launch.targetLength = static_cast<uint16_t>(target.size());
        return program ? orvin::host::Dll().Set_button_run_program(&launch)
                       : orvin::host::Dll().Set_button_run_browser(&launch);
      },
      [this, button](uint8_t result) { assigned(result, button); });
}

void ButtonsPage::assigned(uint8_t result, int button) {
  endCommand();
  if (!check(result, tr("Assigning the button"))) return;
  setUnsaved(false);
  context().say(tr("Button %1 of profile %2 assigned.").arg(button).arg(profile_));
  emit wroteMouse();
  refresh();
}

}  // namespace orvin::app
