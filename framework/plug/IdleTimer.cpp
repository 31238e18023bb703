// The module's idle timer thread.
#include "IdleTimer.h"

#include "IPlugAPIBase.h"
#include "UiLock.h"

#include <algorithm>

namespace iplug {

IdleTimer& IdleTimer::Module() {
  static auto* timer = new IdleTimer;
  return *timer;
}

void IdleTimer::Join(IPlugAPIBase& plug) {
  std::lock_guard uiLock(UiLock());
  if (std::find(mMembers.begin(), mMembers.end(), &plug) != mMembers.end()) return;
  mMembers.push_back(&plug);
  std::lock_guard lock(mWakeMutex);
  try {
    StartThread();
  } catch (...) {
    mMembers.pop_back();
    throw;
  }
  mMemberCount = mMembers.size();
  mWake.notify_one();
}

void IdleTimer::Leave(IPlugAPIBase& plug) {
  // Waits for a round in progress on the timer thread, unless this is that thread.
  std::lock_guard uiLock(UiLock());
  const auto it = std::find(mMembers.begin(), mMembers.end(), &plug);
  if (it == mMembers.end()) return;
  const auto index = static_cast<size_t>(it - mMembers.begin());
  mMembers.erase(it);
  // Left from inside a round: the members behind it moved up by one.
  if (index < mNextToTick) --mNextToTick;
  std::lock_guard lock(mWakeMutex);
  mMemberCount = mMembers.size();
}

void IdleTimer::StartThread() {
  if (mThreadStarted) return;
  std::thread thread([this] { Run(); });
  mThreadId = thread.get_id();
  // Never joined: it sleeps while nothing is joined, and the module, once loaded, stays loaded.
  thread.detach();
  mThreadStarted = true;
}

void IdleTimer::Run() {
  using Clock = std::chrono::steady_clock;
  auto due = Clock::now() + kPeriod;
  while (true) {
    {
      std::unique_lock lock(mWakeMutex);
      if (mMemberCount == 0) {
        mWake.wait(lock, [this] { return mMemberCount > 0; });
        due = Clock::now() + kPeriod;
      }
    }
    std::this_thread::sleep_until(due);
    try {
      TickRound();
    } catch (...) {
      // Only taking the lock can throw here; the next round tries again.
    }
    due += kPeriod;
    if (const auto now = Clock::now(); due < now) due = now + kPeriod;
  }
}

void IdleTimer::TickRound() {
  // Blocks while a host call or another framework thread holds the lock.
  std::lock_guard uiLock(UiLock());
  for (mNextToTick = 0; mNextToTick < mMembers.size();) {
    IPlugAPIBase* plug = mMembers[mNextToTick++];
    plug->TickIdle(); // catches whatever the idle handler throws
  }
  mNextToTick = 0;
}

} // namespace iplug
