// The idle timer thread ticks every 20 ms, only outside UI-thread entries, and stops at once.
#include "IdleTimer.h"
#include "UiLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using iplug::IdleTimer;
using iplug::UiLock;

TEST(IdleTimer, TicksRepeatedlyOnItsOwnThread) {
  std::atomic<int> ticks{0};
  std::atomic<bool> onTimerThread{true};
  // The callback needs the timer, which does not exist yet while its own constructor argument is
  // built. The pointer is filled in before Start, so no tick can see it null.
  IdleTimer* self = nullptr;
  IdleTimer timer([&] {
    // Once false, the flag stays false, so one tick on a wrong thread is enough to fail.
    onTimerThread = onTimerThread && self->OnTimerThread();
    ++ticks;
  });
  self = &timer;
  timer.Start();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (ticks < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  timer.Stop();
  EXPECT_GE(ticks.load(), 3);
  EXPECT_TRUE(onTimerThread);
  EXPECT_FALSE(timer.OnTimerThread());
}

TEST(IdleTimer, NeverTicksWhileTheUiLockIsHeldAndStopsPromptlyUnderIt) {
  std::atomic<int> ticks{0};
  IdleTimer timer([&] { ++ticks; });
  {
    std::lock_guard lock(UiLock());
    timer.Start();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ticks.load(), 0);
    // Stop runs while this thread owns the lock, so it must not wait for a tick that is itself
    // waiting for that lock.
    const auto start = std::chrono::steady_clock::now();
    timer.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  }
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(ticks.load(), 0);
  timer.Stop(); // idempotent
}

TEST(IdleTimer, AThrowingTickDoesNotEndTheTimer) {
  std::atomic<int> ticks{0};
  IdleTimer timer([&] {
    ++ticks;
    // An int is not a std::exception, so only a catch-all handler stops it; escaping the thread
    // function would end the process through std::terminate.
    throw 42;
  });
  timer.Start();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (ticks < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  timer.Stop();
  EXPECT_GE(ticks.load(), 2);
}
