// SPDX-License-Identifier: MIT
// Lighting: the effect of the edited profile with its option, values and
// colours. Every edit is shown on the mouse at once (a preview, not
// stored); Apply stores it, Revert (or discarding the edits when the window
// asks) puts the stored lighting back on the mouse.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <set>

#include "app/color_button.h"
#include "app/page.h"

namespace orvin::app {

class LightingPage : public Page {
  Q_OBJECT

 public:
  explicit LightingPage(AppContext& context, QWidget* parent = nullptr);
  void refresh() override;
  void save();
  bool editsProfile() const override { return true; }
  void applyEdits() override { save(); }
  // Puts the stored lighting back on the mouse and on the page.
  void discardEdits() override;

 private:
  // The constructor's steps, in their order.
  QGroupBox* buildEffectGroup();
  QGroupBox* buildColoursGroup();
  QHBoxLayout* buildEditRow(QPushButton** revert, QPushButton** save);
  // What the mouse has stored for profile_: the profile model's record.
  LightingSettings stored() const;
  LightingSettings current() const;
  void show(const LightingSettings& lighting);
  // The profile model's record of profile is new (another program's
  // change, a write of another page): shown unless the page holds edits.
  void recordChanged(int profile);
  void edited();
  void colorCancelled();
  void restoreStored();
  void limitOption();

  struct BeforeDialog {
    bool unsaved = false;
    QString message;
  };
  BeforeDialog beforeDialog_;
  QLabel* optionMeaning_;

  QComboBox* effect_;
  QSpinBox* option_;
  QSpinBox* valueA_;
  QSpinBox* valueB_;
  QSpinBox* valueC_;
  std::array<ColorButton*, 13> colors_{};
  QLabel* state_;
  uint32_t profile_ = 0;      // 0: nothing read yet
  bool showing_ = false;      // filling the controls; not an edit
  LightingSettings shown_{};  // what show() put on the controls last
  // The controls the user touched since the lighting was shown: a write
  // is the stored record with only their fields changed.
  std::set<const QObject*> touched_;
};

}  // namespace orvin::app
