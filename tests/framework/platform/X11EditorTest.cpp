// The editor in a real X11 window under a private Xvfb: embedding, drawing, input sent through
// XTest, host-side resizing, keyboard entry, the modal message box, and closing.
#include "FakeDelegate.h"
#include "IGraphicsLinux.h"
#include "PollEventLoop.h"
#include "Screenshot.h"
#include "TestControls.h"
#include "XvfbServer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace iplug::igraphics::test {
namespace {

using Log = std::vector<std::string>;

// Opens the Linux editor through a FakeDelegate inside a window that belongs to a separate X
// connection, and judges it from outside by pixels, window attributes and the events its controls
// record. A test sets its layout function first and then calls Open, which creates the child
// window and attaches it to mLoop. Input is sent with XTest over the host's connection, but the
// editor reacts only while mLoop runs, so checks on it follow a Pump or PumpUntil.
const IColor kRed(255, 255, 0, 0);

class X11Editor : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(mServer.Display().empty()) << "Xvfb did not start";
    mHost = XOpenDisplay(nullptr);
    ASSERT_NE(mHost, nullptr);
    // The host's window that the editor embeds into.
    mParent = XCreateSimpleWindow(mHost, DefaultRootWindow(mHost), 0, 0, 1200, 900, 0, 0, 0x202020);
    // Selected before mapping, or the MapNotify that the next loop waits for would not be
    // delivered and the wait would not end.
    XSelectInput(mHost, mParent, StructureNotifyMask);
    XMapWindow(mHost, mParent);
    for (XEvent e; XNextEvent(mHost, &e), e.type != MapNotify;) {
    }
    mDelegate.mMakeGraphicsFunc = [this] { return MakeGraphics(mDelegate, 400, 200, 60, 1.f); };
  }

  void TearDown() override {
    if (HasFailure() && mHost) iplug::test::SaveFailureScreenshot(mHost, mParent);
    mDelegate.CloseWindow();
    if (mHost) {
      XDestroyWindow(mHost, mParent);
      XCloseDisplay(mHost);
    }
  }

  // The loop is attached only once the window exists, and the Pump then lets the first events and
  // frames through.
  IGraphicsLinux& Open() {
    void* window = mDelegate.OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(mParent)));
    EXPECT_NE(window, nullptr);
    auto& ui = *static_cast<IGraphicsLinux*>(mDelegate.GetUI());
    ui.AttachEventLoop(mLoop);
    Pump();
    return ui;
  }

  // Lets the server and the editor's event loop catch up.
  void Pump(int ms = 60) {
    XSync(mHost, False);
    mLoop.RunFor(ms);
  }
  // Runs the editor's loop until `done`, for a loaded machine's worth of time at most.
  bool PumpUntil(const std::function<bool()>& done) {
    XSync(mHost, False);
    return mLoop.RunUntil(done, 5000);
  }

  // Coordinates are those of the root window; with the parent at its origin they match the
  // editor's own physical pixels. These requests may wait in Xlib's buffer until the XSync in Pump
  // or PumpUntil sends them.
  void MoveTo(int x, int y) { XTestFakeMotionEvent(mHost, -1, x, y, CurrentTime); }
  void Button(unsigned button, bool down) { XTestFakeButtonEvent(mHost, button, down, CurrentTime); }
  // XTest takes key codes, so the symbol is looked up in the server's keyboard map. No modifier is
  // pressed, so only unshifted symbols come out as asked.
  void Key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(mHost, sym);
    XTestFakeKeyEvent(mHost, code, True, CurrentTime);
    XTestFakeKeyEvent(mHost, code, False, CurrentTime);
  }

  Window EditorWindow() const {
    return static_cast<Window>(reinterpret_cast<uintptr_t>(mDelegate.GetUI()->GetWindow()));
  }

  XWindowAttributes EditorAttributes() {
    XWindowAttributes attributes{};
    XGetWindowAttributes(mHost, EditorWindow(), &attributes);
    return attributes;
  }

  // The colour on screen at a point of the host's window, as 0xRRGGBB.
  unsigned long ScreenPixel(int x, int y) {
    // Reading from the parent includes the embedded child, so this sees what the editor has drawn.
    // The mask keeps the 24 colour bits.
    XImage* image = XGetImage(mHost, mParent, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  iplug::test::XvfbServer mServer;
  FakeDelegate mDelegate{{Continuous("Time", 0, 100, 10)}};
  PollEventLoop mLoop;
  Display* mHost = nullptr;
  Window mParent = 0;
};

TEST_F(X11Editor, OpensAsAChildOfTheHostWindowAtItsPhysicalSize) {
  mDelegate.SetPlatformScaleFromHost(2.f);
  Open();
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(mHost, EditorWindow(), &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(parent, mParent);
  EXPECT_EQ(EditorAttributes().width, 800);
  EXPECT_EQ(EditorAttributes().height, 400);
  EXPECT_EQ(EditorAttributes().map_state, IsViewable);
}

TEST_F(X11Editor, FramesReachTheScreen) {
  mDelegate.mLayoutFunc = [](IGraphics* g) {
    g->AttachControl(
        new LambdaControl(IRECT(0, 0, 200, 100), [](IGraphics& gr, const IRECT& r) { gr.FillRect(kRed, r); }));
  };
  Open();
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(50, 50) == 0xFF0000u; }));
  EXPECT_EQ(ScreenPixel(300, 150), 0x000000u);
}

