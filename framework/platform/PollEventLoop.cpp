// The poll(2) event loop.
#include "PollEventLoop.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace iplug {

// Keeps descriptor watches and timers in one map and serves both from RunOnce, which polls, calls
// the ready descriptors and then the due timers. RunFor and RunUntil repeat such rounds. Ids count
// up from 1, leaving 0 to mean failure.
EventLoop::HandlerId PollEventLoop::AddFdHandler(int fd, Callback onReadable) {
  if (fd < 0 || !onReadable) return 0;
  const HandlerId id = mNextId++;
  mHandlers[id] = Handler{fd, 0, {}, std::move(onReadable)};
  return id;
}

EventLoop::HandlerId PollEventLoop::AddTimer(int periodMs, Callback onTick) {
  if (periodMs <= 0 || !onTick) return 0;
  const HandlerId id = mNextId++;
  mHandlers[id] = Handler{-1, periodMs, Clock::now() + std::chrono::milliseconds(periodMs), std::move(onTick)};
  return id;
}

void PollEventLoop::Remove(HandlerId id) { mHandlers.erase(id); }

void PollEventLoop::RunOnce(int maxWaitMs) {
  std::vector<pollfd> fds;
  std::vector<HandlerId> fdIds;
  auto now = Clock::now();
  int waitMs = maxWaitMs;
  for (const auto& [id, handler] : mHandlers) {
    if (handler.fd >= 0) {
      fds.push_back({handler.fd, POLLIN, 0});
      fdIds.push_back(id);
    } else {
      const auto untilDue = std::chrono::duration_cast<std::chrono::milliseconds>(handler.due - now).count();
      // Each timer can only shorten the wait: from 10 ms, timers due in 25 and 4 ms give 10, then
      // 4; an overdue one gives 0.
      waitMs = std::clamp(static_cast<int>(untilDue), 0, waitMs);
    }
  }
  poll(fds.data(), fds.size(), waitMs);

  // Callbacks may add or remove handlers: look each one up again before calling it.
  for (size_t i = 0; i < fds.size(); ++i) {
    const auto it = mHandlers.find(fdIds[i]);
    // poll reports hang-ups and errors unasked, and they also reach the callback.
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && it != mHandlers.end()) {
      Callback callback = it->second.callback;
      callback();
    }
  }
  // Read again so that timers falling due during the wait or the callbacks above run in this
  // round.
  now = Clock::now();
  std::vector<HandlerId> dueTimers;
  for (const auto& [id, handler] : mHandlers)
    if (handler.fd < 0 && handler.due <= now) dueTimers.push_back(id);
  for (HandlerId id : dueTimers) {
    const auto it = mHandlers.find(id);
    if (it == mHandlers.end()) continue;
    // Not queued: a late timer fires once and is rescheduled from now.
    it->second.due = now + std::chrono::milliseconds(it->second.periodMs);
    // With a 15 ms period, a timer due at 100 but reached at 140 is next due at 155.
    Callback callback = it->second.callback;
    callback();
  }
}

void PollEventLoop::RunFor(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    RunOnce(static_cast<int>(std::max<long long>(left, 0)));
  }
}

// The condition is tested before the clock, so one already true succeeds even with a zero timeout.
bool PollEventLoop::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= end) return false;
    RunOnce(10);
  }
  return true;
}

} // namespace iplug
