// SPDX-License-Identifier: MIT
// The mouse's live state: which profile it runs, its resolution stage and
// that stage's resolution. One model for the whole window: the header, the
// profile list, the stage bars and the tray read it; the window's reads
// after the mouse's events, the app's own writes ("Make active") and the
// notice that another program changed the mouse update it. A change is
// seen everywhere within one repaint, since every reader follows changed().
#pragma once

#include <QObject>

namespace orvin::app {

class LiveState : public QObject {
  Q_OBJECT

 public:
  // 0 while not known (no mouse, or not read yet).
  int profile() const { return profile_; }
  int stage() const { return stage_; }
  int dpi() const { return dpi_; }
  bool known() const { return profile_ != 0; }

  // What a read of the mouse gave.
  void set(int profile, int stage, int dpi) {
    if (profile == profile_ && stage == stage_ && dpi == dpi_) return;
    profile_ = profile;
    stage_ = stage;
    dpi_ = dpi;
    emit changed();
  }
  // The app made a profile active: known at once, its stage read after.
  void setProfile(int profile) {
    if (profile == profile_) return;
    profile_ = profile;
    stage_ = dpi_ = 0;
    emit changed();
  }
  // Nothing is known (the mouse left).
  void clear() { set(0, 0, 0); }

 signals:
  void changed();

 private:
  int profile_ = 0, stage_ = 0, dpi_ = 0;
};

}  // namespace orvin::app
