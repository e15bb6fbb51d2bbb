// SPDX-License-Identifier: MIT
// Buttons: the mouse's 18 buttons on a drawing, and the action of the
// chosen one: a key, a mouse function, a media key, a resolution function,
// a program or web address to launch (buttons 1 to 6), or a macro.
#pragma once

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <optional>

#include "app/macro_editor.h"
#include "app/mouse_drawing.h"
#include "app/page.h"

namespace orvin::app {

class ButtonsPage : public Page {
  Q_OBJECT

 public:
  // The kinds of action the editor offers, in the order of its list.
  enum Kind { kMouse, kKey, kMedia, kDpi, kProgram, kWeb, kMacro, kOther };

  explicit ButtonsPage(AppContext& context, QWidget* parent = nullptr);
  void refresh() override;
  void apply();
  void select(int button);
  bool editsProfile() const override { return true; }
  void applyEdits() override { apply(); }
  // The page reads the mouse again each time it is shown.
  void discardEdits() override { setUnsaved(false); }

 private:
  // The constructor's steps, in their order.
  QVBoxLayout* buildDrawingColumn();
  QFormLayout* buildButtonChoice();
  QGroupBox* buildActionEditor();
  QWidget* buildDpiEditor();
  QWidget* buildProgramEditor();
  QHBoxLayout* buildEditRow(QPushButton** revert, QPushButton** apply);
  void connectControls(QPushButton* revert, QPushButton* apply);
  void connectEdits();
  // Shows the chosen button's assignment; its controls hold no edit then.
  void showButton();
  void showButtonControls();
  // The names of the buttons' actions in the drawing, from data.
  void showLabels(const ProfileData& data);
  // The profile model's record of profile is new (another program's
  // change, a write of another page): shown unless the page holds edits.
  void recordChanged(int profile);
  // The record of the profile read, as the profile model holds it.
  std::shared_ptr<const ProfileData> record() const;
  ButtonSetting edited() const;
  // How a write of button's action ended.
  void assigned(uint8_t result, int button);
  // Apply's steps: the question before the profile's last left click
  // goes (true: go ahead), and the write of a launch.
  bool keepsLeftClick(const ProfileData& data, const ButtonSetting& setting);
  void assignLaunch(bool program);

  MouseDrawing* drawing_;
  QComboBox* buttonChoice_;
  QLabel* current_;
  QComboBox* kind_;
  QStackedWidget* editors_;
  QComboBox* mouseFunction_;
  KeyCaptureButton* key_;
  QComboBox* media_;
  QComboBox* dpiFunction_;
  QSpinBox* dpiValue_;
  QLineEdit* program_;
  QLineEdit* web_;
  MacroEditor* macro_;
  QLabel* other_;

  int button_ = 1;
  bool showing_ = false;
  uint32_t profile_ = 0;  // the profile read; 0 before the first read
  // The launch targets of buttons 1 to 6, as read last (the profile's
  // record itself is the profile model's).
  std::array<QByteArray, 6> targets_;
};

// A short description of an assignment ("key F5", "macro of 4 events").
QString DescribeButton(const ButtonSetting& button);

}  // namespace orvin::app
