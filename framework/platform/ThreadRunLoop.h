// An event loop on a thread of the framework, for an editor whose host offers no run loop.
#pragma once

#include "EventLoop.h"
#include "PollEventLoop.h"

#include <atomic>
#include <thread>

namespace iplug {

// Polls the editor's X connection and paces its frames, each callback under the UI lock so it is
// serialised with every host call. Handlers are added before Start and removed after Stop.
class ThreadRunLoop : public EventLoop {
public:
  ThreadRunLoop() = default;
  ~ThreadRunLoop() override { Stop(); }
  ThreadRunLoop(const ThreadRunLoop&) = delete;
  ThreadRunLoop& operator=(const ThreadRunLoop&) = delete;

  HandlerId AddFdHandler(int fd, Callback onReadable) override;
  HandlerId AddTimer(int periodMs, Callback onTick) override;
  void Remove(HandlerId id) override { mLoop.Remove(id); }
  void Start();
  // Safe while holding the UI lock: a callback waiting for it gives up and does not run.
  void Stop();

private:
  Callback UnderUiLock(Callback callback);

  PollEventLoop mLoop;
  std::thread mThread;
  std::atomic<bool> mStopRequested{false};
};

} // namespace iplug
