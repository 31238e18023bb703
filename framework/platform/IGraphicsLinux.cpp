// The X11 window layer.
#include "IGraphicsLinux.h"

#include "IGEditorDelegate.h"
#include "MessageBoxView.h"
#include "UrlLauncher.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>

#undef None // Xlib's macro; EKey::None is ours

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace iplug::igraphics {

namespace {

// The XEmbed protocol, version 0: the property's flag and the message opcodes this window uses.
constexpr long kXEmbedVersion = 0;
constexpr long kXEmbedMapped = 1 << 0;
constexpr long kXEmbedEmbeddedNotify = 0;
constexpr long kXEmbedWindowActivate = 1;
constexpr long kXEmbedWindowDeactivate = 2;
constexpr long kXEmbedRequestFocus = 3;
constexpr long kXEmbedFocusIn = 4;
constexpr long kXEmbedFocusOut = 5;

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

IMouseMod ModifiersOf(unsigned state) {
  IMouseMod mod;
  mod.L = (state & Button1Mask) != 0;
  mod.R = (state & Button3Mask) != 0;
  mod.S = (state & ShiftMask) != 0;
  mod.C = (state & ControlMask) != 0;
  mod.A = (state & Mod1Mask) != 0;
  return mod;
}

unsigned CursorFontShape(ECursor cursor) {
  switch (cursor) {
    case ECursor::IBEAM:
      return XC_xterm;
    case ECursor::WAIT:
      return XC_watch;
    case ECursor::CROSS:
      return XC_crosshair;
    case ECursor::UPARROW:
      return XC_sb_up_arrow;
    case ECursor::SIZENWSE:
      return XC_bottom_right_corner;
    case ECursor::SIZENESW:
      return XC_bottom_left_corner;
    case ECursor::SIZEWE:
      return XC_sb_h_double_arrow;
    case ECursor::SIZENS:
      return XC_sb_v_double_arrow;
    case ECursor::SIZEALL:
      return XC_fleur;
    case ECursor::INO:
      return XC_X_cursor;
    case ECursor::HAND:
      return XC_hand2;
    case ECursor::APPSTARTING:
      return XC_watch;
    case ECursor::HELP:
      return XC_question_arrow;
    case ECursor::ARROW:
      break;
  }
  return XC_left_ptr;
}

EKey EditingKey(KeySym sym) {
  switch (sym) {
    case XK_BackSpace:
      return EKey::Backspace;
    case XK_Delete:
    case XK_KP_Delete:
      return EKey::Delete;
    case XK_Left:
    case XK_KP_Left:
      return EKey::Left;
    case XK_Right:
    case XK_KP_Right:
      return EKey::Right;
    case XK_Up:
    case XK_KP_Up:
      return EKey::Up;
    case XK_Down:
    case XK_KP_Down:
      return EKey::Down;
    case XK_Home:
    case XK_KP_Home:
      return EKey::Home;
    case XK_End:
    case XK_KP_End:
      return EKey::End;
    case XK_Return:
    case XK_KP_Enter:
      return EKey::Return;
    case XK_Escape:
      return EKey::Escape;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return EKey::Tab;
    default:
      return EKey::None;
  }
}

// Xlib's default error handler ends the process, which would be the host's. Errors on the editors'
// own connections are recorded and ignored; any other connection's go to the handler that was
// there before. The handler may run on any thread that calls Xlib, hence the lock.
class XErrorTrap {
public:
  static void Watch(Display* display) {
    Registry& registry = Get();
    std::call_once(registry.installed, [&registry] { registry.previous = XSetErrorHandler(&XErrorTrap::Handle); });
    std::lock_guard lock(registry.mutex);
    registry.failed[display] = false;
  }
  static void Forget(Display* display) {
    Registry& registry = Get();
    std::lock_guard lock(registry.mutex);
    registry.failed.erase(display);
  }
  // Whether a request on the display has failed since the last call (it waits for the replies).
  static bool TakeFailure(Display* display) {
    XSync(display, False);
    Registry& registry = Get();
    std::lock_guard lock(registry.mutex);
    return std::exchange(registry.failed[display], false);
  }

private:
  struct Registry {
    std::once_flag installed;
    XErrorHandler previous = nullptr;
    std::mutex mutex;
    std::map<Display*, bool> failed;
  };

  // Never destroyed: hosts close editors from their own static destructors too, which may run
  // after this module's.
  static Registry& Get() {
    static Registry* const registry = new Registry;
    return *registry;
  }

  static int Handle(Display* display, XErrorEvent* error) {
    Registry& registry = Get();
    {
      std::lock_guard lock(registry.mutex);
      if (const auto it = registry.failed.find(display); it != registry.failed.end()) {
        it->second = true;
        return 0;
      }
    }
    return registry.previous ? registry.previous(display, error) : 0;
  }
};

} // namespace

IGraphics* MakeGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float drawScale) {
  auto* graphics = new IGraphicsLinux(delegate, width, height, fps, drawScale);
  graphics->SetUrlLauncher(LaunchUrlWithXdgOpen);
  return graphics;
}

