// SPDX-License-Identifier: MIT
// Performance: report rate, response time, lift-off distance, angle
// snapping and the six resolution stages of the edited profile.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <array>

#include "app/color_button.h"
#include "app/page.h"

namespace orvin::app {

class PerformancePage : public Page {
  Q_OBJECT

 public:
  explicit PerformancePage(AppContext& context, QWidget* parent = nullptr);
  // Revert: reads the profile back from the mouse.
  void refresh() override;
  void apply();

 private:
  void show(const ProfileData& data);

  QComboBox* rate_;
  QSpinBox* responseTime_;
  QComboBox* lod_;
  QCheckBox* angleSnapping_;
  QSpinBox* stageCount_;
  QSpinBox* activeStage_;
  std::array<QSpinBox*, 6> dpiX_{};
  std::array<QSpinBox*, 6> dpiY_{};
  std::array<ColorButton*, 6> colors_{};
};

// The report rate in Hz of a rate code as the mouse reports it.
int RateFromCode(int code);

}  // namespace orvin::app
