// SPDX-License-Identifier: MIT
// The shared lock as the threads of one process see it, on every system
// alike (device/process_lock.cpp over the system's lock): the holding
// thread takes it again, another thread of the process is told it is held
// here, another program (a second lock over the same places, used from
// another thread) that it is busy, and only the holder's last release
// frees it.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "device/process_lock.h"

namespace orvin::test {
namespace {

// What try returns on a thread of its own.
template <typename Try>
device::LockTry OnAnotherThread(Try attempt) {
  return std::async(std::launch::async, attempt).get();
}

TEST(SharedLockThreadsTest, TheHolderNestsOthersWaitAndOnlyTheLastReleaseFreesIt) {
  const device::SharedPlaces places =
      device::PlacesFor("file:" + std::string(::testing::TempDir()) + "lock-threads.state");
  device::ProcessLock lock(places);
  device::ProcessLock other_program(places);
  const auto other_thread = [&] { return OnAnotherThread([&] { return lock.TryLock(); }); };
  const auto other_program_tries = [&] {
    return OnAnotherThread([&] {
      const device::LockTry result = other_program.TryLock();
      if (result == device::LockTry::kTaken) other_program.Unlock();
      return result;
    });
  };

  ASSERT_EQ(lock.TryLock(), device::LockTry::kTaken);
  EXPECT_EQ(lock.TryLock(), device::LockTry::kTaken);  // nested
  EXPECT_EQ(other_thread(), device::LockTry::kBusyHere);
  EXPECT_EQ(other_program_tries(), device::LockTry::kBusy);
  // A release by a thread that does not hold it changes nothing.
  std::thread([&] { lock.Unlock(); }).join();
  lock.Unlock();  // the inner take
  EXPECT_EQ(other_thread(), device::LockTry::kBusyHere);
  EXPECT_EQ(other_program_tries(), device::LockTry::kBusy);
  lock.Unlock();  // the last
  EXPECT_EQ(other_program_tries(), device::LockTry::kTaken);
  // Free for another thread of this process too, which then holds it.
  EXPECT_EQ(OnAnotherThread([&] {
              const device::LockTry result = lock.TryLock();
              if (result == device::LockTry::kTaken) lock.Unlock();
              return result;
            }),
            device::LockTry::kTaken);
}

}  // namespace
}  // namespace orvin::test