IGraphicsLinux::~IGraphicsLinux() { CloseWindow(); }

void* IGraphicsLinux::OpenWindow(void* parent) {
  if (mDisplay) return GetWindow();
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) return nullptr;
  XErrorTrap::Watch(mDisplay);
  const int screen = DefaultScreen(mDisplay);
  const auto parentWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
  // The size the editor will have once its platform scale is set, so the host sees no jump.
  const float p = GetDelegate()->GetHostPlatformScale();
  const int width = std::max(1, static_cast<int>(p * static_cast<float>(WindowWidth())));
  const int height = std::max(1, static_cast<int>(p * static_cast<float>(WindowHeight())));
  XSetWindowAttributes attributes{};
  attributes.event_mask = kEventMask;
  attributes.background_pixel = BlackPixel(mDisplay, screen);
  mWindow = XCreateWindow(mDisplay, parentWindow ? parentWindow : RootWindow(mDisplay, screen), 0, 0,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWEventMask | CWBackPixel, &attributes);
  // Present before the host sees the window: embedders look for it as soon as the view is attached.
  const Atom xembedInfo = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  const long info[2] = {kXEmbedVersion, kXEmbedMapped};
  XChangeProperty(mDisplay, mWindow, xembedInfo, xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);
  mXEmbedAtom = XInternAtom(mDisplay, "_XEMBED", False);
  mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
  mInputMethod = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
  if (mInputMethod)
    mInputContext = XCreateIC(mInputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, mWindow,
                              XNFocusWindow, mWindow, nullptr);
  XMapWindow(mDisplay, mWindow);
  // A parent id that is no window gives no editor, and no crash.
  if (XErrorTrap::TakeFailure(mDisplay)) {
    CloseWindow();
    return nullptr;
  }
  return GetWindow();
}

void* IGraphicsLinux::GetWindow() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)); }

void IGraphicsLinux::CloseWindow() {
  if (!mDisplay) return;
  DetachEventLoop();
  // A host that destroyed its window first took ours with it: destroying it again would be an
  // X error, which ends the host's process.
  XSync(mDisplay, False);
  XEvent destroyed;
  if (XCheckTypedWindowEvent(mDisplay, mWindow, DestroyNotify, &destroyed)) mWindowDestroyed = true;
  if (mInputContext) XDestroyIC(mInputContext);
  if (mInputMethod) XCloseIM(mInputMethod);
  mInputContext = nullptr;
  mInputMethod = nullptr;
  XFreeGC(mDisplay, mGC);
  mGC = nullptr;
  if (mCursor) XFreeCursor(mDisplay, mCursor);
  mCursor = 0;
  if (!mWindowDestroyed) XDestroyWindow(mDisplay, mWindow);
  mWindow = 0;
  mEmbedder = 0;
  mEmbedderActive = mEmbedderFocused = false;
  XSync(mDisplay, False); // errors of the last requests still reach the trap
  XErrorTrap::Forget(mDisplay);
  XCloseDisplay(mDisplay);
  mDisplay = nullptr;
}

void IGraphicsLinux::SetWindowSize(int physWidth, int physHeight) {
  if (!mDisplay || physWidth <= 0 || physHeight <= 0) return;
  XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(physWidth), static_cast<unsigned>(physHeight));
  XFlush(mDisplay);
}

void IGraphicsLinux::AttachEventLoop(EventLoop& loop) {
  if (!mDisplay || mEventLoop) return;
  mEventLoop = &loop;
  // Callbacks come from the host: no exception may travel back into it.
  mFdHandler = loop.AddFdHandler(ConnectionNumber(mDisplay), [this] {
    try {
      ProcessEvents();
    } catch (...) {
    }
  });
  mFrameTimer = loop.AddTimer(kFrameIntervalMs, [this] {
    try {
      ProcessEvents(); // events Xlib already buffered never make the descriptor readable
      TickFrame();
    } catch (...) {
    }
  });
  SetAllControlsDirty();
}

