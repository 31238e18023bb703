// A plug-in's editor in a window of the host's, embedded by XEmbed.
#include "PluginEditor.h"

#include <cstdint>

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>

namespace vst3host {

using namespace Steinberg;

namespace {

// XEmbed, protocol version 0.
constexpr long kXEmbedMapped = 1 << 0;
// Opcodes travel in data.l[1] of an _XEMBED client message, the slot SendXEmbed fills and
// ProcessHostEvents reads.
constexpr long kEmbeddedNotify = 0;
constexpr long kWindowActivate = 1;
constexpr long kWindowDeactivate = 2;
constexpr long kRequestFocus = 3;
constexpr long kFocusIn = 4;
constexpr long kFocusOut = 5;
// A detail for kFocusIn, not an opcode, so sharing 0 with kEmbeddedNotify causes no clash.
constexpr long kFocusCurrent = 0;

} // namespace

std::unique_ptr<PluginEditor> PluginEditor::Open(Vst::IEditController& controller, _XDisplay* display,
                                                 unsigned long parentWindow, std::string& error,
                                                 PlugFrame::ResizeWindowFunc resizeWindow) {
  // Owned from the start, so each early return runs the destructor and with it Close, which undoes
  // only the steps reached.
  std::unique_ptr<PluginEditor> editor(new PluginEditor);
  editor->mDisplay = display;
  editor->mParent = parentWindow;
  editor->mFrame->SetResizeWindow(std::move(resizeWindow));
  editor->mView = ComPtr<IPlugView>::Adopt(controller.createView(Vst::ViewType::kEditor));
  if (!editor->mView) {
    error = "the plug-in has no editor view";
    return nullptr;
  }
  if (editor->mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
    error = "the editor cannot be embedded in an X11 window";
    return nullptr;
  }
  // The frame goes in before attached because a Linux view gets the host's run loop through it and
  // may register timers or descriptors while attaching.
  editor->mView->setFrame(editor->mFrame.Get());
  void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(parentWindow));
  if (editor->mView->attached(parent, kPlatformTypeX11EmbedWindowID) != kResultOk) {
    error = "the editor refused the host's window";
    return nullptr; // the frame is taken back as the editor goes
  }
  // Set before Embed, so that a failed embedding still makes Close call removed.
  editor->mAttached = true;
  if (!editor->Embed(error)) return nullptr; // closed as it goes
  return editor;
}

// The reference host's order: find the plug-in's window, insist on its _XEMBED_INFO, announce the
// embedding, then map the window as the property's flag asks and tell it the host is active.
bool PluginEditor::Embed(std::string& error) {
  if (!mDisplay) {
    error = "the host has no X connection";
    return false;
  }
  XSync(mDisplay, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // XQueryTree lists children bottom to top and a new window starts on top, hence the last entry.
  // Without children mClient stays 0 and hasInfo is false.
  if (XQueryTree(mDisplay, mParent, &root, &parent, &children, &count) && count > 0)
    mClient = children[count - 1]; // the newest child is the view's window
  if (children) XFree(children);
  mXEmbedAtom = XInternAtom(mDisplay, "_XEMBED", False);
  mXEmbedInfoAtom = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool hasInfo = mClient &&
                       XGetWindowProperty(mDisplay, mClient, mXEmbedInfoAtom, 0, 2, False, mXEmbedInfoAtom, &type,
                                          &format, &items, &after, &data) == Success &&
                       type == mXEmbedInfoAtom && format == 32 && items == 2;
  // Xlib can return a buffer even when the type or length check fails, so it is freed before
  // hasInfo is tested.
  if (data) XFree(data);
  if (!hasInfo) {
    error = "the editor's window carries no _XEMBED_INFO";
    return false;
  }
  // Selected before FollowMappedFlag first reads the property, so a change after that read still
  // arrives as PropertyNotify.
  XSelectInput(mDisplay, mClient, PropertyChangeMask);
  SendXEmbed(kEmbeddedNotify, 0, static_cast<long>(mParent), 0);
  FollowMappedFlag();
  SendXEmbed(kWindowActivate);
  Loop().SetHostPump(ConnectionNumber(mDisplay), [this] { ProcessHostEvents(); });
  return true;
}

void PluginEditor::FollowMappedFlag() {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(mDisplay, mClient, mXEmbedInfoAtom, 0, 2, False, mXEmbedInfoAtom, &type, &format, &items,
                         &after, &data) == Success &&
      type == mXEmbedInfoAtom && format == 32 && items == 2) {
    // Xlib returns format 32 data as an array of long, 8 bytes each on 64-bit Linux, so index 1 is
    // the second item, the flags. Flags of 1 map the window, 0 unmaps it.
    if (reinterpret_cast<const long*>(data)[1] & kXEmbedMapped)
      XMapWindow(mDisplay, mClient);
    else
      XUnmapWindow(mDisplay, mClient);
  }
  if (data) XFree(data);
  XFlush(mDisplay);
}

