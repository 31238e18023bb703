// The idle timer thread.
#include "IdleTimer.h"

#include "UiLock.h"

namespace iplug {

void IdleTimer::Start() {
  if (mThread.joinable())
    return;
  mStopRequested = false;
  mThread = std::thread([this] { Run(); });
  mThreadId = mThread.get_id();
}

void IdleTimer::Stop() {
  {
    std::lock_guard lock(mMutex);
    mStopRequested = true;
  }
  mWake.notify_all();
  if (mThread.joinable() && !OnTimerThread())
    mThread.join();
}

void IdleTimer::Run() {
  using Clock = std::chrono::steady_clock;
  auto due = Clock::now() + kPeriod;
  while (true) {
    {
      std::unique_lock lock(mMutex);
      if (mWake.wait_until(lock, due, [this] { return mStopRequested.load(); }))
        return;
    }
    // Poll for the UI lock instead of blocking on it: Stop() may be waiting for this thread while
    // its caller holds the lock.
    while (!mStopRequested) {
      if (UiLock().try_lock()) {
        if (!mStopRequested) {
          try {
            mTick();
          } catch (...) {
            // A failed tick is dropped; the next one runs normally.
          }
        }
        UiLock().unlock();
        break;
      }
      std::unique_lock lock(mMutex);
      mWake.wait_for(lock, std::chrono::milliseconds(1), [this] { return mStopRequested.load(); });
    }
    due += kPeriod;
    if (const auto now = Clock::now(); due < now)
      due = now + kPeriod;
  }
}

} // namespace iplug
