// What every page shares: the worker, the profile being edited, the
// dialogs (replaceable, so tests answer them), and the page base class.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

#include "app/worker.h"

namespace orvin::app {

// The dialogs a page may open. Each defaults to the standard Qt dialog.
struct Dialogs {
  // Yes/no; true: go ahead.
  std::function<bool(QWidget*, const QString& title, const QString& text)> confirm;
  // A file to read or to write; empty: cancelled.
  std::function<QString(QWidget*, const QString& caption, const QString& filter)> openFile;
  std::function<QString(QWidget*, const QString& caption, const QString& filter)> saveFile;
  // A colour; invalid: cancelled. The dialog reports every colour the user
  // passes through to live (a live preview), then returns the chosen one.
  std::function<QColor(QWidget*, const QColor& initial, const std::function<void(QColor)>& live)>
      color;
  // A message that needs no answer.
  std::function<void(QWidget*, const QString& title, const QString& text)> inform;

  static Dialogs Standard();
};

class AppContext : public QObject {
  Q_OBJECT

 public:
  AppContext(DeviceWorker& worker, Dialogs dialogs)
      : worker_(worker), dialogs_(std::move(dialogs)) {}

  DeviceWorker& worker() { return worker_; }
  Dialogs& dialogs() { return dialogs_; }

  // The profile the Performance, Lighting and Buttons pages edit, 1 to 3.
  int profile() const { return profile_; }
  void setProfile(int profile);

 signals:
  // The profile being edited changed. (Pages read what they show from the
  // mouse each time they are shown, so what one page changes on the mouse
  // needs no notice to the others.)
  void profileChanged(int profile);

 private:
  DeviceWorker& worker_;
  Dialogs dialogs_;
  int profile_ = 1;
};

// One page of the window. The controls that need the mouse sit in body(),
// which the window disables while the mouse is away or an update runs.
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

 protected:
  AppContext& context() { return context_; }
  DeviceWorker& worker() { return context_.worker(); }
  Dialogs& dialogs() { return context_.dialogs(); }
  QWidget* body() { return body_; }
  // Shows a library result other than 1 as a message; true for 1.
  bool check(uint8_t result, const QString& what);

 private:
  AppContext& context_;
  QString title_;
  QWidget* body_;
  bool available_ = false;
};

// The text of a library result.
QString ResultText(int result);

}  // namespace orvin::app
