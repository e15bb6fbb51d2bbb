// SPDX-License-Identifier: MIT
// The library's mutex and its scoped lock, annotated for clang's
// thread-safety analysis (-Wthread-safety): a variable declared
// ORVIN_GUARDED_BY(m) may only be touched with m held, and a function
// declared ORVIN_REQUIRES(m) only called with it held. Other compilers see
// plain declarations.
//
// std::mutex carries no annotations in the standard library the library
// is built with, so the library's locks are this Mutex; a
// std::condition_variable waits on it through MutexLock::Wait and
// WaitUntil. (Not std::condition_variable_any: it allocates, and a static
// one would leave that allocation behind when the library is unloaded.)
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define ORVIN_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ORVIN_THREAD_ANNOTATION(x)
#endif

#define ORVIN_CAPABILITY(name) ORVIN_THREAD_ANNOTATION(capability(name))
#define ORVIN_SCOPED_CAPABILITY ORVIN_THREAD_ANNOTATION(scoped_lockable)
#define ORVIN_GUARDED_BY(m) ORVIN_THREAD_ANNOTATION(guarded_by(m))
#define ORVIN_PT_GUARDED_BY(m) ORVIN_THREAD_ANNOTATION(pt_guarded_by(m))
#define ORVIN_REQUIRES(...) ORVIN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ORVIN_EXCLUDES(...) ORVIN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ORVIN_ACQUIRE(...) ORVIN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ORVIN_RELEASE(...) ORVIN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ORVIN_TRY_ACQUIRE(...) ORVIN_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ORVIN_RETURN_CAPABILITY(x) ORVIN_THREAD_ANNOTATION(lock_returned(x))
#define ORVIN_NO_THREAD_SAFETY_ANALYSIS ORVIN_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace orvin {

// A non-recursive mutex. Its destructor is trivial where std::mutex's is
// (glibc, winpthreads), so a Mutex at namespace scope is never torn down
// under a thread that still runs at exit.
class ORVIN_CAPABILITY("mutex") Mutex {
 public:
  void lock() ORVIN_ACQUIRE() { mutex_.lock(); }
  void unlock() ORVIN_RELEASE() { mutex_.unlock(); }
  bool try_lock() ORVIN_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// A mutex the thread that holds it may take again.
class ORVIN_CAPABILITY("mutex") RecursiveMutex {
 public:
  void lock() ORVIN_ACQUIRE() { mutex_.lock(); }
  void unlock() ORVIN_RELEASE() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a RecursiveMutex for its scope.
class ORVIN_SCOPED_CAPABILITY RecursiveMutexLock {
 public:
  explicit RecursiveMutexLock(RecursiveMutex& m) ORVIN_ACQUIRE(m) : mutex_(m) { mutex_.lock(); }
  ~RecursiveMutexLock() ORVIN_RELEASE() { mutex_.unlock(); }
  RecursiveMutexLock(const RecursiveMutexLock&) = delete;
  RecursiveMutexLock& operator=(const RecursiveMutexLock&) = delete;

 private:
  RecursiveMutex& mutex_;
};

// Holds a Mutex for its scope. Unlock() gives it up early; Wait and
// WaitUntil wait on a condition variable with it.
class ORVIN_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& m) ORVIN_ACQUIRE(m) : mutex_(m) { mutex_.lock(); }
  ~MutexLock() ORVIN_RELEASE() {
    if (held_) mutex_.unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void Unlock() ORVIN_RELEASE() {
    mutex_.unlock();
    held_ = false;
  }
  // Waits on cv with the mutex released meanwhile and held again on
  // return, as std::condition_variable::wait does (spurious wake-ups
  // included: the caller loops on its condition).
  void Wait(std::condition_variable& cv) {
    std::unique_lock<std::mutex> native(mutex_.mutex_, std::adopt_lock);
    cv.wait(native);
    native.release();
  }
  template <typename Clock, typename Duration>
  std::cv_status WaitUntil(std::condition_variable& cv,
                           const std::chrono::time_point<Clock, Duration>& deadline) {
    std::unique_lock<std::mutex> native(mutex_.mutex_, std::adopt_lock);
    const std::cv_status status = cv.wait_until(native, deadline);
    native.release();
    return status;
  }

 private:
  Mutex& mutex_;
  bool held_ = true;
};

}  // namespace orvin
