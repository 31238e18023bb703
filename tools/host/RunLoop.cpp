// The host's run loop on poll(2).
#include "RunLoop.h"

#include <poll.h>

#include <algorithm>
#include <utility>

namespace vst3host {

using namespace Steinberg;

namespace {

// Adds a reference for Adopt to take over, so the list's entry keeps the handler alive until it is
// erased.
template <class Interface>
ComPtr<Interface> Retained(Interface* object) {
  object->addRef();
  return ComPtr<Interface>::Adopt(object);
}

} // namespace

bool RunLoop::AddEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  // One handler may watch several descriptors, but the same pair is refused, as it would be called
  // twice per round.
  if (!handler || fd < 0 || Watched(handler, fd)) return false;
  mWatches.push_back({Retained(handler), fd});
  return true;
}

bool RunLoop::RemoveEventHandler(Linux::IEventHandler* handler) {
  // Drops the handler from all its descriptors at once.
  const auto removed = std::erase_if(mWatches, [handler](const Watch& w) { return w.handler.Get() == handler; });
  return removed > 0;
}

bool RunLoop::AddTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
  // A handler has at most one timer, which lets FindTimer and RemoveTimer go by the handler alone.
  // A zero period would be due in every round.
  if (!handler || milliseconds == 0 || FindTimer(handler)) return false;
  const Clock::duration period = std::chrono::milliseconds(milliseconds);
  mTimers.push_back({Retained(handler), period, Clock::now() + period});
  return true;
}

bool RunLoop::RemoveTimer(Linux::ITimerHandler* handler) {
  const auto removed = std::erase_if(mTimers, [handler](const Timer& t) { return t.handler.Get() == handler; });
  return removed > 0;
}

bool RunLoop::Watched(const Linux::IEventHandler* handler, int fd) const {
  return std::any_of(mWatches.begin(), mWatches.end(),
                     [&](const Watch& w) { return w.handler.Get() == handler && w.fd == fd; });
}

RunLoop::Timer* RunLoop::FindTimer(const Linux::ITimerHandler* handler) {
  const auto it =
      std::find_if(mTimers.begin(), mTimers.end(), [&](const Timer& t) { return t.handler.Get() == handler; });
  return it == mTimers.end() ? nullptr : &*it;
}

void RunLoop::SetHostPump(int fd, std::function<void()> pump) {
  mHostFd = pump ? fd : -1;
  mHostPump = std::move(pump);
}

void RunLoop::RunFor(int ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  // The cast rounds down, so 1 is added: with 0.4 ms left the wait is 1 ms rather than a busy loop
  // of zero waits.
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
    RunOnce(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) + 1);
}

bool RunLoop::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    const Clock::time_point now = Clock::now();
    if (now >= end) return false;
    RunOnce(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) + 1);
  }
  return true;
}

void RunLoop::RunOnce(int maxWaitMs) {
  const Clock::time_point now = Clock::now();
  int waitMs = maxWaitMs;
  for (const Timer& timer : mTimers) {
    // Rounded up so that poll does not wake just short of the due time: 2.3 ms becomes 3. An
    // overdue timer gives a negative value, clamped to 0.
    const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(timer.due - now).count();
    waitMs = std::clamp(static_cast<int>(untilDue), 0, waitMs);
  }
  // Callbacks may change the lists: work on copies, and skip what was unregistered meanwhile.
  const std::vector<Watch> watches = mWatches;
  std::vector<pollfd> fds;
  for (const Watch& watch : watches) fds.push_back({watch.fd, POLLIN, 0});
  // Added after the watches, so fds[i] still matches watches[i] below.
  if (mHostFd >= 0) fds.push_back({mHostFd, POLLIN, 0});
  if (poll(fds.data(), fds.size(), waitMs) > 0) {
    for (size_t i = 0; i < watches.size(); ++i) {
      // poll reports POLLHUP and POLLERR unasked. Watched is checked again because an earlier
      // callback in this round may have removed the pair.
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && Watched(watches[i].handler.Get(), watches[i].fd))
        watches[i].handler->onFDIsSet(watches[i].fd);
    }
  }
  // Runs even when the descriptor is quiet, since Xlib may already have read events into its own
  // queue. The local copy stays alive if the pump replaces or clears mHostPump.
  if (const std::function<void()> pump = mHostPump) pump();
  // Collected first and called afterwards, because onTimer may change mTimers and invalidate the
  // loop over it. With a 20 ms period and a 70 ms delay, the handler gets one tick and is next due
  // 20 ms from now.
  std::vector<ComPtr<Linux::ITimerHandler>> due;
  for (Timer& timer : mTimers) {
    if (timer.due > Clock::now()) continue;
    // Ticks a slow round missed are not made up.
    timer.due = Clock::now() + timer.period;
    due.push_back(timer.handler);
  }
  for (const auto& handler : due)
    if (FindTimer(handler.Get())) handler->onTimer();
}

} // namespace vst3host
