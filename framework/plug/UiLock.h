// The module-wide lock that serialises host UI-thread entries with the framework's own threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace iplug {

// A recursive mutex, because hosts call back synchronously (a performEdit answered by
// setParamNormalized). A framework thread may also wait for it only until it is told to stop, so that
// whoever stops that thread can do so while holding the lock, and no waiter has to poll.
class UiMutex {
public:
  void lock();
  bool try_lock();
  void unlock();
  // Waits for the lock until `stopRequested` is set; answers whether the lock was taken. Whoever
  // sets the flag calls WakeWaiters() afterwards.
  bool LockUnlessStopped(const std::atomic<bool>& stopRequested);
  void WakeWaiters();

private:
  bool TryTake(std::thread::id self); // mMutex held

  std::mutex mMutex;
  std::condition_variable mReleased;
  std::thread::id mOwner;
  int mDepth = 0;
  int mWaiters = 0;
};

// Every host entry that runs on the UI thread holds it for the whole call, and the framework's idle
// timer and fallback event thread hold it around each tick and event, so those never interleave with
// UI work. The audio thread never takes it. Never destroyed: a host may still call in, and release
// instances, from its own static destructors after the module's have run.
UiMutex& UiLock();

} // namespace iplug
