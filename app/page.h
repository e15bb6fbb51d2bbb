// SPDX-License-Identifier: MIT
// What every page shares: the worker, the profile being edited, the
// profiles' records as read (the profile model), the dialogs (replaceable,
// so tests answer them), and the page base class.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/live_state.h"
#include "app/profile_model.h"
#include "app/worker.h"

namespace orvin::app {

// The dialogs a page may open. Each defaults to the standard Qt dialog.
struct Dialogs {
  // A question before an action that changes the mouse or a file. The
  // button that goes ahead names the action ("Delete profile 3"), the
  // other one cancels; true: go ahead.
  std::function<bool(QWidget*, const QString& title, const QString& text, const QString& action)>
      confirm;
  // A file to read or to write; empty: cancelled. A file to write is
  // proposed under a name ("orvin-backup-2027-01-04.json").
  std::function<QString(QWidget*, const QString& caption, const QString& filter)> openFile;
  std::function<QString(QWidget*, const QString& caption, const QString& filter,
                        const QString& name)>
      saveFile;
  // A colour; invalid: cancelled. The dialog reports every colour the user
  // passes through to live (a live preview), then returns the chosen one.
  std::function<QColor(QWidget*, const QColor& initial, const std::function<void(QColor)>& live)>
      color;
  // A message that needs no answer.
  std::function<void(QWidget*, const QString& title, const QString& text)> inform;
  // A failure: the same, with the warning icon.
  std::function<void(QWidget*, const QString& title, const QString& text)> warn;
  // A page holds edits not yet applied and is about to lose them: apply
  // them, discard them, or stay (cancel). canApply false: Apply cannot
  // succeed now (no mouse), so it is not offered.
  enum class Unsaved { kApply, kDiscard, kCancel };
  std::function<Unsaved(QWidget*, const QString& title, const QString& text, bool canApply)>
      unsaved;

  static Dialogs Standard();
};

class AppContext : public QObject {
  Q_OBJECT

 public:
  AppContext(DeviceWorker& worker, Dialogs dialogs)
      : worker_(worker), dialogs_(std::move(dialogs)), profiles_(worker) {}

  DeviceWorker& worker() { return worker_; }
  Dialogs& dialogs() { return dialogs_; }

  // The profile the Performance, Lighting and Buttons pages edit, 1 to 3.
  int profile() const { return profile_; }
  void setProfile(int profile);

  // The mouse's live state, one model that every part of the window reads.
  LiveState& live() { return live_; }
  const LiveState& live() const { return live_; }

  // The profiles' records as read, one model the editing pages share.
  ProfileModel& profiles() { return profiles_; }
  const ProfileModel& profiles() const { return profiles_; }

  // Says how a command ended, in the status bar (and a page's own line).
  void say(const QString& text) { emit said(text); }

 signals:
  void said(const QString& text);
  // The profile being edited changed. (Pages read what they show from the
  // mouse each time they are shown, so what one page changes on the mouse
  // needs no notice to the others.)
  void profileChanged(int profile);

 private:
  DeviceWorker& worker_;
  Dialogs dialogs_;
  LiveState live_;
  ProfileModel profiles_;
  int profile_ = 1;
};

// One page of the window. The controls that need the mouse sit in body(),
// which the window disables while the mouse is away or an update runs.
// The page scrolls when the window is smaller than its content, so every
// control stays reachable on a small or highly scaled screen.
class Page : public QWidget {
  Q_OBJECT

 public:
  Page(AppContext& context, const QString& title, QWidget* parent = nullptr);

  QString title() const { return title_; }
  // Reads what the page shows from the mouse.
  virtual void refresh() {}
  // The window is about to show another page.
  virtual void leave() {}
  void setDeviceAvailable(bool available);
  bool deviceAvailable() const { return available_; }
  // Whether the page edits the profile chosen in the window's header.
  virtual bool editsProfile() const { return false; }
  // The mouse has left: what the page shows of it is no longer known. A
  // page that holds unsaved edits keeps them (marked as last read).
  virtual void forget() {
    if (!unsaved_) setHasData(false);
  }

  // Edits made on the page and not yet written to the mouse.
  bool unsaved() const { return unsaved_; }
  // Writes the edits (the write is queued on the worker, so whatever is
  // queued after it sees it done).
  virtual void applyEdits() {}
  // Drops the edits and shows what the mouse holds again.
  virtual void discardEdits() {}
  // Applies the edits and waits (the window's events still run) for the
  // write to end; true when the page holds no unsaved edit afterwards.
  bool applyAndWait();

  // A command of the page is running: its controls are disabled and a
  // second click is ignored until it ends.
  bool commandRunning() const { return running_; }

 signals:
  void unsavedChanged(bool unsaved);
  // A command of the page has ended (successfully or not).
  void commandFinished();
  // The page changed the mouse: what the window shows of its live state
  // is read again.
  void wroteMouse();

 protected:
  // Marks the page (heading, Apply and Revert) as holding unsaved edits.
  void setUnsaved(bool unsaved);
  // The page's Apply and Revert buttons: enabled while there are edits.
  void setEditButtons(QAbstractButton* apply, QAbstractButton* revert);
  // One click, one write: beginCommand() is false while another command
  // of the page runs; otherwise it disables the page's command controls
  // (addCommandControl) until endCommand().
  bool beginCommand();
  void endCommand();
  void addCommandControl(QWidget* control) { commandControls_.push_back(control); }
  // The page's column: the heading, then body(); pages may add above body().
  QVBoxLayout* column() { return column_; }
  AppContext& context() { return context_; }
  const AppContext& context() const { return context_; }
  DeviceWorker& worker() { return context_.worker(); }
  Dialogs& dialogs() { return context_.dialogs(); }
  QWidget* body() { return body_; }
  // Whether the page shows values read from the mouse. Without any, it
  // shows its empty state (what it would show, and that it needs the
  // mouse), never made-up values; pages that read the mouse start so.
  void setHasData(bool has);
  void setEmptyText(const QString& text);
  // Shows a library result other than 1 as a message; true for 1.
  bool check(uint8_t result, const QString& what);

 private:
  void updateHeading();

  AppContext& context_;
  QString title_;
  QLabel* heading_;
  QLabel* empty_;
  QVBoxLayout* column_;
  QWidget* body_;
  QAbstractButton* apply_ = nullptr;
  QAbstractButton* revert_ = nullptr;
  std::vector<QWidget*> commandControls_;
  bool available_ = false;
  bool unsaved_ = false;
  bool running_ = false;
};

// The widest a page's content grows; a wider window centres it.
constexpr int kMaxContentWidth = 1100;

// The folder the file dialogs open in: the one used last, else the home
// folder. RememberFolder keeps a chosen file's folder and returns the path.
QString LastFolder();
QString RememberFolder(const QString& path);

// The text of a library result.
QString ResultText(int result);

// The question of Dialogs::confirm as the standard dialog shows it: the
// warning icon, the button that goes ahead named after the action, Cancel
// the default.
std::unique_ptr<QMessageBox> ConfirmBox(QWidget* parent, const QString& title, const QString& text,
                                        const QString& action);

}  // namespace orvin::app
