// The module-wide UI lock: recursive, and a framework thread's wait for it ends on a stop request.
#include "UiLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using iplug::UiLock;

TEST(UiLock, IsRecursiveAndFreeForOthersOnlyOnceFullyReleased) {
  // The attempt has to come from another thread, since the owner's own try_lock succeeds on a
  // recursive lock.
  auto othersCanTake = [] {
    return std::async(std::launch::async,
                      [] {
                        if (!UiLock().try_lock()) return false;
                        UiLock().unlock();
                        return true;
                      })
        .get();
  };
  UiLock().lock();
  EXPECT_TRUE(UiLock().try_lock());
  UiLock().unlock();
  // Two locks and one unlock leave a count of one, so the lock is still held.
  EXPECT_FALSE(othersCanTake());
  UiLock().unlock();
  EXPECT_TRUE(othersCanTake());
}

TEST(UiLock, AWaitForTheLockEndsWhenItsThreadIsToldToStop) {
  std::atomic<bool> stop{false};
  UiLock().lock();
  auto waiter = std::async(std::launch::async, [&] { return UiLock().LockUnlessStopped(stop); });
  EXPECT_EQ(waiter.wait_for(60ms), std::future_status::timeout);
  // The flag is set before the wake-up, so a woken waiter finds it; the other way round it could
  // go back to waiting.
  stop = true;
  UiLock().WakeWaiters();
  EXPECT_EQ(waiter.wait_for(5s), std::future_status::ready);
  // The lock is still held here, so only the stop can have ended the wait. False means the waiter
  // owns nothing and must not unlock.
  EXPECT_FALSE(waiter.get());
  UiLock().unlock();
}

TEST(UiLock, AWaiterThatIsNotStoppedGetsTheLockOnceReleased) {
  std::atomic<bool> stop{false};
  UiLock().lock();
  auto waiter = std::async(std::launch::async, [&] {
    const bool taken = UiLock().LockUnlessStopped(stop);
    // The thread that took the lock has to release it, so this cannot be left to the test thread.
    if (taken) UiLock().unlock();
    return taken;
  });
  EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
  UiLock().unlock();
  EXPECT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(waiter.get());
}
