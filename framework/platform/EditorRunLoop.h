// The loop an open editor runs on: the host's run loop, or a thread of the framework where the host
// offers none.
#pragma once

#include "EventLoop.h"
#include "vst3/interfaces/PlugView.h"

#include <memory>

namespace iplug {

class ThreadRunLoop;

namespace igraphics {
class IGraphics;
class IGraphicsLinux;
} // namespace igraphics

namespace vst3 {

class HostRunLoop;

// Carries the window's events and frames from construction to destruction; on the host's run loop
// it can carry timers of the framework too. UI thread, under the UI lock.
class EditorRunLoop {
public:
  // `hostRunLoop` is the plug frame's, or null.
  EditorRunLoop(igraphics::IGraphics& ui, Steinberg::Linux::IRunLoop* hostRunLoop);
  // Stops the thread, detaches the window and unregisters everything from the host's run loop.
  ~EditorRunLoop();
  EditorRunLoop(const EditorRunLoop&) = delete;
  EditorRunLoop& operator=(const EditorRunLoop&) = delete;

  // Runs `onTick` about every `periodMs` on the host's run loop; false when there is none.
  bool AddHostTimer(int periodMs, EventLoop::Callback onTick);

private:
  igraphics::IGraphicsLinux* mWindow = nullptr; // null when the graphics object has no window here
  std::unique_ptr<HostRunLoop> mHostLoop;
  std::unique_ptr<ThreadRunLoop> mThreadLoop;
};

} // namespace vst3
} // namespace iplug
