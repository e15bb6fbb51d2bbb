// SPDX-License-Identifier: MIT
// Performance: report rate, response time, lift-off distance, angle
// snapping and the six resolution stages of the edited profile.
#pragma once

#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <memory>
#include <optional>
#include <set>

#include "app/color_button.h"
#include "app/page.h"

namespace orvin::app {

// The resolution stages as bars, each in its colour and as tall as its
// resolution; the stage the mouse starts in and the one it runs now
// (followed from its events) are marked.
class StageBars : public QWidget {
  Q_OBJECT

 public:
  struct Stage {
    int x = 0, y = 0;
    QColor color;
  };
  explicit StageBars(QWidget* parent = nullptr);
  void setStages(std::vector<Stage> stages, int active);
  // The stage the mouse runs now, 0 when not known.
  void setLive(int stage);
  int live() const { return live_; }
  QSize sizeHint() const override { return {260, 200}; }
  QSize minimumSizeHint() const override { return {160, 120}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::vector<Stage> stages_;
  int active_ = 0;
  int live_ = 0;
};

class PerformancePage : public Page {
  Q_OBJECT

 public:
  explicit PerformancePage(AppContext& context, QWidget* parent = nullptr);
  // Revert: reads the profile back from the mouse.
  void refresh() override;
  void apply();
  bool editsProfile() const override { return true; }
  void applyEdits() override { apply(); }
  // The page reads the mouse again each time it is shown.
  void discardEdits() override { setUnsaved(false); }
  void showLiveStage(int stage);

 private:
  // The constructor's steps, in their order.
  QGroupBox* buildSensorGroup();
  QGroupBox* buildStagesGroup();
  QHBoxLayout* buildEditRow(QPushButton** revert, QPushButton** apply);
  void connectEdits();
  void show(const ProfileData& data);
  // The profile model's record of profile is new (another program's
  // change, a write of another page): shown unless the page holds edits.
  void recordChanged(int profile);
  void edited();
  // The edit as a change to the fields of the controls touched.
  ProfileModel::Change change() const;
  // Whether a control of the performance settings (not angle snapping)
  // was touched.
  bool touchedPerformance() const;
  void updateStages();

  StageBars* bars_;
  uint32_t profile_ = 0;
  // The controls the user touched since the profile was shown: a write is
  // the profile model's record with only their fields changed.
  std::set<const QObject*> touched_;
  bool showing_ = false;
  bool unsavedBeforeDialog_ = false;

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

// The report rate in Hz of a rate code as the mouse reports it, and back.
int RateFromCode(int code);
int RateCode(int hz);

}  // namespace orvin::app
