// SPDX-License-Identifier: MIT
// Lighting: the effect of the edited profile with its option, values and
// colours. Every edit is shown on the mouse at once (a preview, not
// stored); Save stores it. Leaving the page, or switching profiles, with
// edits not saved puts the stored lighting back on the mouse.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <array>

#include "app/color_button.h"
#include "app/page.h"

namespace orvin::app {

class LightingPage : public Page {
  Q_OBJECT

 public:
  explicit LightingPage(AppContext& context, QWidget* parent = nullptr);
  void refresh() override;
  void leave() override;
  void save();
  bool unsaved() const { return unsaved_; }

 private:
  LightingSettings current() const;
  void show(const LightingSettings& lighting);
  void edited();
  void limitOption();

  QComboBox* effect_;
  QSpinBox* option_;
  QSpinBox* valueA_;
  QSpinBox* valueB_;
  QSpinBox* valueC_;
  std::array<ColorButton*, 13> colors_{};
  QLabel* state_;
  // What the mouse has stored for profile_, as read or last saved.
  LightingSettings stored_{};
  uint32_t profile_ = 0;  // 0: nothing read yet
  bool unsaved_ = false;
  bool showing_ = false;  // filling the controls; not an edit
};

}  // namespace orvin::app
