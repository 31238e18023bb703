// The framework's event thread: callbacks only outside UI calls, and a stop under the UI lock that waits for nothing.
#include "ThreadRunLoop.h"
#include "UiLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using iplug::ThreadRunLoop;
using iplug::UiLock;

TEST(ThreadRunLoop, RunsItsTimersOnItsThreadOnlyWhileNoUiCallHoldsTheLock) {
  ThreadRunLoop loop;
  std::atomic<int> ticks{0};
  std::atomic<bool> elsewhere{false};
  const auto testThread = std::this_thread::get_id();
  loop.AddTimer(5, [&] {
    elsewhere = elsewhere || std::this_thread::get_id() == testThread;
    ++ticks;
  });
  {
    std::lock_guard lock(UiLock());
    loop.Start();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(ticks, 0);
  }
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (ticks < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  loop.Stop();
  EXPECT_GE(ticks, 3);
  EXPECT_FALSE(elsewhere);
}

TEST(ThreadRunLoop, StopsPromptlyUnderTheUiLockAndTheWaitingCallbackNeverRuns) {
  ThreadRunLoop loop;
  std::atomic<int> ticks{0};
  loop.AddTimer(5, [&] { ++ticks; });
  std::lock_guard lock(UiLock()); // as the view's removed() holds it
  loop.Start();
  std::this_thread::sleep_for(30ms); // the first tick is waiting for the lock by now
  const auto start = std::chrono::steady_clock::now();
  loop.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(ticks, 0);
}
