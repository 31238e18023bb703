// The editor view.
#include "EditorView.h"

#include "Unicode.h"

#include "EditorRunLoop.h"
#include "IGraphics.h"
#include "IPlugVST3.h"
#include "IdleTimer.h"
#include "UiLock.h"

#include <cstdint>
#include <cstring>
#include <mutex>

using namespace Steinberg;

namespace iplug::vst3 {

namespace {

// Connects a host's VST3 view calls to the plug-in's window and graphics. attached opens the
// window and, if the host's run loop accepts a timer, moves the idle ticks from the module's timer
// onto it; Close undoes both, whether reached through removed or the destructor. Calls that touch
// the window or graphics hold UiLock(), which is recursive, so the host may call back in from
// inside one. The view holds a reference on the plug-in for its whole life, and on the frame and
// run loop until setFrame replaces them.
constexpr int kIdleIntervalMs = static_cast<int>(IdleTimer::kPeriod.count());

// VST3's virtual key codes for the keys the editor's text entry and menus use.
igraphics::EKey KeyFromVirtualCode(int16 keyCode) {
  using igraphics::EKey;
  // Codes not listed give None, which makes onKeyDown fall back on the character the host sent
  // with the key.
  switch (keyCode) {
    case 1:
      return EKey::Backspace;
    case 2:
      return EKey::Tab;
    case 4:
    case 19:
      return EKey::Return; // return, enter
    case 6:
      return EKey::Escape;
    case 10:
      return EKey::End;
    case 11:
      return EKey::Home;
    case 12:
      return EKey::Left;
    case 13:
      return EKey::Up;
    case 14:
      return EKey::Right;
    case 15:
      return EKey::Down;
    case 22:
      return EKey::Delete;
    default:
      return EKey::None;
  }
}

} // namespace

// --- EditorView

EditorView::EditorView(IPlugVST3& plug) : mPlug(plug) { mPlug.addRef(); }

// Close covers a host that drops the view without calling removed, and does nothing after one that
// did.
EditorView::~EditorView() {
  Close();
  if (mRunLoop) mRunLoop->release();
  if (mFrame) mFrame->release();
  // Must come before the release below, which may drop the last reference to the plug-in.
  mPlug.EditorViewGone(this);
  mPlug.release();
}

tresult PLUGIN_API EditorView::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // Each interface needs the pointer to its own base. FUnknown is answered through IPlugView,
  // since the view has two bases to choose from.
  if (FUnknown::kIid.Matches(iid) || IPlugView::kIid.Matches(iid))
    *obj = static_cast<IPlugView*>(this);
  else if (IPlugViewContentScaleSupport::kIid.Matches(iid))
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
  if (!*obj) return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API EditorView::addRef() { return ++mRefCount; }

uint32 PLUGIN_API EditorView::release() {
  // Kept in a local because the member is gone once the object has deleted itself.
  const uint32 count = --mRefCount;
  if (count == 0) {
    // The destructor may close the window, so it needs the same lock as the other window work.
    std::lock_guard lock(UiLock());
    try {
      delete this;
    } catch (...) {
    }
  }
  return count;
}

tresult PLUGIN_API EditorView::isPlatformTypeSupported(FIDString type) {
  // The null test comes first because strcmp needs a real string.
  return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API EditorView::attached(void* parent, FIDString type) {
  try {
    std::lock_guard lock(UiLock());
    // A second attach while a window is open is refused and leaves that window alone.
    if (mAttached || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    if (!mPlug.OpenWindow(parent)) {
      mPlug.CloseWindow();
      return kResultFalse;
    }
    // Close does nothing while this is false, so it is set as soon as there is a window to take
    // down.
    mAttached = true;
    // Without a graphics object there is no loop, and the ticks stay with the module's timer.
    if (igraphics::IGraphics* ui = mPlug.GetUI()) mEditorLoop = std::make_unique<EditorRunLoop>(*ui, mRunLoop);
    // The idle ticks move onto the host's loop, the thread the host calls the plug-in on.
    IPlugVST3* plug = &mPlug;
    mIdleOnEditorLoop = mEditorLoop && mEditorLoop->AddHostTimer(kIdleIntervalMs, [plug] { plug->TickIdle(); });
    // Paused only after the host's timer was accepted; otherwise the plug-in would get no ticks at
    // all.
    if (mIdleOnEditorLoop) mPlug.PauseIdleTimerThread();
    return kResultOk;
  } catch (...) {
    // A window that failed half-way open must not stay behind with its controls.
    try {
      std::lock_guard lock(UiLock());
      if (!mAttached) mPlug.CloseWindow();
    } catch (...) {
    }
    return kInternalError;
  }
}

// The caller holds UiLock(). A repeated call returns at once because mAttached is cleared at the
// end.
void EditorView::Close() {
  if (!mAttached) return;
  // The loop was built around the window's graphics object, so it goes before the window closes.
  mEditorLoop.reset();
  mPlug.CloseWindow();
  // Only when attached paused it; otherwise the plug-in never left the module's timer.
  if (mIdleOnEditorLoop) mPlug.ResumeIdleTimerThread();
  mIdleOnEditorLoop = false;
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
    if (!ui || !ui->HasKeyboardUser()) return kResultFalse;
    igraphics::IKeyPress press;
    press.key = KeyFromVirtualCode(keyCode);
    press.S = (modifiers & kShiftKey) != 0;
    press.C = (modifiers & kCommandKey) != 0;
    press.A = (modifiers & kAlternateKey) != 0;
    if (press.key == igraphics::EKey::None) {
      // Claimed without being dispatched, so the host does not run a shortcut while something is
      // being typed. A lone char16 cannot carry a surrogate pair, and half of one would only
      // become U+FFFD.
      if (key < 0x20 || (key >= 0xD800 && key <= 0xDFFF)) return kResultTrue;
      AppendUtf8(press.utf8, key);
    }
    ui->DispatchKeyDown(press);
    return kResultTrue;
  } catch (...) {
    return kResultFalse;
  }
}

// Judged afresh on release: if the press closed the last keyboard user, the host gets the release.
tresult PLUGIN_API EditorView::onKeyUp(char16, int16, int16) {
  std::lock_guard lock(UiLock());
  igraphics::IGraphics* ui = mPlug.GetUI();
  return ui && ui->HasKeyboardUser() ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API EditorView::getSize(ViewRect* size) {
  if (!size) return kInvalidArgument;
  *size = ViewRect{0, 0, mPlug.GetEditorWidth(), mPlug.GetEditorHeight()};
  return kResultOk;
}

tresult PLUGIN_API EditorView::onSize(ViewRect* newSize) {
  if (!newSize) return kInvalidArgument;
  try {
    std::lock_guard lock(UiLock());
    const int width = newSize->getWidth(), height = newSize->getHeight();
    // The plug-in's hook runs before the graphics are resized, and only when the config allows
    // host resizing; the graphics follow the new size either way.
    if (mPlug.GetConfig().plugHostResize) mPlug.OnParentWindowResize(width, height);
    if (igraphics::IGraphics* ui = mPlug.GetUI()) ui->SetWindowSize(width, height);
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API EditorView::onFocus(TBool state) {
  try {
    std::lock_guard lock(UiLock());
    // The host took the keyboard away: an open text entry commits, as on any focus loss.
    if (igraphics::IGraphics* ui = mPlug.GetUI(); ui && !state) ui->DispatchFocusLost();
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API EditorView::setFrame(IPlugFrame* frame) {
  std::lock_guard lock(UiLock());
  // Taken before the old frame is released, so setting the same frame again cannot drop its last
  // reference.
  if (frame) frame->addRef();
  if (mFrame) mFrame->release();
  mFrame = frame;
  if (mRunLoop) mRunLoop->release();
  mRunLoop = nullptr;
  // Success hands over a reference, released by the next setFrame or the destructor. With no run
  // loop offered, an editor attached later gets a null one.
  if (frame) frame->queryInterface(Linux::IRunLoop::kIid.Data(), reinterpret_cast<void**>(&mRunLoop));
  return kResultOk;
}

tresult PLUGIN_API EditorView::canResize() { return mPlug.GetConfig().plugHostResize ? kResultTrue : kResultFalse; }

tresult PLUGIN_API EditorView::checkSizeConstraint(ViewRect* rect) {
  if (!rect) return kInvalidArgument;
  try {
    std::lock_guard lock(UiLock());
    int width = rect->getWidth(), height = rect->getHeight();
    if (!mPlug.ConstrainHostViewSize(width, height)) {
      // The corner stays put and only the far edges move: a rect at 10, 20 corrected to 800 by 600
      // ends at 810, 620. The answer is still true, as the corrected rect is the reply.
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
  // Without a frame there is no host to ask. Otherwise the host decides, and it may call onSize
  // before resizeView returns.
  if (!mFrame) return false;
  ViewRect rect{0, 0, width, height};
  return mFrame->resizeView(this, &rect) == kResultOk;
}

} // namespace iplug::vst3
