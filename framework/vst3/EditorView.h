// The plug-in's editor view for the host: an X11 child window, its size and scale, and the host's
// run loop carrying its events and frames.
#pragma once

#include "EventLoop.h"
#include "PollEventLoop.h"
#include "vst3/interfaces/PlugView.h"

#include <atomic>
#include <map>
#include <thread>

namespace iplug {

class IPlugVST3;

namespace vst3 {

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

// Where a host offers no run loop: a thread of the framework polls the editor's X connection and
// paces its frames, each callback under the UI lock so it is serialised with every host call.
// Handlers are added before Start and removed after Stop.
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
  // Safe while holding the UI lock: a callback waiting for it gives up.
  void Stop();

private:
  Callback UnderUiLock(Callback callback);

  PollEventLoop mLoop;
  std::thread mThread;
  std::atomic<bool> mStopRequested{false};
};

// One per open editor; holds a reference to its plug-in so the plug-in outlives it. UI thread.
class EditorView final : public Steinberg::IPlugView, public Steinberg::IPlugViewContentScaleSupport {
public:
  explicit EditorView(IPlugVST3& plug);

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPlugView
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onWheel(float distance) override;
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override;
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // IPlugViewContentScaleSupport
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

  // Asks the host to resize the view; false without a frame or when the host refuses.
  bool RequestResize(int width, int height);

private:
  ~EditorView();
  void Close();

  IPlugVST3& mPlug;
  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::IPlugFrame* mFrame = nullptr;
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
  HostRunLoop* mEventLoop = nullptr;
  ThreadRunLoop* mFallbackLoop = nullptr;
  bool mAttached = false;
};

} // namespace vst3
} // namespace iplug
