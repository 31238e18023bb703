// The editor's loop.
#include "EditorRunLoop.h"

#include "HostRunLoop.h"
#include "IGraphicsLinux.h"
#include "ThreadRunLoop.h"

namespace iplug::vst3 {

// Attaches the window, if there is one, to the host's run loop or else to a thread that starts
// only after attaching; the destructor takes this apart.
EditorRunLoop::EditorRunLoop(igraphics::IGraphics& ui, Steinberg::Linux::IRunLoop* hostRunLoop)
    : mWindow(dynamic_cast<igraphics::IGraphicsLinux*>(&ui)) {
  if (hostRunLoop) {
    mHostLoop = std::make_unique<HostRunLoop>(*hostRunLoop);
    if (mWindow) mWindow->AttachEventLoop(*mHostLoop);
  } else if (mWindow) {
    mThreadLoop = std::make_unique<ThreadRunLoop>();
    mWindow->AttachEventLoop(*mThreadLoop);
    mThreadLoop->Start();
  }
}

EditorRunLoop::~EditorRunLoop() {
  // Stopped first, so the thread no longer serves the window while it detaches. The loop objects
  // are destroyed after this body.
  if (mThreadLoop) mThreadLoop->Stop();
  if (mWindow) mWindow->DetachEventLoop();
}

bool EditorRunLoop::AddHostTimer(int periodMs, EventLoop::Callback onTick) {
  return mHostLoop && mHostLoop->AddTimer(periodMs, std::move(onTick)) != 0;
}

} // namespace iplug::vst3
