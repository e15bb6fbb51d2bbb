// SPDX-License-Identifier: MIT
// Profiles: the mouse's three on-board profiles, which one is active, the
// slot commands, and import and export of profile files and of whole-mouse
// backups.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "app/page.h"

namespace orvin::app {

class ProfilesPage : public Page {
  Q_OBJECT

 public:
  explicit ProfilesPage(AppContext& context, QWidget* parent = nullptr);
  void refresh() override;

 private:
  int selected() const;
  void fillCopyTargets();
  // Runs one slot command on the selected profile, then reads again.
  void slotCommand(const QString& what, std::function<uint8_t(uint32_t)> command);
  void copyProfile();
  void factoryReset();
  void exportProfile();
  void importProfile();
  void exportBackup();
  void importBackup();

  QListWidget* list_;
  QLabel* count_;
  QComboBox* copyTarget_ = nullptr;
  int active_ = 0;
};

}  // namespace orvin::app
