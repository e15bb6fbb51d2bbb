// The one thread that talks to the mouse.
//
// Every library call of the application runs on the worker's thread, in the
// order the UI asked for it: a command takes 30 to 250 ms, a search for an
// absent mouse 48 s, so none of them may run on the UI thread. The UI hands
// over a piece of work and a continuation; the work runs on the worker, the
// continuation back on the application's thread, through a queued call. A
// context object destroyed in between drops the continuation.
#pragma once

#include <QCoreApplication>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <optional>
#include <type_traits>
#include <utility>

#include "orvin_dll.h"

namespace orvin::app {

class DeviceWorker : public QObject {
  Q_OBJECT

 public:
  // Starts the worker's thread.
  DeviceWorker();
  // Finishes the queued work, then stops the thread.
  ~DeviceWorker() override;

  // Runs work() on the worker thread after everything queued before it,
  // then done(result) on the application's thread, unless context is gone
  // by then. label says what runs ("Reading profile 2"); the window shows
  // it while the work is queued or running.
  template <typename Work, typename Done>
  void call(QObject* context, const QString& label, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    // The context is only looked at on the application's thread, where it
    // lives (and may be destroyed); the worker just carries the pointer.
    enqueue(label, [context = QPointer<QObject>(context), work = std::move(work),
                    done = std::move(done)]() mutable {
      Result result = work();
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [context, done = std::move(done), result = std::move(result)]() mutable {
            if (context) done(std::move(result));
          },
          Qt::QueuedConnection);
    });
  }

  // Work without a result.
  template <typename Work>
  void run(const QString& label, Work work) {
    enqueue(label, std::move(work));
  }

  // Shows a lighting on the mouse without storing it. Only the newest
  // record waiting is sent: a colour dragged across a dialog produces far
  // more changes than the mouse takes previews, and the mouse should show
  // the latest, not work through a backlog.
  void preview(uint32_t profile, const LightingSettings& lighting);
  // Previews sent since the worker started (the throttle's measure).
  int previewsSent() const { return previews_sent_.load(); }

  // Work queued or running right now.
  int pending() const { return pending_.load(); }
  // Blocks the calling thread until everything queued so far has run
  // (tests, and the window before it closes).
  void drain();

 signals:
  // Emitted on the worker thread; connected queued to the UI. pending is
  // the work still queued or running, label what runs now ("" when idle).
  void busyChanged(int pending, const QString& label);

 private:
  template <typename Fn>
  void enqueue(const QString& label, Fn fn) {
    pending_.fetch_add(1);
    QMetaObject::invokeMethod(
        this,
        [this, label, fn = std::move(fn)]() mutable {
          emit busyChanged(pending_.load(), label);
          fn();
          const int left = pending_.fetch_sub(1) - 1;
          if (left == 0) emit busyChanged(0, QString());
        },
        Qt::QueuedConnection);
  }
  void sendPreview();

  QThread thread_;
  std::atomic<int> pending_{0};
  std::atomic<int> previews_sent_{0};
  QMutex preview_mutex_;
  // The newest preview not yet sent; guarded by preview_mutex_.
  std::optional<std::pair<uint32_t, LightingSettings>> next_preview_;
};

// Passes the library's callbacks to the UI thread. The callbacks arrive on
// the library's threads (listener, capture, firmware update); each is
// turned into a signal of this object, which lives on the UI thread, by a
// queued call and nothing else. One instance at a time; the callbacks
// registered with the library stay registered for the life of the process
// and do nothing while no instance exists.
class LibraryEvents : public QObject {
  Q_OBJECT

 public:
  LibraryEvents();
  ~LibraryEvents() override;

  // Registers the three callbacks with the library (on the worker thread:
  // the registration functions are library calls too).
  void registerCallbacks(DeviceWorker& worker);
  // The C callbacks themselves (ORVIN_CALL).
  static void ORVIN_CALL onDeviceChange(uint8_t* code);
  static void ORVIN_CALL onCapture(uint8_t* code, uint8_t* value);
  static void ORVIN_CALL onFirmwareProgress(uint8_t* code, int32_t* value);

 signals:
  void deviceChanged(int code);
  void captured(int code, int value);
  void firmwareProgress(int code, int value);

 private:
  template <typename Fn>
  static void post(Fn fn);
};

}  // namespace orvin::app
