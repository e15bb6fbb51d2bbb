// SPDX-License-Identifier: MIT
// Device: whether the mouse is there and in which mode, its firmware and
// boot-loader versions and its last reported event.
#pragma once

#include <QGroupBox>

#include <QLabel>

#include "app/page.h"

namespace orvin::app {

class DevicePage : public Page {
  Q_OBJECT

 public:
  enum class Mode { kAbsent, kApplication, kBootLoader };
  explicit DevicePage(AppContext& context, QWidget* parent = nullptr);

  void refresh() override;
  void forget() override;
  // What the device-change callback reported last.
  void showMode(Mode mode);
  void showMouseEvent(int code, int value);
  // The hint for a first start, until dismissed (kept in the settings).
  void showFirstRunHint(bool show);
  // The window runs on the simulated mouse: an absent mouse is plugged in
  // from the Simulation menu, not with a cable.
  void setSimulated(bool simulated) { simulated_ = simulated; }

 private:
  // The constructor's steps, in their order.
  void buildValues();
  void buildAbsentGroup();
  void buildFirstRunHint();
  void buildRereadRow();

  QGroupBox* absent_;
  QGroupBox* firstRun_;
  QLabel* doctor_;
  bool simulated_ = false;
  QLabel* reason_;
  QLabel* connection_;
  QLabel* mode_;
  QLabel* firmware_;
  QLabel* bootLoader_;
  QLabel* library_;
  QLabel* lastEvent_;
};

// What a search reason of the library means to the user, and the fix.
QString SearchReasonText(int reason);

}  // namespace orvin::app
