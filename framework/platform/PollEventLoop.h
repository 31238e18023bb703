// A self-contained event loop on poll(2), for tools and tests that host an editor themselves.
#pragma once

#include "EventLoop.h"

#include <chrono>
#include <map>

namespace iplug {

// Single-threaded: every call and every callback happens on the thread that runs it.
class PollEventLoop : public EventLoop {
public:
  HandlerId AddFdHandler(int fd, Callback onReadable) override;
  HandlerId AddTimer(int periodMs, Callback onTick) override;
  void Remove(HandlerId id) override;

  // Runs callbacks for about `ms` milliseconds.
  void RunFor(int ms);
  // Runs callbacks until `done` answers true (checked after each round) or the time is up.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs);

private:
  using Clock = std::chrono::steady_clock;
  struct Handler {
    int fd = -1; // -1 for a timer
    int periodMs = 0;
    Clock::time_point due;
    Callback callback;
  };

  // One round: waits at most `maxWaitMs` for a descriptor or the next timer, then runs what is due.
  void RunOnce(int maxWaitMs);

  std::map<HandlerId, Handler> mHandlers;
  HandlerId mNextId = 1;
};

} // namespace iplug
