// The host's run loop for a plug-in's editor: the descriptors and timers the plug-in registers, run
// by polling on the host's UI thread.
#pragma once

#include "ComPtr.h"
#include "vst3/interfaces/PlugView.h"

#include <chrono>
#include <functional>
#include <vector>

namespace vst3host {

// Single-threaded: registrations and callbacks happen on the thread that runs it. A handler may
// unregister itself or others from inside its callback.
class RunLoop {
public:
  bool AddEventHandler(Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd);
  bool RemoveEventHandler(Steinberg::Linux::IEventHandler* handler);
  bool AddTimer(Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds);
  bool RemoveTimer(Steinberg::Linux::ITimerHandler* handler);
  // Registrations still held: none once a plug-in has cleaned up after its editor.
  size_t Registrations() const { return mWatches.size() + mTimers.size(); }

  // The host's own work on the loop, not counted as a registration: `pump` runs after every round
  // of waiting, which also wakes when `fd` becomes readable. An empty pump removes it.
  void SetHostPump(int fd, std::function<void()> pump);

  // Runs callbacks for about `ms` milliseconds.
  void RunFor(int ms);
  // Runs callbacks until `done` answers true (checked after each round) or the time is up.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs);

private:
  using Clock = std::chrono::steady_clock;
  struct Watch {
    ComPtr<Steinberg::Linux::IEventHandler> handler;
    Steinberg::Linux::FileDescriptor fd;
  };
  struct Timer {
    ComPtr<Steinberg::Linux::ITimerHandler> handler;
    Clock::duration period;
    Clock::time_point due;
  };

  // Waits at most `maxWaitMs` for a descriptor or the next timer, then runs what is due.
  void RunOnce(int maxWaitMs);
  bool Watched(const Steinberg::Linux::IEventHandler* handler, int fd) const;
  Timer* FindTimer(const Steinberg::Linux::ITimerHandler* handler);

  std::vector<Watch> mWatches;
  std::vector<Timer> mTimers;
  int mHostFd = -1;
  std::function<void()> mHostPump;
};

} // namespace vst3host
