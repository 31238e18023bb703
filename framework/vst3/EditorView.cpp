// The editor view.
#include "EditorView.h"

#include "Unicode.h"

#include "IGraphicsLinux.h"
#include "IPlugVST3.h"
#include "UiLock.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>

using namespace Steinberg;

namespace iplug::vst3 {

namespace {

constexpr int kIdleIntervalMs = 20;

// VST3's virtual key codes for the keys the editor's text entry and menus use.
igraphics::EKey KeyFromVirtualCode(int16 keyCode) {
  using igraphics::EKey;
  switch (keyCode) {
  case 1: return EKey::Backspace;
  case 2: return EKey::Tab;
  case 4: case 19: return EKey::Return; // return, enter
  case 6: return EKey::Escape;
  case 10: return EKey::End;
  case 11: return EKey::Home;
  case 12: return EKey::Left;
  case 13: return EKey::Up;
  case 14: return EKey::Right;
  case 15: return EKey::Down;
  case 22: return EKey::Delete;
  default: return EKey::None;
  }
}

} // namespace

// --- HostRunLoop

class HostRunLoop::Handler final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
  explicit Handler(Callback callback) : mCallback(std::move(callback)) {}

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (!obj)
      return kInvalidArgument;
    *obj = nullptr;
    if (FUnknown::kIid.Matches(iid) || Linux::IEventHandler::kIid.Matches(iid))
      *obj = static_cast<Linux::IEventHandler*>(this);
    else if (Linux::ITimerHandler::kIid.Matches(iid))
      *obj = static_cast<Linux::ITimerHandler*>(this);
    if (!*obj)
      return kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return ++mRefCount; }
  uint32 PLUGIN_API release() override {
    const uint32 count = --mRefCount;
    if (count == 0)
      delete this;
    return count;
  }
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { Run(); }
  void PLUGIN_API onTimer() override { Run(); }

  void Disconnect() { mCallback = nullptr; }

private:
  ~Handler() = default;
  void Run() {
    // Hold a reference: the callback may close the editor and with it this handler.
    addRef();
    try {
      std::lock_guard lock(UiLock());
      if (Callback callback = mCallback)
        callback();
    } catch (...) {
    }
    release();
  }

  std::atomic<uint32> mRefCount{1};
  Callback mCallback;
};

HostRunLoop::HostRunLoop(Linux::IRunLoop& runLoop) : mRunLoop(runLoop) { mRunLoop.addRef(); }

HostRunLoop::~HostRunLoop() {
  while (!mHandlers.empty())
    Remove(mHandlers.begin()->first);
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
  if (it == mHandlers.end())
    return;
  const Registration registration = it->second;
  mHandlers.erase(it);
  registration.handler->Disconnect();
  if (registration.isTimer)
    mRunLoop.unregisterTimer(registration.handler);
  else
    mRunLoop.unregisterEventHandler(registration.handler);
  registration.handler->release();
}

// --- ThreadRunLoop