void IGraphicsLinux::DetachEventLoop() {
  if (!mEventLoop) return;
  mEventLoop->Remove(mFdHandler);
  mEventLoop->Remove(mFrameTimer);
  mEventLoop = nullptr;
  mFdHandler = mFrameTimer = 0;
}

void IGraphicsLinux::ProcessEvents() {
  if (!mDisplay) return;
  while (mDisplay && XPending(mDisplay) > 0) {
    XEvent event;
    XNextEvent(mDisplay, &event);
    if (XFilterEvent(&event, 0)) continue;
    HandleEvent(event);
  }
  if (mDisplay) XFlush(mDisplay);
}

void IGraphicsLinux::HandleEvent(XEvent& event) {
  if (event.xany.window != mWindow) return;
  switch (event.type) {
    case Expose: {
      // The back buffer already holds the picture: copy, never redraw controls.
      const XExposeEvent& e = event.xexpose;
      CopyToWindow(e.x, e.y, e.width, e.height);
      break;
    }
    case ButtonPress: {
      const XButtonEvent& e = event.xbutton;
      mLastUserTime = e.time;
      IMouseMod mod = ModifiersOf(e.state);
      if (e.button == Button4 || e.button == Button5) {
        DispatchMouseWheel(static_cast<float>(e.x), static_cast<float>(e.y), mod, e.button == Button4 ? 1.f : -1.f);
      } else if (e.button >= Button1 && e.button <= Button3) {
        mod.L = e.button == Button1;
        mod.R = e.button == Button3;
        DispatchMouseDown(static_cast<float>(e.x), static_cast<float>(e.y), mod, static_cast<uint32_t>(e.time));
      }
      break;
    }
    case ButtonRelease: {
      const XButtonEvent& e = event.xbutton;
      if (e.button >= Button1 && e.button <= Button3) {
        IMouseMod mod = ModifiersOf(e.state);
        mod.L = e.button == Button1;
        mod.R = e.button == Button3;
        DispatchMouseUp(static_cast<float>(e.x), static_cast<float>(e.y), mod);
      }
      break;
    }
    case MotionNotify: {
      // Only the latest position of a burst of motion matters; only motion directly following is
      // merged, never across a button event.
      while (XEventsQueued(mDisplay, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(mDisplay, &next);
        if (next.type != MotionNotify || next.xany.window != mWindow) break;
        XNextEvent(mDisplay, &event);
      }
      const XMotionEvent& e = event.xmotion;
      DispatchMouseMove(static_cast<float>(e.x), static_cast<float>(e.y), ModifiersOf(e.state));
      break;
    }
    case LeaveNotify:
      if (event.xcrossing.mode == NotifyNormal) DispatchMouseLeave();
      break;
    case KeyPress:
      mLastUserTime = event.xkey.time;
      HandleKey(event);
      break;
    case FocusOut:
      // Not when the focus only stops following the pointer (our own XSetInputFocus while the pointer
      // is over the editor) or moves into a child: the window keeps the keyboard then.
      if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyPointer &&
          event.xfocus.detail != NotifyInferior)
        DispatchFocusLost();
      break;
    case ClientMessage:
      if (event.xclient.message_type == mXEmbedAtom && event.xclient.format == 32)
        HandleXEmbedMessage(event.xclient.data.l[1], event.xclient.data.l[3]);
      break;
    case DestroyNotify:
      mWindowDestroyed = true;
      break;
    default:
      break;
  }
}

void IGraphicsLinux::HandleXEmbedMessage(long opcode, long data1) {
  switch (opcode) {
    case kXEmbedEmbeddedNotify:
      mEmbedder = static_cast<unsigned long>(data1);
      break;
    case kXEmbedWindowActivate:
      mEmbedderActive = true;
      break;
    case kXEmbedWindowDeactivate:
      mEmbedderActive = false;
      break;
    case kXEmbedFocusIn:
      mEmbedderFocused = true;
      break;
    case kXEmbedFocusOut:
      mEmbedderFocused = false;
      DispatchFocusLost(); // an open entry commits, as when a host takes the X focus away
      break;
    default:
      return;
  }
  UpdateInputMethodFocus();
}

