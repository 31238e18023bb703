// The framework's own event thread.
#include "ThreadRunLoop.h"

#include "UiLock.h"

#include <mutex>

namespace iplug {

EventLoop::Callback ThreadRunLoop::UnderUiLock(Callback callback) {
  return [this, callback = std::move(callback)] {
    // Stop() may be waiting for this thread while its caller holds the lock: wait only until then.
    if (!UiLock().LockUnlessStopped(mStopRequested)) return;
    std::lock_guard lock(UiLock(), std::adopt_lock);
    if (mStopRequested) return;
    try {
      callback();
    } catch (...) {
    }
  };
}

EventLoop::HandlerId ThreadRunLoop::AddFdHandler(int fd, Callback onReadable) {
  return mLoop.AddFdHandler(fd, UnderUiLock(std::move(onReadable)));
}

EventLoop::HandlerId ThreadRunLoop::AddTimer(int periodMs, Callback onTick) {
  return mLoop.AddTimer(periodMs, UnderUiLock(std::move(onTick)));
}

void ThreadRunLoop::Start() {
  mStopRequested = false;
  mThread = std::thread([this] {
    while (!mStopRequested) mLoop.RunFor(10);
  });
}

void ThreadRunLoop::Stop() {
  mStopRequested = true;
  UiLock().WakeWaiters();
  if (mThread.joinable()) mThread.join();
}

} // namespace iplug
