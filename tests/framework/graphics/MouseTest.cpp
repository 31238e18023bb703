// Mouse dispatch: hit testing, capture and its host gesture, double-clicks, wheel, hover, scale.
#include "FakeDelegate.h"
#include "IControls.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <numeric>

namespace iplug::igraphics::test {
namespace {

IMouseMod Left() {
  IMouseMod m;
  m.L = true;
  return m;
}
IMouseMod Right() {
  IMouseMod m;
  m.R = true;
  return m;
}

using Log = std::vector<std::string>;

// Each test sends raw pointer events to a 200 by 100 headless editor and checks two records: the
// events a RecordingControl received, and the begin and end calls that reached the host. Event
// times are passed in by hand, so double-click timing does not depend on the speed of the test.
class Mouse : public testing::Test {
protected:
  FakeDelegate mDelegate{{Continuous("A"), Continuous("B")}};
  IGraphicsHeadless& mGraphics = mDelegate.OpenHeadless(200, 100);

  RecordingControl* Attach(const IRECT& r, int param = kNoParameter) {
    return static_cast<RecordingControl*>(mGraphics.AttachControl(new RecordingControl(r, param)));
  }
  // Only the press carries a time, so the spacing between clicks is measured from press to press.
  void Click(float x, float y, uint32_t t, const IMouseMod& mod = Left()) {
    mGraphics.DispatchMouseDown(x, y, mod, t);
    mGraphics.DispatchMouseUp(x, y, mod);
  }
};

TEST_F(Mouse, APressOnABoundControlIsOneHostGestureAroundDownDragAndUp) {
  RecordingControl* knob = Attach(IRECT(10, 10, 50, 50), 1);
  Log seenAtDown;
  // Takes the log from inside the handler, which shows that "begin" is sent before the control
  // hears of the press. A control may therefore change its value at once and still be inside the
  // gesture. It also empties the log for the checks below.
  knob->mOnDown = [&] { seenAtDown = mDelegate.TakeHostLog(); };
  mGraphics.DispatchMouseDown(20, 20, Left(), 0);
  mGraphics.DispatchMouseMove(20, 20, Left()); // no motion: no drag
  mGraphics.DispatchMouseMove(20, 15, Left());
  mGraphics.DispatchMouseMove(90, 90, Left()); // outside: the capture keeps it
  EXPECT_TRUE(mDelegate.TakeHostLog().empty());
  // The release is outside the control's rectangle, yet the capture delivers it there and closes
  // the gesture.
  mGraphics.DispatchMouseUp(90, 90, Left());

  EXPECT_EQ(seenAtDown, Log{"begin 1"});
  EXPECT_EQ(knob->mEvents, (Log{"down", "drag", "drag", "up"}));
  EXPECT_EQ(mDelegate.TakeHostLog(), Log{"end 1"});
  EXPECT_FALSE(mGraphics.ControlIsCaptured());
}

TEST_F(Mouse, DoubleClicksAreSecondPressesCloseInTimeAndPlace) {
  struct Case {
    const char* name;
    uint32_t secondTime;
    float secondX;
    IMouseMod secondMod;
    bool isDouble;
  };
  // The limits are inclusive in time: 500 ms still counts and 501 does not. A shift of one pixel
  // is tolerated and one of three is not, and both presses must use the same button.
  for (const Case& c : {Case{"quick and still", 400, 21, Left(), true}, Case{"at 500 ms", 500, 20, Left(), true},
                        Case{"too slow", 501, 20, Left(), false}, Case{"moved 3 px", 100, 23, Left(), false},
                        Case{"other button", 100, 20, Right(), false}}) {
    mGraphics.RemoveAllControls();
    RecordingControl* control = Attach(IRECT(0, 0, 100, 100));
    Click(20, 20, 1000);
    Click(c.secondX, 20, 1000 + c.secondTime, c.secondMod);
    // The release after a double-click is not delivered, so the sequence ends with "dblclick" and
    // no second "up".
    const Log expected = c.isDouble ? Log{"down", "up", "dblclick"} : Log{"down", "up", "down", "up"};
    EXPECT_EQ(control->mEvents, expected) << c.name;
  }
}

TEST_F(Mouse, ADoubleClickOpensNoGestureAndAThirdPressStartsAfresh) {
  RecordingControl* knob = Attach(IRECT(0, 0, 100, 100), 0);
  Click(20, 20, 0);
  mDelegate.TakeHostLog();
  Click(20, 20, 100);
  EXPECT_TRUE(mDelegate.TakeHostLog().empty());
  // Only 100 ms after the double-click, yet it arrives as a plain "down". A press that completed a
  // pair cannot also start the next one, or fast clicking would yield a run of double-clicks.
  Click(20, 20, 200);
  EXPECT_EQ(knob->mEvents, (Log{"down", "up", "dblclick", "down", "up"}));
  EXPECT_EQ(mDelegate.TakeHostLog(), (Log{"begin 0", "end 0"}));
}

TEST_F(Mouse, DoubleClickAsSingleClickDeliversASecondPress) {
  RecordingControl* caption = Attach(IRECT(0, 0, 100, 100), 0);
  // With this set, the second quick press is an ordinary one with its own "up" and its own host
  // gesture, instead of a "dblclick" that opens none.
  caption->SetDblAsSingleClick(true);
  Click(20, 20, 0);
  Click(20, 20, 100);
  EXPECT_EQ(caption->mEvents, (Log{"down", "up", "down", "up"}));
  EXPECT_EQ(mDelegate.TakeHostLog(), (Log{"begin 0", "end 0", "begin 0", "end 0"}));
}

TEST_F(Mouse, ASecondButtonDuringACaptureIsIgnored) {
  RecordingControl* knob = Attach(IRECT(0, 0, 100, 100), 0);
  mGraphics.DispatchMouseDown(20, 20, Left(), 0);
  // Arrives while the left button holds the capture. If it were let through, the host would see a
  // second "begin" before the first "end".
  mGraphics.DispatchMouseDown(20, 20, Right(), 1000);
  mGraphics.DispatchMouseUp(20, 20, Left());
  EXPECT_EQ(knob->mEvents, (Log{"down", "up"}));
  EXPECT_EQ(mDelegate.TakeHostLog(), (Log{"begin 0", "end 0"}));
}

TEST_F(Mouse, EveryButtonAndModifierReachesTheControl) {
  RecordingControl* control = Attach(IRECT(0, 0, 100, 100));
  IMouseMod rightWithShift = Right();
  rightWithShift.S = true;
  Click(20, 20, 0, rightWithShift);
  EXPECT_TRUE(control->mLastMod.R);
  EXPECT_TRUE(control->mLastMod.S);
  // A press with no button set still goes through as "down" and "up", so controls must not take
  // for granted that one of the flags is on.
  Click(20, 20, 5000, IMouseMod{});
  EXPECT_FALSE(control->mLastMod.L || control->mLastMod.R);
  EXPECT_EQ(control->mEvents.size(), 4u);
}

// Refuses hits left of x = 50 whatever the height, so a press there has to fall through to the
// control beneath.
class HoleControl : public RecordingControl {
public:
  using RecordingControl::RecordingControl;
  bool IsHit(float x, float) const override { return x >= 50; }
};

TEST_F(Mouse, TheHitSearchRunsFromTheTopAndSkipsWhatCannotBeHit) {
  RecordingControl* bottom = Attach(IRECT(0, 0, 100, 100));
  auto* holed = static_cast<HoleControl*>(mGraphics.AttachControl(new HoleControl(IRECT(0, 0, 100, 100))));
  RecordingControl* hidden = Attach(IRECT(0, 0, 100, 100));
  hidden->Hide(true);
  RecordingControl* deaf = Attach(IRECT(0, 0, 100, 100));
  deaf->SetIgnoreMouse(true);

  // The search starts at the control attached last: deaf ignores the mouse, hidden is not shown,
  // and holed refuses x = 20, which leaves bottom. At x = 70 it stops at holed.
  Click(20, 20, 0);    // through the hole
  Click(70, 20, 5000); // on the holed control
  EXPECT_EQ(bottom->mEvents, (Log{"down", "up"}));
  EXPECT_EQ(holed->mEvents, (Log{"down", "up"}));
  EXPECT_TRUE(hidden->mEvents.empty());
  EXPECT_TRUE(deaf->mEvents.empty());
}

TEST_F(Mouse, PositionsAndDeltasAreLogicalAtTheScaleOfEachEvent) {
  RecordingControl* grip = Attach(IRECT(0, 0, 200, 100));
  mDelegate.SetPlatformScaleFromHost(1.5f);
  mGraphics.Resize(200, 100, 2.f);
  // Events come in physical pixels and are divided by the host scale times the draw scale: 300 /
  // (1.5 * 2) = 100 and 150 / 3 = 50.
  mGraphics.DispatchMouseDown(300, 150, Left(), 0);
  EXPECT_FLOAT_EQ(grip->mLastX, 100.f);
  EXPECT_FLOAT_EQ(grip->mLastY, 50.f);

  // The grip resizes the editor mid-drag; the capture stays and deltas follow the pointer.
  mGraphics.Resize(200, 100, 1.f);
  for (int step = 1; step <= 10; ++step) mGraphics.DispatchMouseMove(300.f + 6.f * step, 150, Left());
  ASSERT_TRUE(mGraphics.ControlIsCaptured(grip));
  for (float d : grip->mDeltas) EXPECT_FLOAT_EQ(d, 6.f / 1.5f);
  EXPECT_FLOAT_EQ(grip->mDragX, 60.f / 1.5f);
  mGraphics.DispatchMouseUp(360, 150, Left());
  EXPECT_EQ(grip->mEvents.back(), "up");
}

TEST_F(Mouse, TheWheelGoesToTheCapturedControlElseToTheHitOne) {
  RecordingControl* left = Attach(IRECT(0, 0, 100, 100));
  RecordingControl* right = Attach(IRECT(100, 0, 200, 100));
  mGraphics.DispatchMouseWheel(150, 50, IMouseMod{}, 1);
  mGraphics.DispatchMouseDown(20, 20, Left(), 0);
  // The pointer is over right, but left holds the capture and gets the wheel. Without that rule,
  // turning the wheel during a drag would change a second control.
  mGraphics.DispatchMouseWheel(150, 50, Left(), -1);
  EXPECT_EQ(right->mEvents, Log{"wheel 1"});
  EXPECT_EQ(left->mEvents, (Log{"down", "wheel -1"}));
}

TEST_F(Mouse, HoverFollowsThePointerButNeverTheBackground) {
  mGraphics.AttachPanelBackground(COLOR_BLACK);
  RecordingControl* a = Attach(IRECT(0, 0, 100, 100));
  RecordingControl* b = Attach(IRECT(100, 0, 200, 100));
  mGraphics.DispatchMouseMove(20, 20, IMouseMod{});
  EXPECT_TRUE(a->mEvents.empty()); // mouse-over is off by default

  mGraphics.EnableMouseOver(true);
  mGraphics.DispatchMouseMove(20, 20, IMouseMod{});
  // A further move within the same control sends "over" again, so a control may get many of them
  // before its one "out".
  mGraphics.DispatchMouseMove(30, 20, IMouseMod{});
  mGraphics.DispatchMouseMove(150, 20, IMouseMod{});
  EXPECT_EQ(a->mEvents, (Log{"over", "over", "out"}));
  EXPECT_EQ(b->mEvents, Log{"over"});
  EXPECT_TRUE(b->GetMouseIsOver());

  // Sets a cursor other than the arrow, so that the check below sees the reset made by the leave.
  mGraphics.SetMouseCursor(ECursor::HAND);
  mGraphics.DispatchMouseLeave();
  EXPECT_EQ(b->mEvents.back(), "out");
  EXPECT_EQ(a->mEvents.back(), "out"); // every control hears it
  EXPECT_EQ(mGraphics.PlatformCursor(), ECursor::ARROW);
}

TEST_F(Mouse, NoHoverDuringADragAndNoLeaveWhileCaptured) {
  mGraphics.EnableMouseOver(true);
  RecordingControl* a = Attach(IRECT(0, 0, 100, 100));
  RecordingControl* b = Attach(IRECT(100, 0, 200, 100));
  mGraphics.DispatchMouseDown(20, 20, Left(), 0);
  // The pointer is now over b, but during a capture the move counts only as a drag of a. The leave
  // after it is ignored as well, since the drag may go on outside the window.
  mGraphics.DispatchMouseMove(150, 20, Left());
  mGraphics.DispatchMouseLeave();
  EXPECT_TRUE(b->mEvents.empty());
  EXPECT_EQ(a->mEvents, (Log{"down", "drag"}));
  // The release ends the capture and then runs the hover search once at that point, so b lights up
  // without waiting for another move.
  mGraphics.DispatchMouseUp(150, 20, Left());
  EXPECT_EQ(b->mEvents, Log{"over"}); // the pass at the release point
}

} // namespace
} // namespace iplug::igraphics::test