void IGraphicsLinux::TakeKeyboardFocus() {
  if (mEmbedder) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = mEmbedder;
    request.xclient.message_type = mXEmbedAtom;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(mLastUserTime);
    request.xclient.data.l[1] = kXEmbedRequestFocus;
    XSendEvent(mDisplay, mEmbedder, False, NoEventMask, &request);
    UpdateInputMethodFocus(); // already focused: the embedder may not answer again
  } else {
    XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
    if (mInputContext) XSetICFocus(mInputContext);
  }
  XFlush(mDisplay);
}

void IGraphicsLinux::UpdateInputMethodFocus() {
  if (!mInputContext || !mEmbedder) return;
  if (mEmbedderFocused && mEmbedderActive && HasKeyboardUser())
    XSetICFocus(mInputContext);
  else
    XUnsetICFocus(mInputContext);
}

void IGraphicsLinux::HandleKey(XEvent& xevent) {
  if (!HasKeyboardUser()) return;
  char text[64] = {};
  KeySym sym = NoSymbol;
  XKeyEvent& event = xevent.xkey;
  int length = 0;
  if (mInputContext) {
    Status status = 0;
    length = Xutf8LookupString(mInputContext, &event, text, sizeof text - 1, &sym, &status);
    if (status != XLookupChars && status != XLookupBoth) length = 0;
  } else {
    length = XLookupString(&event, text, sizeof text - 1, &sym, nullptr); // Latin-1 only
  }
  IKeyPress key;
  key.key = EditingKey(sym);
  key.S = (event.state & ShiftMask) != 0;
  key.C = (event.state & ControlMask) != 0;
  key.A = (event.state & Mod1Mask) != 0;
  if (key.key == EKey::None) {
    if (length <= 0) return;
    key.utf8.assign(text, static_cast<size_t>(length));
  }
  DispatchKeyDown(key);
}

void IGraphicsLinux::CopyToWindow(int x, int y, int w, int h) {
  cairo_surface_t* buffer = BackBuffer();
  const int bufferWidth = cairo_image_surface_get_width(buffer), bufferHeight = cairo_image_surface_get_height(buffer);
  x = std::max(x, 0);
  y = std::max(y, 0);
  w = std::min(w, bufferWidth - x);
  h = std::min(h, bufferHeight - y);
  if (!mDisplay || w <= 0 || h <= 0) return;
  cairo_surface_flush(buffer);
  // The back buffer's pixels are 32-bit words in the machine's byte order: a ZPixmap image of
  // the default TrueColor visual, put straight into the window.
  const int screen = DefaultScreen(mDisplay);
  XImage* image = XCreateImage(
      mDisplay, DefaultVisual(mDisplay, screen), static_cast<unsigned>(DefaultDepth(mDisplay, screen)), ZPixmap, 0,
      reinterpret_cast<char*>(cairo_image_surface_get_data(buffer)), static_cast<unsigned>(bufferWidth),
      static_cast<unsigned>(bufferHeight), 32, cairo_image_surface_get_stride(buffer));
  if (!image) return;
  image->byte_order = LSBFirst; // x86-64
  XPutImage(mDisplay, mWindow, mGC, image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  image->data = nullptr; // the pixels belong to cairo
  XDestroyImage(image);
}

void IGraphicsLinux::PresentFrame(int x, int y, int w, int h) {
  CopyToWindow(x, y, w, h);
  if (mDisplay) XFlush(mDisplay);
}

void IGraphicsLinux::PlatformSetCursor(ECursor cursor) {
  if (!mDisplay) return;
  const Cursor previous = mCursor;
  mCursor = XCreateFontCursor(mDisplay, CursorFontShape(cursor));
  XDefineCursor(mDisplay, mWindow, mCursor);
  if (previous) XFreeCursor(mDisplay, previous);
  XFlush(mDisplay);
}

void IGraphicsLinux::PlatformTextEntryOpened() {
  if (mDisplay) TakeKeyboardFocus();
}

void IGraphicsLinux::RunModalLoop(MessageBoxView& box) {
  if (!mDisplay) {
    box.Answer(box.CancelResult());
    return;
  }
  // The host's loop waits meanwhile, so no embedder could pass keys on: the box takes the focus itself.
  XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
  // Only this window's events are read; the host's interface waits, as with a system box.
  while (!box.Answered()) {
    pollfd fd{ConnectionNumber(mDisplay), POLLIN, 0};
    if (XPending(mDisplay) == 0) poll(&fd, 1, 100);
    ProcessEvents();
    if (mWindowDestroyed) {
      box.Answer(box.CancelResult());
      break;
    }
    if (!box.Answered()) DrawMessageBoxFrame(box);
  }
}

} // namespace iplug::igraphics
