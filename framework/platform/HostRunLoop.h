// The host's VST3 run loop as an event loop for the editor's window and the framework's timers.
#pragma once

#include "EventLoop.h"
#include "vst3/interfaces/PlugView.h"

#include <map>

namespace iplug::vst3 {

// The host's IRunLoop as the editor's event loop. Every callback runs under the UI lock and lets
// no exception reach the host.
class HostRunLoop : public EventLoop {
public:
  explicit HostRunLoop(Steinberg::Linux::IRunLoop& runLoop);
  ~HostRunLoop() override;
  HostRunLoop(const HostRunLoop&) = delete;
  HostRunLoop& operator=(const HostRunLoop&) = delete;

  HandlerId AddFdHandler(int fd, Callback onReadable) override;
  HandlerId AddTimer(int periodMs, Callback onTick) override;
  void Remove(HandlerId id) override;

private:
  class Handler;

  struct Registration {
    Handler* handler;
    bool isTimer;
  };

  Steinberg::Linux::IRunLoop& mRunLoop;
  std::map<HandlerId, Registration> mHandlers;
  HandlerId mNextId = 1;
};

} // namespace iplug::vst3