TEST_F(X11Editor, PointerInputArrivesInLogicalPixelsWithItsGesture) {
  RecordingControl* knob = nullptr;
  mDelegate.mLayoutFunc = [&](IGraphics* g) {
    knob = static_cast<RecordingControl*>(g->AttachControl(new RecordingControl(IRECT(0, 0, 200, 100), 0)));
  };
  IGraphicsLinux& ui = Open();
  // Draw scale 2 makes the window 800 by 400 physical pixels; SetWindowSize then gives the child
  // window that size.
  ui.Resize(400, 200, 2.f);
  ui.SetWindowSize(ui.PhysicalWidth(), ui.PhysicalHeight());
  Pump();
  MoveTo(100, 60);
  Button(1, true);
  MoveTo(100, 40);
  Button(1, false);
  PumpUntil([&] { return knob->mEvents.size() >= 3; });
  ASSERT_EQ(knob->mEvents, (Log{"down", "drag", "up"}));
  // The pointer went from y 60 to 40, so -20 physical pixels at scale 2 are -10 logical ones. In
  // the same way x 100 becomes 50.
  EXPECT_FLOAT_EQ(knob->mDragY, -10.f);
  EXPECT_FLOAT_EQ(knob->mLastX, 50.f);
  // The whole press, drag and release make a single gesture on parameter 0.
  EXPECT_EQ(mDelegate.TakeHostLog(), (Log{"begin 0", "end 0"}));

  Button(4, true); // one notch of the wheel
  Button(4, false);
  EXPECT_TRUE(PumpUntil([&] { return knob->mEvents.back() == "wheel 1"; }));
}

TEST_F(X11Editor, TheHostResizesTheViewAndTheEditorRescales) {
  mDelegate.mLayoutFunc = [](IGraphics* g) {
    g->AttachControl(new LambdaControl(g->GetBounds(), [](IGraphics& gr, const IRECT& r) { gr.FillRect(kRed, r); }));
  };
  IGraphicsLinux& ui = Open();
  // What the view's onSize does: tell the plug-in, then resize the child window.
  mDelegate.OnParentWindowResize(600, 300);
  ui.SetWindowSize(600, 300);
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(590, 290) == 0xFF0000u; }));
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.5f);
  EXPECT_EQ(EditorAttributes().width, 600);
  // x 610 is just past the 600 wide editor, so the parent's background colour shows there.
  EXPECT_EQ(ScreenPixel(610, 150), 0x202020u);
}