// Empties the queue on every call. Events other than the two kinds handled here are taken off the
// connection and dropped.
void PluginEditor::ProcessHostEvents() {
  while (mDisplay && XPending(mDisplay) > 0) {
    XEvent event;
    XNextEvent(mDisplay, &event);
    if (event.type == ClientMessage && event.xclient.message_type == mXEmbedAtom &&
        event.xclient.data.l[1] == kRequestFocus) {
      ++mFocusRequests;
      SendXEmbed(kFocusIn, kFocusCurrent);
    } else if (event.type == PropertyNotify && event.xproperty.window == mClient &&
               event.xproperty.atom == mXEmbedInfoAtom) {
      FollowMappedFlag();
    }
  }
}

void PluginEditor::SendXEmbed(long opcode, long detail, long data1, long data2) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = mClient;
  message.xclient.message_type = mXEmbedAtom;
  message.xclient.format = 32;
  message.xclient.data.l[0] = CurrentTime;
  message.xclient.data.l[1] = opcode;
  message.xclient.data.l[2] = detail;
  message.xclient.data.l[3] = data1;
  message.xclient.data.l[4] = data2;
  // With an empty event mask the X server delivers to the client that created the window, whatever
  // events that client selected.
  XSendEvent(mDisplay, mClient, False, NoEventMask, &message);
  XFlush(mDisplay);
}

void PluginEditor::SendFocusOut() {
  if (mClient) SendXEmbed(kFocusOut);
}

void PluginEditor::SendWindowActivation(bool active) {
  if (mClient) SendXEmbed(active ? kWindowActivate : kWindowDeactivate);
}

// Repeatable: the first call resets mView, so the destructor's call after an explicit Close does
// nothing.
tresult PluginEditor::Close() {
  if (!mView) return kResultOk;
  // The pump captures this and uses mClient, so it goes before either is torn down.
  Loop().SetHostPump(-1, nullptr);
  if (mDisplay && mClient) {
    // Done while the editor's window still exists, since naming a destroyed window raises an X
    // error. XSync makes the server handle the request before removed can destroy the window.
    XSelectInput(mDisplay, mClient, NoEventMask);
    XSync(mDisplay, False);
  }
  mClient = 0;
  const tresult result = mAttached ? mView->removed() : kResultOk;
  mAttached = false;
  mView->setFrame(nullptr);
  mView.Reset();
  return result;
}

ViewRect PluginEditor::Size() const {
  ViewRect size{};
  if (mView) mView->getSize(&size);
  return size;
}

ViewRect PluginEditor::Resize(int width, int height) {
  if (!mView || mView->canResize() != kResultTrue) return Size();
  ViewRect size{0, 0, width, height};
  // The view may rewrite the size in place, so onSize and the caller both get the adjusted one: if
  // 801 wide becomes 800, 800 is returned.
  mView->checkSizeConstraint(&size);
  mView->onSize(&size);
  return size;
}

} // namespace vst3host
