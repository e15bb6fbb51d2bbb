// SPDX-License-Identifier: MIT
// Profiles: the mouse's three on-board profiles, which one is active, the
// slot commands, and import and export of profile files and of whole-mouse
// backups.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "app/page.h"
#include "forms/profile_json.h"

namespace orvin::app {

class ProfilesPage : public Page {
  Q_OBJECT

 public:
  explicit ProfilesPage(AppContext& context, QWidget* parent = nullptr);
  void refresh() override;

 private:
  // The page's command buttons, as the constructor's steps make them.
  struct Commands {
    QPushButton *activate = nullptr, *add = nullptr, *remove = nullptr, *reset = nullptr,
                *copy = nullptr;
    QPushButton *exportButton = nullptr, *importButton = nullptr;
    QPushButton *factory = nullptr, *backup = nullptr, *restore = nullptr;
  };
  // The constructor's steps, in their order.
  QVBoxLayout* buildProfileList();
  QGroupBox* buildSlotBox(Commands* c);
  QGroupBox* buildFilesBox(Commands* c);
  QGroupBox* buildMouseBox(Commands* c);
  void connectSlotCommands(const Commands& c);
  void connectFileCommands(const Commands& c);
  int selected() const;
  void fillCopyTargets();
  // Runs one slot command on the selected profile, then reads again;
  // done says how it ended ("Profile 2 is active."). rewrites: the
  // command changes what the profile holds (its record is read again).
  void slotCommand(const QString& what, const QString& done,
                   std::function<uint8_t(uint32_t)> command, bool rewrites = false);
  // After a write of whole profiles: the window's records of them are read
  // again (a record that cannot be read is dropped), so no page edits from
  // what they held before. Profiles without a record wait for a page's read.
  void readAgain(std::vector<int> profiles);
  // The list's names, with the active profile from the live state.
  void showActive();
  // A result on the page itself, besides the status bar.
  void said(const QString& text);
  void copyProfile();
  void factoryReset();
  void exportProfile();
  void importProfile();
  // A profile file read and checked: asks, then writes it.
  void importRead(uint32_t profile, const QString& path,
                  std::shared_ptr<forms::ProfileDocument> doc, bool leftClick);
  void exportBackup();
  void importBackup();

  QListWidget* list_;
  QLabel* count_;
  QLabel* result_;
  QComboBox* copyTarget_ = nullptr;
};

}  // namespace orvin::app