TEST_F(X11Editor, TypedTextReachesTheOpenEntry) {
  // Also with the pointer over the editor, where the server's focus follows the pointer until the
  // entry takes the keyboard: that hand-over is no loss of focus.
  for (const bool pointerOverEditor : {false, true}) {
    SCOPED_TRACE(pointerOverEditor ? "pointer over the editor" : "pointer elsewhere");
    RecordingControl* field = nullptr;
    mDelegate.mLayoutFunc = [&](IGraphics* g) {
      field = static_cast<RecordingControl*>(g->AttachControl(new RecordingControl(IRECT(10, 10, 110, 30))));
    };
    IGraphicsLinux& ui = Open();
    if (pointerOverEditor) {
      MoveTo(50, 20);
      Pump();
    }
    ui.CreateTextEntry(*field, IText(14.f), field->GetRECT(), "", 0);
    Pump();
    Key(XK_4);
    Key(XK_2);
    Key(XK_Return);
    PumpUntil([&] { return !field->mEvents.empty(); });
    EXPECT_EQ(field->mEvents, Log{"text '42' 0"});
    mDelegate.CloseWindow();
  }
}

TEST_F(X11Editor, AMessageBoxRunsItsOwnLoopUntilAnswered) {
  EMsgBoxResult answer = kNoResult;
  RecordingControl* button = nullptr;
  mDelegate.mLayoutFunc = [&](IGraphics* g) {
    button = static_cast<RecordingControl*>(g->AttachControl(new RecordingControl(IRECT(0, 0, 100, 100))));
    // This call blocks inside the mouse-down callback until the box is answered.
    button->mOnDown = [&answer, g] { answer = g->ShowMessageBox("Delete it?", "Delete preset", kMB_YESNO); };
  };
  Open();
  // XTest keys go to the window with the input focus, so the editor is given it explicitly.
  XSetInputFocus(mHost, EditorWindow(), RevertToParent, CurrentTime);
  MoveTo(20, 20);
  Button(1, true);
  Button(1, false);
  Key(XK_Right); // from "Yes" to "No"
  Key(XK_Return);
  // The click and both keys are already sent. Handling the press enters the box's own loop, which
  // must take the keys itself, because this outer loop is stuck in the callback until then.
  PumpUntil([&] { return answer != kNoResult; });
  EXPECT_EQ(answer, kNO);
}

TEST_F(X11Editor, AHostThatDestroysItsWindowFirstDoesNotBreakTheClose) {
  Open();
  XDestroyWindow(mHost, mParent);
  XSync(mHost, False);
  // The old id is gone, and TearDown destroys whatever mParent names.
  mParent = XCreateSimpleWindow(mHost, DefaultRootWindow(mHost), 0, 0, 10, 10, 0, 0, 0); // for TearDown
  mDelegate.CloseWindow(); // an X error here would end the test process
  EXPECT_EQ(mDelegate.GetUI(), nullptr);
}

TEST_F(X11Editor, AParentThatIsNoWindowGivesNoEditorAndNoCrash) {
  EXPECT_EQ(mDelegate.OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(0x7FFFFF))), nullptr);
  // Nothing was opened here, and TearDown calls this once more, so closing has to tolerate both.
  mDelegate.CloseWindow();
  XSync(mHost, False); // the test's own connection keeps Xlib's usual handling
  EXPECT_EQ(mDelegate.GetUI(), nullptr);
}

TEST_F(X11Editor, ClosingRemovesTheWindowAndItsHandlers) {
  int draws = 0;
  mDelegate.mLayoutFunc = [&](IGraphics* g) {
    g->AttachControl(new LambdaControl(g->GetBounds(), [&](IGraphics&, const IRECT&) { ++draws; }));
  };
  Open();
  Pump();
  mDelegate.CloseWindow();
  XSync(mHost, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(mHost, mParent, &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(count, 0u);
  const int drawsAtClose = draws;
  mLoop.RunFor(50); // nothing of the editor is left on the loop
  EXPECT_EQ(draws, drawsAtClose);
  EXPECT_EQ(mDelegate.GetLastEditorWidth(), 400);
}

} // namespace
} // namespace iplug::igraphics::test
