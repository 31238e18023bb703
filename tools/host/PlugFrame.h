// The host's frame around a plug-in's editor view: resize requests from the plug-in, and the run
// loop its events and timers live on (offered through the frame, as Linux hosts do).
#pragma once

#include "RunLoop.h"

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace vst3host {

class PlugFrame final : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop {
public:
  // The host fitting its own window to a size the plug-in asked for; false refuses the request.
  using ResizeWindowFunc = std::function<bool(int width, int height)>;

  PlugFrame() = default;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++mReferences; }
  Steinberg::uint32 PLUGIN_API release() override;

  // IPlugFrame: the window is resized first, then the view hears of its new size through onSize.
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

  // IRunLoop
  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

  void SetResizeWindow(ResizeWindowFunc resizeWindow) { mResizeWindow = std::move(resizeWindow); }
  // Every size the plug-in asked for, in order.
  const std::vector<std::pair<int, int>>& ResizeRequests() const { return mResizeRequests; }
  RunLoop& Loop() { return mLoop; }

private:
  ~PlugFrame() = default;

  std::atomic<Steinberg::uint32> mReferences{1};
  RunLoop mLoop;
  ResizeWindowFunc mResizeWindow;
  std::vector<std::pair<int, int>> mResizeRequests;
};

} // namespace vst3host
