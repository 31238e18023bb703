// The module's one idle timer: a thread that ticks every live plug-in instance every 20 ms.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace iplug {

class IPlugAPIBase;

// Stand-in for a host run loop. A round of ticks holds UiLock(), so it is serialised with every host
// UI-thread entry exactly as if it ran on that thread. Instances join once constructed and leave
// first in destruction, both under UiLock(), so none is ticked while half built or half torn down.
// Ticks are not queued: after a busy spell one round follows, not a burst. While no instance is
// joined the thread sleeps without waking.
class IdleTimer {
public:
  static constexpr std::chrono::milliseconds kPeriod{20};

  // Never destroyed, like UiLock(): an instance may still leave from a host's static destructors.
  static IdleTimer& Module();

  IdleTimer(const IdleTimer&) = delete;
  IdleTimer& operator=(const IdleTimer&) = delete;

  // Both take UiLock(). Joining twice, or leaving when not joined, changes nothing. When Leave
  // returns, no tick of `plug` is running and none will start.
  void Join(IPlugAPIBase& plug);
  void Leave(IPlugAPIBase& plug);
  bool OnTimerThread() const { return std::this_thread::get_id() == mThreadId.load(); }

private:
  IdleTimer() = default;
  void StartThread();
  void Run();
  void TickRound();

  // Guarded by UiLock(); mNextToTick is the position of a round in progress.
  std::vector<IPlugAPIBase*> mMembers;
  size_t mNextToTick = 0;
  // Guarded by mWakeMutex: what the thread needs to know to sleep while no instance is joined.
  std::mutex mWakeMutex;
  std::condition_variable mWake;
  size_t mMemberCount = 0;
  bool mThreadStarted = false;
  std::atomic<std::thread::id> mThreadId{};
};

} // namespace iplug
