// A 20 ms timer thread that runs a tick under the module-wide UI lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace iplug {

// Stand-in for a host run loop. Each tick holds UiLock(), so it is serialised with every host
// UI-thread entry exactly as if it ran on that thread; an object created and destroyed under the
// lock (as the factory and the final release do) is never ticked while half built or half torn down.
// Ticks are not queued: after a busy spell one tick follows, not a burst.
class IdleTimer {
public:
  static constexpr std::chrono::milliseconds kPeriod{20};

  explicit IdleTimer(std::function<void()> tick) : mTick(std::move(tick)) {}
  ~IdleTimer() { Stop(); }
  IdleTimer(const IdleTimer&) = delete;
  IdleTimer& operator=(const IdleTimer&) = delete;

  void Start();
  // Stops ticks at once and joins the thread; idempotent; safe while holding UiLock().
  void Stop();
  bool IsRunning() const { return mThread.joinable(); }
  bool OnTimerThread() const { return std::this_thread::get_id() == mThreadId.load(); }

private:
  void Run();

  std::function<void()> mTick;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::atomic<bool> mStopRequested{false};
  std::atomic<std::thread::id> mThreadId{};
  std::thread mThread;
};

} // namespace iplug
