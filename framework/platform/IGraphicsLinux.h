// The editor on X11: a child window of the host's window, drawn from the back buffer, with its
// events read and its frames paced on an event loop that the host provides. The window is an
// XEmbed client, so hosts that embed by that protocol accept it.
#pragma once

#include "EventLoop.h"
#include "IGraphics.h"
#include "MakeGraphics.h"

// Xlib's own types, declared here so that its macros (None, Bool, Status, ...) stay out of every
// file that includes this one.
struct _XDisplay;
struct _XIM;
struct _XIC;
struct _XGC;
union _XEvent;

namespace iplug::igraphics {

class IGraphicsLinux : public IGraphics {
public:
  // Redraws are paced by a timer of this period on the event loop.
  static constexpr int kFrameIntervalMs = 15;

  using IGraphics::IGraphics;
  ~IGraphicsLinux() override;

  // `parent` is the host's X11 window id. Answers the editor's window id, or null when no X
  // server can be reached.
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() const override;
  void SetWindowSize(int physWidth, int physHeight) override;

  // Events and frames run from the loop between these two calls (UI thread).
  void AttachEventLoop(EventLoop& loop);
  void DetachEventLoop();

  // Reads and dispatches every pending event; the event loop calls it when the connection is readable.
  void ProcessEvents();

protected:
  void PresentFrame(int x, int y, int w, int h) override;
  void PlatformSetCursor(ECursor cursor) override;
  void PlatformTextEntryOpened() override;
  void RunModalLoop(MessageBoxView& box) override;

private:
  void HandleEvent(_XEvent& event);
  void HandleKey(_XEvent& event);
  void HandleXEmbedMessage(long opcode, long data1);
  void CopyToWindow(int x, int y, int w, int h);
  // Keyboard focus for a text entry: asked of an embedder that announced itself, taken otherwise.
  void TakeKeyboardFocus();
  // The input method follows the embedder's logical focus and activation while keys are wanted.
  void UpdateInputMethodFocus();

  _XDisplay* mDisplay = nullptr;
  unsigned long mWindow = 0; // X11 ids
  unsigned long mCursor = 0;
  _XIM* mInputMethod = nullptr;
  _XIC* mInputContext = nullptr;
  _XGC* mGC = nullptr;
  EventLoop* mEventLoop = nullptr;
  EventLoop::HandlerId mFdHandler = 0;
  EventLoop::HandlerId mFrameTimer = 0;
  bool mWindowDestroyed = false;
  unsigned long mXEmbedAtom = 0;
  unsigned long mEmbedder = 0; // from the embedder's EMBEDDED_NOTIFY; 0 in hosts that do not speak XEmbed
  bool mEmbedderActive = false;
  bool mEmbedderFocused = false;
  unsigned long mLastUserTime = 0; // of the last key or button event: XEmbed messages carry it
};

} // namespace iplug::igraphics
