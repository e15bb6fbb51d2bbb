// SPDX-License-Identifier: MIT
// The macro editor: a list of key events with the delay after each,
// recorded from the keyboard with their timing or edited by hand. A macro
// holds at most 72 events; the editor refuses the 73rd. Recording ends with
// the Record button, Esc (not recorded), or a click elsewhere.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <vector>

#include "orvin_dll.h"

namespace orvin::app {

// Event kinds the mouse plays: a key pressed, a key released.
constexpr uint8_t kMacroKeyDown = 0x12;
constexpr uint8_t kMacroKeyUp = 0x11;

// Takes the key presses and releases while the editor records.
class RecordPad : public QFrame {
  Q_OBJECT

 public:
  explicit RecordPad(QWidget* parent = nullptr);
  // Takes every key, Tab included, only while capturing; otherwise the
  // keyboard moves on past it.
  void setCapturing(bool on);

 signals:
  void key(uint16_t virtualKey, bool down);
  void left();

 protected:
  bool event(QEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  bool capturing_ = false;
};

class MacroEditor : public QWidget {
  Q_OBJECT

 public:
  explicit MacroEditor(QWidget* parent = nullptr);

  std::vector<MacroEvent> events() const;
  void setEvents(const std::vector<MacroEvent>& events);
  bool recording() const { return recording_; }
  void startRecording();
  void stopRecording();
  // Appends an event; false (and a message) when the macro is full.
  bool append(uint8_t kind, uint16_t virtualKey, uint32_t delayMs);
  RecordPad* pad() { return pad_; }
  // A line under the events until they change ("not reported").
  void setNote(const QString& note);

 signals:
  void changed();

 private:
  // The constructor's steps, in their order.
  void buildTable();
  void buildRecordPad();
  QGridLayout* buildButtons();
  void connectControls();
  void fillRow(int row, uint8_t kind, uint16_t virtualKey, uint32_t delayMs);
  void onKey(uint16_t virtualKey, bool down);
  void updateState();

  QTableWidget* table_;
  QPushButton* record_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* clear_;
  RecordPad* pad_;
  QLabel* state_;
  QElapsedTimer sinceLast_;
  bool recording_ = false;
};

// Takes one key press as a button's key.
class KeyCaptureButton : public QPushButton {
  Q_OBJECT

 public:
  explicit KeyCaptureButton(QWidget* parent = nullptr);
  uint16_t virtualKey() const { return vk_; }
  void setVirtualKey(uint16_t vk);

 signals:
  void keyChosen(uint16_t vk);

 protected:
  bool event(QEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void showKey();
  uint16_t vk_ = 0x41;
  bool listening_ = false;
};

}  // namespace orvin::app
