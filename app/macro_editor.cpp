// SPDX-License-Identifier: MIT
#include "app/macro_editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/keymap.h"
#include "forms/profile_json.h"

namespace orvin::app {
namespace {

// In the order of the header labels set in the MacroEditor constructor.
enum Column { kKindColumn, kKeyColumn, kDelayColumn };

QComboBox* KindBox(uint8_t kind) {
  auto* box = new QComboBox();
  box->setAccessibleName(QObject::tr("Event"));
  box->addItem(QObject::tr("Key down"), kMacroKeyDown);
  box->addItem(QObject::tr("Key up"), kMacroKeyUp);
  // The mouse plays two more kinds whose meaning is its own.
  box->addItem(QObject::tr("Event kind 16 (the mouse's own)"), 0x10);
  int index = box->findData(kind);
  if (index < 0) {
    box->addItem(QObject::tr("Event kind %1 (the mouse's own)").arg(kind), kind);
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
  return box;
}

// The key of an event, chosen from the names of the keys (never typed
// free: a name the mouse does not know would be written as key 0).
QComboBox* KeyBox(uint16_t vk) {
  auto* box = new QComboBox();
  box->setAccessibleName(QObject::tr("Key"));
  for (int code = 1; code <= 0xFE; ++code) {
    const QString name = VirtualKeyName(static_cast<uint16_t>(code));
    if (!name.startsWith(QLatin1String("0x")) || code == vk) box->addItem(name, code);
  }
  int index = box->findData(vk);
  if (index < 0) {
    box->addItem(VirtualKeyName(vk), vk);
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
  return box;
}

QSpinBox* DelayBox(uint32_t ms) {
  auto* spin = new QSpinBox();
  spin->setAccessibleName(QObject::tr("Delay after the event in milliseconds"));
  spin->setRange(0, 0xFFFFFF);  // the mouse keeps 24 bits
  spin->setSuffix(QObject::tr(" ms"));
  spin->setValue(static_cast<int>(ms));
  return spin;
}

}  // namespace

RecordPad::RecordPad(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("recordPad"));
  setAccessibleName(tr("Recording area"));
  setFrameShape(QFrame::StyledPanel);
  // Takes no focus outside a recording, so Tab and clicks pass it by.
  setFocusPolicy(Qt::NoFocus);
  setMinimumHeight(28);
}

void RecordPad::setCapturing(bool on) {
  // Changed first: when capturing is switched off, a focus loss that follows no longer emits
  // left().
  capturing_ = on;
  setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
  if (on) setFocus(Qt::OtherFocusReason);
}

// Overrides event() instead of keyPressEvent(), because QWidget::event() uses Tab and Backtab to
// move the focus before a key handler sees them. While capturing, every key press and release is
// consumed here.
bool RecordPad::event(QEvent* e) {
  if (capturing_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Escape ends the recording, so the keyboard alone can end it too.
    if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
      if (e->type() == QEvent::KeyPress) emit left();
      return true;
    }
    // Holding a key repeats its events; only the first press and the real release are recorded.
    if (!k->isAutoRepeat()) {
      const uint16_t vk = VirtualKeyOf(*k);
      if (vk != 0) emit key(vk, e->type() == QEvent::KeyPress);
    }
    return true;
  }
  return QFrame::event(e);
}

void RecordPad::focusOutEvent(QFocusEvent* e) {
  QFrame::focusOutEvent(e);
  // Keys pressed elsewhere would not arrive here, so losing the focus ends the recording.
  if (capturing_) emit left();
}

MacroEditor::MacroEditor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("macroEditor"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  buildTable();
  layout->addWidget(table_, 1);
  buildRecordPad();
  layout->addWidget(pad_);
  layout->addLayout(buildButtons());
  connectControls();
  updateState();
}

void MacroEditor::buildTable() {
  table_ = new QTableWidget(0, 3, this);
  table_->setObjectName(QStringLiteral("macroEvents"));
  table_->setAccessibleName(tr("Macro events"));
  table_->setHorizontalHeaderLabels({tr("Event"), tr("Key"), tr("Delay after")});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->verticalHeader()->setDefaultSectionSize(26);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void MacroEditor::buildRecordPad() {
  pad_ = new RecordPad(this);
  auto* padLayout = new QHBoxLayout(pad_);
  padLayout->setContentsMargins(6, 2, 6, 2);
  state_ = new QLabel(pad_);
  state_->setObjectName(QStringLiteral("macroState"));
  state_->setWordWrap(true);
  padLayout->addWidget(state_);
}

QGridLayout* MacroEditor::buildButtons() {
  // Two by two, so that the editor fits a narrow column in any language.
  auto* row = new QGridLayout();
  record_ = new QPushButton(tr("&Record"), this);
  record_->setObjectName(QStringLiteral("recordMacro"));
  record_->setAccessibleName(tr("Record key presses"));
  // A click on it must not take the focus from the recording area first
  // (which ends the recording), or a click to stop would start again.
  record_->setFocusPolicy(Qt::TabFocus);
  add_ = new QPushButton(tr("Add &event"), this);
  add_->setObjectName(QStringLiteral("addMacroEvent"));
  add_->setAccessibleName(tr("Add an event"));
  remove_ = new QPushButton(tr("Re&move event"), this);
  remove_->setObjectName(QStringLiteral("removeMacroEvent"));
  remove_->setAccessibleName(tr("Remove the selected event"));
  clear_ = new QPushButton(tr("C&lear"), this);
  clear_->setObjectName(QStringLiteral("clearMacro"));
  clear_->setAccessibleName(tr("Remove every event"));
  row->addWidget(record_, 0, 0);
  row->addWidget(add_, 0, 1);
  row->addWidget(clear_, 1, 0);
  row->addWidget(remove_, 1, 1);
  row->setColumnStretch(2, 1);
  return row;
}

void MacroEditor::connectControls() {
  connect(record_, &QPushButton::clicked, this,
          [this] { recording_ ? stopRecording() : startRecording(); });
  connect(add_, &QPushButton::clicked, this, [this] { append(kMacroKeyDown, 0x41, 10); });
  connect(remove_, &QPushButton::clicked, this, [this] {
    const int row = table_->currentRow();
    if (row < 0) return;
    table_->removeRow(row);
    updateState();
    emit changed();
  });
  connect(clear_, &QPushButton::clicked, this, [this] {
    table_->setRowCount(0);
    updateState();
    emit changed();
  });
  connect(pad_, &RecordPad::key, this, &MacroEditor::onKey);
  connect(pad_, &RecordPad::left, this, [this] {
    if (recording_) stopRecording();
  });
}

std::vector<MacroEvent> MacroEditor::events() const {
  std::vector<MacroEvent> out;
  for (int row = 0; row < table_->rowCount(); ++row) {
    MacroEvent e{};
    auto* kind = static_cast<QComboBox*>(table_->cellWidget(row, kKindColumn));
    auto* delay = static_cast<QSpinBox*>(table_->cellWidget(row, kDelayColumn));
    e.eventKind = static_cast<uint8_t>(kind->currentData().toInt());
    auto* key = static_cast<QComboBox*>(table_->cellWidget(row, kKeyColumn));
    e.keyCode = static_cast<uint16_t>(key->currentData().toInt());
    e.eventValue = static_cast<uint32_t>(delay->value());
    out.push_back(e);
  }
  return out;
}

void MacroEditor::setEvents(const std::vector<MacroEvent>& events) {
  table_->setRowCount(0);
  for (const MacroEvent& e : events) {
    if (table_->rowCount() >= ORVIN_MAX_MACRO_EVENTS) break;
    const int row = table_->rowCount();
    table_->insertRow(row);
    fillRow(row, e.eventKind, e.keyCode, e.eventValue & 0xFFFFFF);
  }
  updateState();
}

bool MacroEditor::append(uint8_t kind, uint16_t virtualKey, uint32_t delayMs) {
  if (table_->rowCount() >= ORVIN_MAX_MACRO_EVENTS) {
    if (recording_) stopRecording();
    state_->setText(
        tr("A macro holds at most %1 events; this one is full.").arg(ORVIN_MAX_MACRO_EVENTS));
    return false;
  }
  const int row = table_->rowCount();
  table_->insertRow(row);
  fillRow(row, kind, virtualKey, delayMs);
  table_->scrollToBottom();
  updateState();
  emit changed();
  return true;
}

void MacroEditor::fillRow(int row, uint8_t kind, uint16_t virtualKey, uint32_t delayMs) {
  QComboBox* kindBox = KindBox(kind);
  QComboBox* keyBox = KeyBox(virtualKey);
  QSpinBox* delay = DelayBox(delayMs);
  table_->setCellWidget(row, kKindColumn, kindBox);
  table_->setCellWidget(row, kKeyColumn, keyBox);
  table_->setCellWidget(row, kDelayColumn, delay);
  connect(kindBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &MacroEditor::changed);
  connect(keyBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &MacroEditor::changed);
  connect(delay, qOverload<int>(&QSpinBox::valueChanged), this, &MacroEditor::changed);
}

void MacroEditor::setNote(const QString& note) {
  // The note lasts until the next updateState() writes the count over it.
  if (!note.isEmpty()) state_->setText(note);
}

void MacroEditor::startRecording() {
  recording_ = true;
  record_->setText(tr("Stop &recording"));
  pad_->setCapturing(true);
  // Without a valid timer the first key leaves the last existing row's delay alone; otherwise the
  // pause before recording would be counted into it.
  sinceLast_.invalidate();
  updateState();
}

void MacroEditor::stopRecording() {
  recording_ = false;
  pad_->setCapturing(false);
  record_->setText(tr("&Record"));
  updateState();
}

// A delay is known only once the next key arrives, so each event is added with 0 and corrected
// later. With A pressed and released 80 ms afterwards, the release sets the first row to 80 and
// adds a second row with 0. The last event keeps 0.
void MacroEditor::onKey(uint16_t virtualKey, bool down) {
  if (!recording_) return;
  // The time since the previous event is the delay after that event.
  const int rows = table_->rowCount();
  if (rows > 0 && sinceLast_.isValid() && rows < ORVIN_MAX_MACRO_EVENTS + 1) {
    auto* delay = static_cast<QSpinBox*>(table_->cellWidget(rows - 1, kDelayColumn));
    // Capped at 24 bits before the conversion to int, so a long pause gives the largest delay and
    // cannot overflow.
    delay->setValue(static_cast<int>(std::min<qint64>(sinceLast_.elapsed(), 0xFFFFFF)));
  }
  if (append(down ? kMacroKeyDown : kMacroKeyUp, virtualKey, 0)) sinceLast_.start();
}

void MacroEditor::updateState() {
  const int n = table_->rowCount();
  add_->setEnabled(n < ORVIN_MAX_MACRO_EVENTS);
  // When the macro is full and nothing is being recorded, neither branch writes, so the message
  // from append() stays visible.
  if (recording_) {
    state_->setText(tr("Recording: press the keys here, Esc to stop (%1 of %2 events).")
                        .arg(n)
                        .arg(ORVIN_MAX_MACRO_EVENTS));
  } else if (n < ORVIN_MAX_MACRO_EVENTS) {
    state_->setText(tr("%1 of %2 events.").arg(n).arg(ORVIN_MAX_MACRO_EVENTS));
  }
}

KeyCaptureButton::KeyCaptureButton(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("keyCapture"));
  setAccessibleName(tr("Key: press, then press the key to assign"));
  connect(this, &QPushButton::clicked, this, [this] {
    listening_ = true;
    setText(tr("Press a key…"));
  });
  showKey();
}

// Also ends listening and restores the label. It emits nothing; keyChosen() is sent only for a key
// the user pressed.
void KeyCaptureButton::setVirtualKey(uint16_t vk) {
  vk_ = vk;
  listening_ = false;
  showKey();
}

void KeyCaptureButton::showKey() { setText(tr("Key: %1").arg(VirtualKeyName(vk_))); }

// Comes before the button's own handling, so Space and Tab can be assigned instead of clicking the
// button or moving the focus.
bool KeyCaptureButton::event(QEvent* e) {
  if (listening_ && e->type() == QEvent::KeyPress) {
    const uint16_t vk = VirtualKeyOf(*static_cast<QKeyEvent*>(e));
    // A key without a virtual-key code is swallowed and the button goes on listening for another
    // one.
    if (vk != 0) {
      setVirtualKey(vk);
      emit keyChosen(vk);
    }
    return true;
  }
  if (listening_ && e->type() == QEvent::KeyRelease) return true;
  return QPushButton::event(e);
}

void KeyCaptureButton::focusOutEvent(QFocusEvent* e) {
  // Leaving without a key cancels: setting the same key again clears listening_ and replaces the
  // prompt with the old key's name.
  if (listening_) setVirtualKey(vk_);
  QPushButton::focusOutEvent(e);
}

}  // namespace orvin::app
