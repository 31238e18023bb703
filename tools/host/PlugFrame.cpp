// The host's frame around an editor view.
#include "PlugFrame.h"

namespace vst3host {

using namespace Steinberg;

// Lets an editor view reach its host for window resizing and for the run loop, both through this
// one reference-counted object. Run loop calls are forwarded to mLoop, with a refusal reported as
// kInvalidArgument.
tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // FUnknown is reached through both bases, so it is always answered with the IPlugFrame one,
  // giving the object a single identity.
  if (FUnknown::kIid.Matches(iid) || IPlugFrame::kIid.Matches(iid))
    *obj = static_cast<IPlugFrame*>(this);
  else if (Linux::IRunLoop::kIid.Matches(iid))
    *obj = static_cast<Linux::IRunLoop*>(this);
  if (!*obj) return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API PlugFrame::release() {
  // The count is read once, from the decrement itself, so only the thread that drops the last
  // reference sees 0 and deletes.
  const uint32 left = --mReferences;
  if (left == 0) delete this;
  return left;
}

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || !newSize) return kInvalidArgument;
  // Recorded before the host decides, so refused requests are listed too.
  mResizeRequests.emplace_back(newSize->getWidth(), newSize->getHeight());
  // With no resize function set, the request counts as accepted.
  if (mResizeWindow && !mResizeWindow(newSize->getWidth(), newSize->getHeight())) return kResultFalse;
  return view->onSize(newSize);
}

tresult PLUGIN_API PlugFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  return mLoop.AddEventHandler(handler, fd) ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API PlugFrame::unregisterEventHandler(Linux::IEventHandler* handler) {
  return mLoop.RemoveEventHandler(handler) ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API PlugFrame::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
  return mLoop.AddTimer(handler, milliseconds) ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API PlugFrame::unregisterTimer(Linux::ITimerHandler* handler) {
  return mLoop.RemoveTimer(handler) ? kResultOk : kInvalidArgument;
}

} // namespace vst3host
