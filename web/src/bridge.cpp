// SPDX-License-Identifier: MIT
// The page's way into the library: every export runs on one library
// thread, never on the page's thread, because an export may block (a HID
// transfer waits for the page, a pause sleeps).
//
// The page writes a Job into the module's heap and posts it
// (orvin_web_post, which only queues it); the library thread runs the
// export and tells the page (an asynchronous call on the main runtime
// thread) that the job is done. The three callbacks reach the page the
// same way, in the order the library calls them.
#include <emscripten.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "web/src/export_table.h"

namespace {

// One call of an export, shared with web/js/library.js.
struct Job {
  int32_t done;      // 0: the page waits for the library thread's notice
  int32_t index;     // 4: the export's index (orvin_web_find)
  int32_t result;    // 8
  int32_t reserved;  // 12
  int32_t args[8];   // 16
};
static_assert(sizeof(Job) == 48, "Job is 48 bytes");
static_assert(offsetof(Job, args) == 16, "Job.args at 16");

struct Queue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Job*> jobs;  // guarded by mutex
  bool started = false;   // guarded by mutex
};

Queue& TheQueue() {
  // Never destroyed: the library thread runs as long as the page.
  static Queue* q = new Queue();
  return *q;
}

void OnProgress(uint8_t* code, int32_t* value) {
  MAIN_THREAD_ASYNC_EM_ASM({ Module["orvinEvent"]("progress", $0, $1); }, *code, *value);
}
void OnDeviceChange(uint8_t* code) {
  MAIN_THREAD_ASYNC_EM_ASM({ Module["orvinEvent"]("device", $0, 0); }, *code);
}
void OnCapture(uint8_t* code, uint8_t* value) {
  MAIN_THREAD_ASYNC_EM_ASM({ Module["orvinEvent"]("capture", $0, $1); }, *code, *value);
}

// The exports, then the page's forms functions, under one index.
const orvin::web::ExportEntry* EntryAt(size_t index) {
  size_t count = 0;
  const orvin::web::ExportEntry* table = orvin::web::Exports(&count);
  if (index < count) return &table[index];
  index -= count;
  table = orvin::web::FormsExports(&count);
  return index < count ? &table[index] : nullptr;
}

void RunJobs() {
  Queue& q = TheQueue();
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(q.mutex);
      q.cv.wait(lock, [&q] { return !q.jobs.empty(); });
      job = q.jobs.front();
      q.jobs.pop_front();
    }
    intptr_t args[8];
    for (int i = 0; i < 8; ++i) args[i] = job->args[i];
    const orvin::web::ExportEntry* entry = EntryAt(static_cast<size_t>(job->index));
    job->result = entry != nullptr ? static_cast<int32_t>(entry->fn(args)) : -1;
    __atomic_store_n(&job->done, 1, __ATOMIC_SEQ_CST);
    MAIN_THREAD_ASYNC_EM_ASM({ Module["orvinJobDone"]($0); }, job);
  }
}

}  // namespace

// Starts the library thread; 1, or 0 when it cannot be started.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_web_start() {
  Queue& q = TheQueue();
  try {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.started) return 1;
    orvin::web::HostCallbacks callbacks;
    callbacks.progress = &OnProgress;
    callbacks.change = &OnDeviceChange;
    callbacks.capture = &OnCapture;
    orvin::web::SetHostCallbacks(callbacks);
    std::thread(&RunJobs).detach();
    q.started = true;
    return 1;
  } catch (...) {
    return 0;
  }
}

// Index of the export of this name and its argument count (argc), or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_web_find(const char* name, int32_t* argc) {
  for (size_t i = 0;; ++i) {
    const orvin::web::ExportEntry* entry = EntryAt(i);
    if (entry == nullptr) return -1;
    if (std::strcmp(entry->name, name) == 0) {
      *argc = entry->argc;
      return static_cast<int32_t>(i);
    }
  }
}

// Queues a job for the library thread; returns at once.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t orvin_web_post(Job* job) {
  Queue& q = TheQueue();
  try {
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      q.jobs.push_back(job);
    }
    q.cv.notify_one();
    return 1;
  } catch (...) {
    return 0;
  }
}