EventLoop::Callback ThreadRunLoop::UnderUiLock(Callback callback) {
  return [this, callback = std::move(callback)] {
    // Poll for the lock: Stop() may be waiting for this thread while its caller holds it.
    while (!mStopRequested) {
      if (UiLock().try_lock()) {
        if (!mStopRequested) {
          try {
            callback();
          } catch (...) {
          }
        }
        UiLock().unlock();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    while (!mStopRequested)
      mLoop.RunFor(10);
  });
}

void ThreadRunLoop::Stop() {
  mStopRequested = true;
  if (mThread.joinable())
    mThread.join();
}

// --- EditorView

EditorView::EditorView(IPlugVST3& plug) : mPlug(plug) { mPlug.addRef(); }

EditorView::~EditorView() {
  Close();
  if (mRunLoop)
    mRunLoop->release();
  if (mFrame)
    mFrame->release();
  mPlug.EditorViewGone(this);
  mPlug.release();
}

tresult PLUGIN_API EditorView::queryInterface(const TUID iid, void** obj) {
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  if (FUnknown::kIid.Matches(iid) || IPlugView::kIid.Matches(iid))
    *obj = static_cast<IPlugView*>(this);
  else if (IPlugViewContentScaleSupport::kIid.Matches(iid))
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
  if (!*obj)
    return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API EditorView::addRef() { return ++mRefCount; }

uint32 PLUGIN_API EditorView::release() {
  const uint32 count = --mRefCount;
  if (count == 0) {
    std::lock_guard lock(UiLock());
    try {
      delete this;
    } catch (...) {
    }
  }
  return count;
}

tresult PLUGIN_API EditorView::isPlatformTypeSupported(FIDString type) {
  return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API EditorView::attached(void* parent, FIDString type) {
  try {
    std::lock_guard lock(UiLock());
    if (mAttached || isPlatformTypeSupported(type) != kResultTrue)
      return kResultFalse;
    if (!mPlug.OpenWindow(parent)) {
      mPlug.CloseWindow();
      return kResultFalse;
    }
    mAttached = true;
    if (mRunLoop) {
      mEventLoop = new HostRunLoop(*mRunLoop);
      if (auto* ui = dynamic_cast<igraphics::IGraphicsLinux*>(mPlug.GetUI()))
        ui->AttachEventLoop(*mEventLoop);
      // The idle ticks move onto the host's loop, the thread the host calls the plug-in on.
      IPlugVST3* plug = &mPlug;
      if (mEventLoop->AddTimer(kIdleIntervalMs, [plug] { plug->TickIdle(); }) != 0)
        mPlug.PauseIdleTimerThread();
    } else if (auto* ui = dynamic_cast<igraphics::IGraphicsLinux*>(mPlug.GetUI())) {
      mFallbackLoop = new ThreadRunLoop();
      ui->AttachEventLoop(*mFallbackLoop);
      mFallbackLoop->Start();
    }
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

void EditorView::Close() {
  if (!mAttached)
    return;
  if (mFallbackLoop)
    mFallbackLoop->Stop();
  if (auto* ui = dynamic_cast<igraphics::IGraphicsLinux*>(mPlug.GetUI()))
    ui->DetachEventLoop();
  mPlug.CloseWindow();
  if (mEventLoop) {
    delete mEventLoop;
    mEventLoop = nullptr;
    mPlug.ResumeIdleTimerThread();
  }
  delete mFallbackLoop;
  mFallbackLoop = nullptr;
  mAttached = false;
}

tresult PLUGIN_API EditorView::removed() {
  try {
    std::lock_guard lock(UiLock());
    Close();
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API EditorView::onWheel(float) { return kResultFalse; } // wheel events come from X11

tresult PLUGIN_API EditorView::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
  try {
    std::lock_guard lock(UiLock());
    igraphics::IGraphics* ui = mPlug.GetUI();
    // Only an open entry, menu or box wants keys; otherwise the host keeps its shortcuts.
    if (!ui || !ui->HasKeyboardUser())
      return kResultFalse;
    igraphics::IKeyPress press;
    press.key = KeyFromVirtualCode(keyCode);
    press.S = (modifiers & kShiftKey) != 0;
    press.C = (modifiers & kCommandKey) != 0;
    press.A = (modifiers & kAlternateKey) != 0;
    if (press.key == igraphics::EKey::None) {
      if (key < 0x20 || (key >= 0xD800 && key <= 0xDFFF))
        return kResultTrue;
      AppendUtf8(press.utf8, key);
    }
    ui->DispatchKeyDown(press);
    return kResultTrue;
  } catch (...) {
    return kResultFalse;
  }
}

tresult PLUGIN_API EditorView::onKeyUp(char16, int16, int16) {
  std::lock_guard lock(UiLock());
  igraphics::IGraphics* ui = mPlug.GetUI();
  return ui && ui->HasKeyboardUser() ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API EditorView::getSize(ViewRect* size) {
  if (!size)
    return kInvalidArgument;
  *size = ViewRect{0, 0, mPlug.GetEditorWidth(), mPlug.GetEditorHeight()};
  return kResultOk;
}

tresult PLUGIN_API EditorView::onSize(ViewRect* newSize) {
  if (!newSize)
    return kInvalidArgument;
  try {
    std::lock_guard lock(UiLock());
    const int width = newSize->getWidth(), height = newSize->getHeight();
    if (mPlug.GetConfig().plugHostResize)
      mPlug.OnParentWindowResize(width, height);
    if (igraphics::IGraphics* ui = mPlug.GetUI())
      ui->SetWindowSize(width, height);
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API EditorView::onFocus(TBool state) {
  try {
    std::lock_guard lock(UiLock());
    // The host took the keyboard away: an open text entry commits, as on any focus loss.
    if (igraphics::IGraphics* ui = mPlug.GetUI(); ui && !state)
      ui->DispatchFocusLost();
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API EditorView::setFrame(IPlugFrame* frame) {
  std::lock_guard lock(UiLock());
  if (frame)
    frame->addRef();
  if (mFrame)
    mFrame->release();
  mFrame = frame;
  if (mRunLoop)
    mRunLoop->release();
  mRunLoop = nullptr;
  if (frame)
    frame->queryInterface(Linux::IRunLoop::kIid.Data(), reinterpret_cast<void**>(&mRunLoop));
  return kResultOk;
}

tresult PLUGIN_API EditorView::canResize() {
  return mPlug.GetConfig().plugHostResize ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API EditorView::checkSizeConstraint(ViewRect* rect) {
  if (!rect)
    return kInvalidArgument;
  try {
    std::lock_guard lock(UiLock());
    int width = rect->getWidth(), height = rect->getHeight();
    if (!mPlug.ConstrainHostViewSize(width, height)) {
      rect->right = rect->left + width;
      rect->bottom = rect->top + height;
    }
    return kResultTrue;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API EditorView::setContentScaleFactor(ScaleFactor factor) {
  try {
    std::lock_guard lock(UiLock());
    mPlug.SetPlatformScaleFromHost(factor);
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

bool EditorView::RequestResize(int width, int height) {
  if (!mFrame)
    return false;
  ViewRect rect{0, 0, width, height};
  return mFrame->resizeView(this, &rect) == kResultOk;
}

} // namespace iplug::vst3
