/*
 * Runs device work on one thread and brings the library's callbacks back as Qt signals. Lighting
 * previews pass through a single waiting slot guarded by a mutex, so quick changes collapse into
 * the newest. Callbacks reach the current LibraryEvents through a global pointer with its own
 * mutex, and are posted to that object's thread.
 */
#include "app/worker.h"

#include <QMutexLocker>
#include <QSemaphore>

#include "hosts/library.h"

namespace orvin::app {

DeviceWorker::DeviceWorker() {
  thread_.setObjectName(QStringLiteral("orvin-device"));
  moveToThread(&thread_);
  thread_.start();
}

DeviceWorker::~DeviceWorker() {
  // Draining comes before quit(), which could otherwise end the event loop with work still queued.
  drain();
  thread_.quit();
  thread_.wait();
}

void DeviceWorker::drain() {
  // On the worker thread itself the wait would block the very loop that has to release it.
  if (QThread::currentThread() == &thread_) return;
  QSemaphore done;
  QMetaObject::invokeMethod(
      this, [&done] { done.release(); }, Qt::QueuedConnection);
  // Also keeps done alive until the queued lambda, which holds a reference to it, has run.
  done.acquire();
}

void DeviceWorker::preview(uint32_t profile, const LightingSettings& lighting) {
  bool schedule = false;
  {
    QMutexLocker lock(&preview_mutex_);
    // A filled slot means a send is already queued. Three calls before the worker gets there queue
    // one send, which takes the third record.
    schedule = !next_preview_.has_value();
    next_preview_ = std::make_pair(profile, lighting);
  }
  // One send is queued at a time; a newer record replaces the waiting one.
  if (schedule) run(tr("Showing the lighting"), [this] { sendPreview(); });
}

void DeviceWorker::sendPreview() {
  std::optional<std::pair<uint32_t, LightingSettings>> next;
  {
    QMutexLocker lock(&preview_mutex_);
    // Empties the slot under the lock, so a later preview() queues a new send. The device call
    // follows outside the lock and does not hold up callers.
    next.swap(next_preview_);
  }
  if (!next) return;
  orvin::host::Dll().Update_lighting_settings_dont_save(next->first, next->second);
  previews_sent_.fetch_add(1);
}

// ---- LibraryEvents ----------------------------------------------------

namespace {
QMutex g_events_mutex;
LibraryEvents* g_events = nullptr;  // guarded by g_events_mutex
}  // namespace

LibraryEvents::LibraryEvents() {
  QMutexLocker lock(&g_events_mutex);
  g_events = this;
}

LibraryEvents::~LibraryEvents() {
  QMutexLocker lock(&g_events_mutex);
  // A newer instance may have taken over the pointer, and must keep it.
  if (g_events == this) g_events = nullptr;
}

void LibraryEvents::registerCallbacks(DeviceWorker& worker) {
  worker.run(tr("Registering for notifications"), [] {
    orvin::host::Dll().Device_change_message(&LibraryEvents::onDeviceChange);
    orvin::host::Dll().Firmware_update_progress(&LibraryEvents::onFirmwareProgress);
  });
}

template <typename Fn>
void LibraryEvents::post(Fn fn) {
  // Held while posting, so the instance cannot go away in between; posting
  // an event never waits for the UI thread.
  QMutexLocker lock(&g_events_mutex);
  if (!g_events) return;
  LibraryEvents* target = g_events;
  QMetaObject::invokeMethod(
      target, [target, fn] { fn(target); }, Qt::QueuedConnection);
}

void ORVIN_CALL LibraryEvents::onDeviceChange(uint8_t* code) {
  // Copied at once, because the posted lambda runs later, when the library's pointer may no longer
  // be valid.
  const int c = *code;
  post([c](LibraryEvents* e) { emit e->deviceChanged(c); });
}

void ORVIN_CALL LibraryEvents::onCapture(uint8_t* code, uint8_t* value) {
  const int c = *code, v = *value;
  post([c, v](LibraryEvents* e) { emit e->captured(c, v); });
}

void ORVIN_CALL LibraryEvents::onFirmwareProgress(uint8_t* code, int32_t* value) {
  const int c = *code, v = *value;
  post([c, v](LibraryEvents* e) { emit e->firmwareProgress(c, v); });
}

}  // namespace orvin::app
