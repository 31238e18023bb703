// The host's run loop as an event loop.
#include "HostRunLoop.h"

#include "UiLock.h"

#include <atomic>
#include <mutex>

using namespace Steinberg;

namespace iplug::vst3 {

// Wraps each callback in a reference-counted handler and registers it with the host's run loop as
// a descriptor watch or a timer. The map holds one reference per registration under its id until
// Remove takes the entry out. Both host entry points lead to Run, and destruction removes what is
// still registered before giving up the run loop.
class HostRunLoop::Handler final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
  explicit Handler(Callback callback) : mCallback(std::move(callback)) {}

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    // Both bases derive from FUnknown, so one is picked and the same pointer answers each FUnknown
    // query.
    if (FUnknown::kIid.Matches(iid) || Linux::IEventHandler::kIid.Matches(iid))
      *obj = static_cast<Linux::IEventHandler*>(this);
    else if (Linux::ITimerHandler::kIid.Matches(iid))
      *obj = static_cast<Linux::ITimerHandler*>(this);
    if (!*obj) return kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return ++mRefCount; }
  uint32 PLUGIN_API release() override {
    const uint32 count = --mRefCount;
    if (count == 0) delete this;
    return count;
  }
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { Run(); }
  void PLUGIN_API onTimer() override { Run(); }

  // A host may still hold a reference after Remove; with the callback emptied, a late call does
  // nothing.
  void Disconnect() { mCallback = nullptr; }

private:
  ~Handler() = default;
  void Run() {
    // Hold a reference: the callback may close the editor and with it this handler.
    addRef();
    try {
      std::lock_guard lock(UiLock());
      // The copy keeps the closure alive when the callback removes its own id, which clears
      // mCallback while it runs.
      if (Callback callback = mCallback) callback();
    } catch (...) {
    }
    // Possibly the last reference: no member may be touched after this.
    release();
  }

  std::atomic<uint32> mRefCount{1};
  Callback mCallback;
};

HostRunLoop::HostRunLoop(Linux::IRunLoop& runLoop) : mRunLoop(runLoop) { mRunLoop.addRef(); }

HostRunLoop::~HostRunLoop() {
  while (!mHandlers.empty()) Remove(mHandlers.begin()->first);
  mRunLoop.release();
}

EventLoop::HandlerId HostRunLoop::AddFdHandler(int fd, Callback onReadable) {
  auto* handler = new Handler(std::move(onReadable));
  if (mRunLoop.registerEventHandler(handler, fd) != kResultOk) {
    handler->release();
    return 0;
  }
  mHandlers[mNextId] = {handler, false};
  return mNextId++;
}

EventLoop::HandlerId HostRunLoop::AddTimer(int periodMs, Callback onTick) {
  auto* handler = new Handler(std::move(onTick));
  if (mRunLoop.registerTimer(handler, static_cast<Linux::TimerInterval>(periodMs)) != kResultOk) {
    handler->release();
    return 0;
  }
  mHandlers[mNextId] = {handler, true};
  return mNextId++;
}

void HostRunLoop::Remove(HandlerId id) {
  const auto it = mHandlers.find(id);
  if (it == mHandlers.end()) return;
  const Registration registration = it->second;
  // Erased before the host is called, so a nested Remove of the same id finds nothing and cannot
  // release twice.
  mHandlers.erase(it);
  registration.handler->Disconnect();
  if (registration.isTimer)
    mRunLoop.unregisterTimer(registration.handler);
  else
    mRunLoop.unregisterEventHandler(registration.handler);
  registration.handler->release();
}

} // namespace iplug::vst3
