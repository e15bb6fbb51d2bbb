// SPDX-License-Identifier: MIT
// Applications: the rules of orvin-autoprofile, which set the mouse's
// on-board profile by the application in front or running. The rules in
// order, added from the running programs, the open windows (X11), the
// window in front or a program file; their profile and stage; the default profile; whether the
// service runs, with a switch that starts it and starts it at login; and
// the rule in force now, as the service reports it. The page edits the
// file that orvinctl rules edits and the service reads; it needs no mouse.
#pragma once

#include <QCheckBox>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "app/page.h"

namespace orvin::app {

class ApplicationsPage : public Page {
  Q_OBJECT

 public:
  explicit ApplicationsPage(AppContext& context, QWidget* parent = nullptr);

  void refresh() override;
  void applyEdits() override;
  void discardEdits() override;

  // For the tests: where the page reads and writes.
  QString rulesPath() const { return rulesPath_; }
  QString statusPath() const { return statusPath_; }
  // Adds a rule at the end, as the add buttons do.
  void addRule(const QString& match, const QString& pattern, int profile = 2);

 private:
  // The constructor's steps, in their order.
  QGroupBox* buildServiceBox();
  QGroupBox* buildRulesBox();
  QHBoxLayout* buildRuleButtons(QGroupBox* rulesBox, QVBoxLayout* side);
  QFormLayout* buildRuleSettings(QGroupBox* rulesBox);
  QHBoxLayout* buildEditRow(QGroupBox* rulesBox);
  void watchFiles();
  void readFile();
  void showStatus();
  void fillRow(int row, const QString& match, const QString& pattern, int profile, int stage);
  void moveRow(int by);
  void addRunningProgram();
  void addFrontWindow();
  void addOpenWindow();
  void browseProgram();
  void setServiceRunning(bool on);
  void edited();
  nlohmann::ordered_json document() const;

  QString rulesPath_;
  QString statusPath_;
  nlohmann::ordered_json read_;  // the document as read: unknown to none of its fields
  nlohmann::ordered_json status_;
  QTableWidget* table_;
  QSpinBox* defaultProfile_;
  QSpinBox* settle_;
  QLabel* fileNote_;
  QLabel* nowLabel_;
  QLabel* hereLabel_;
  QCheckBox* service_;
  QPushButton* addWindow_;
  QFileSystemWatcher watcher_;
  QTimer poll_;
  bool filling_ = false;
};

}  // namespace orvin::app
