// The event loop the editor's window lives on: file-descriptor watches and periodic timers whose
// callbacks arrive on the UI thread. A VST3 view adapts the host's run loop to it.
#pragma once

#include <functional>

namespace iplug {

class EventLoop {
public:
  using Callback = std::function<void()>;
  using HandlerId = int;

  virtual ~EventLoop() = default;
  // Calls `onReadable` whenever `fd` has data to read. Answers an id for Remove, or 0 on failure.
  virtual HandlerId AddFdHandler(int fd, Callback onReadable) = 0;
  // Calls `onTick` about every `periodMs` milliseconds; ticks are not queued up.
  virtual HandlerId AddTimer(int periodMs, Callback onTick) = 0;
  // Stops a handler or timer; a callback in progress finishes, no later one starts.
  virtual void Remove(HandlerId id) = 0;
};

} // namespace iplug
