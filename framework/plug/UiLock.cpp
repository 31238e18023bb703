// The module-wide UI lock.
#include "UiLock.h"

namespace iplug {

bool UiMutex::TryTake(std::thread::id self) {
  if (mDepth > 0 && mOwner != self) return false;
  mOwner = self;
  ++mDepth;
  return true;
}

void UiMutex::lock() {
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(mMutex);
  ++mWaiters;
  mReleased.wait(lock, [&] { return TryTake(self); });
  --mWaiters;
}

bool UiMutex::try_lock() {
  std::lock_guard lock(mMutex);
  return TryTake(std::this_thread::get_id());
}

void UiMutex::unlock() {
  bool wake = false;
  {
    std::lock_guard lock(mMutex);
    if (--mDepth == 0) {
      mOwner = {};
      wake = mWaiters > 0;
    }
  }
  // Every waiter: one that was told to stop must not swallow the wake-up another one needs.
  if (wake) mReleased.notify_all();
}

bool UiMutex::LockUnlessStopped(const std::atomic<bool>& stopRequested) {
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(mMutex);
  ++mWaiters;
  bool taken = false;
  mReleased.wait(lock, [&] { return stopRequested.load() || (taken = TryTake(self)); });
  --mWaiters;
  return taken;
}

void UiMutex::WakeWaiters() {
  // Taking the mutex orders this after a waiter's check of its flag: the waiter either saw the flag
  // or is already waiting when the notification comes.
  { std::lock_guard lock(mMutex); }
  mReleased.notify_all();
}

UiMutex& UiLock() {
  static auto* lock = new UiMutex;
  return *lock;
}

} // namespace iplug
