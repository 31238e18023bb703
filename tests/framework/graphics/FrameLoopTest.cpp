// The control list and the frame loop: attach order, tags, dirty polling, what gets drawn.
#include "FakeDelegate.h"
#include "IControls.h"
#include "TestControls.h"

#include <gtest/gtest.h>

namespace iplug::igraphics::test {
namespace {

// A control whose IsDirty and Draw run test code, counting both.
class ProbeControl : public IControl {
public:
  explicit ProbeControl(const IRECT& r, int paramIdx = kNoParameter) : IControl(r, paramIdx) {}
  bool IsDirty() override {
    // The hook runs before the base class reads the flag, so a hook that marks this control dirty
    // gets it drawn in the same frame.
    ++mPolls;
    if (mOnPoll) mOnPoll();
    return IControl::IsDirty();
  }
  void Draw(IGraphics&) override {
    ++mDraws;
    if (mOnDraw) mOnDraw();
  }
  void OnInit() override { mSawGraphicsInInit = GetUI() != nullptr; }
  void OnResize() override { ++mResizes; }
  // Records how many controls the list holds at this moment. The first control sees 1, so it is
  // already counted itself.
  void OnAttached() override { mAttachedAt = GetUI()->NControls(); }

  int mPolls = 0, mDraws = 0, mResizes = 0, mAttachedAt = -1;
  bool mSawGraphicsInInit = false;
  std::function<void()> mOnPoll, mOnDraw;
};

class FrameLoop : public testing::Test {
protected:
  FakeDelegate mDelegate{{Continuous("A"), Continuous("B")}};
  // Initialized from mDelegate, which therefore has to be declared above it.
  IGraphicsHeadless& mGraphics = mDelegate.OpenHeadless(200, 100);

  ProbeControl* Attach(const IRECT& r, int tag = kNoTag, int param = kNoParameter) {
    return static_cast<ProbeControl*>(mGraphics.AttachControl(new ProbeControl(r, param), tag));
  }
  // Settles the first full frame and resets the counters.
  void Settle(std::initializer_list<ProbeControl*> controls) {
    // New controls are drawn by this first frame, which would otherwise show up in the counts of
    // the test.
    mGraphics.TickFrame();
    for (ProbeControl* c : controls) c->mDraws = c->mPolls = 0;
  }
};

TEST_F(FrameLoop, AttachingSetsUpTheControlBeforeItJoinsTheList) {
  ProbeControl* first = Attach(IRECT(0, 0, 10, 10), 7);
  ProbeControl* second = Attach(IRECT(0, 0, 10, 10));
  EXPECT_TRUE(first->mSawGraphicsInInit);
  EXPECT_EQ(first->mResizes, 1);
  EXPECT_EQ(first->mAttachedAt, 1);
  EXPECT_EQ(second->mAttachedAt, 2);
  EXPECT_EQ(mGraphics.GetControlWithTag(7), first);
  EXPECT_EQ(mGraphics.GetControlWithTag(8), nullptr);

  // The background goes in at index 0 and not at the end: first moves from 0 to 1, and the
  // background covers the whole 200 by 100 editor beneath the others. Code that keeps control
  // indices has to allow for this shift.
  mGraphics.AttachPanelBackground(COLOR_BLACK);
  EXPECT_EQ(mGraphics.NControls(), 3);
  EXPECT_TRUE(mGraphics.GetControl(0)->GetIgnoreMouse());
  EXPECT_EQ(mGraphics.GetControl(0)->GetRECT(), IRECT(0, 0, 200, 100));
  EXPECT_EQ(mGraphics.GetControl(1), first);
}

// Hidden controls are visited too, since their values must be current when they are shown again.
// The control bound to parameter 0 is left out.
TEST_F(FrameLoop, ForControlWithParamVisitsEveryBoundControlInAttachOrder) {
  ProbeControl* a = Attach(IRECT(), kNoTag, 1);
  Attach(IRECT(), kNoTag, 0);
  ProbeControl* hidden = Attach(IRECT(), kNoTag, 1);
  hidden->Hide(true);
  std::vector<IControl*> visited;
  mGraphics.ForControlWithParam(1, [&](IControl* c) { visited.push_back(c); });
  EXPECT_EQ(visited, (std::vector<IControl*>{a, hidden}));
}

TEST_F(FrameLoop, AFlagRaisedDuringThePollSurvivesToTheNextFrame) {
  // The two rectangles do not touch, so neither control is redrawn merely because the other one
  // is.
  ProbeControl* early = Attach(IRECT(0, 0, 50, 50));
  ProbeControl* late = Attach(IRECT(100, 0, 150, 50));
  Settle({early, late});

  late->mOnPoll = [&] { mGraphics.SetAllControlsDirty(); };
  mGraphics.TickFrame(); // raises the flags: early was already polled, late not yet
  // Without this the second frame would raise every flag again, and early would be drawn once more
  // in the third.
  late->mOnPoll = nullptr;
  // The flag was raised inside late's own poll, before its base check, so late is drawn in this
  // very frame.
  EXPECT_EQ(late->mDraws, 1);
  mGraphics.TickFrame();
  EXPECT_EQ(early->mDraws, 1); // at the second frame, not lost
  mGraphics.TickFrame();
  EXPECT_EQ(early->mDraws, 1);
}

TEST_F(FrameLoop, SetDirtyFromInsideDrawCausesExactlyOneMoreRedraw) {
  ProbeControl* flashing = Attach(IRECT(0, 0, 50, 50));
  int redrawsToRequest = 1;
  flashing->mOnDraw = [&] {
    // The counter lets only the first draw ask for another. Frame one draws and raises the flag,
    // frame two draws without raising it, and frame three finds nothing to do, which makes two
    // draws. A loop that cleared flags after drawing would lose the request and stop at one.
    if (redrawsToRequest-- > 0) flashing->SetDirty(false);
  };
  mGraphics.TickFrame();
  mGraphics.TickFrame();
  mGraphics.TickFrame();
  EXPECT_EQ(flashing->mDraws, 2);
}

TEST_F(FrameLoop, OverlappingControlsAreDrawnHiddenOnesOnlyPolled) {
  ProbeControl* under = Attach(IRECT(0, 0, 100, 100));
  ProbeControl* dirty = Attach(IRECT(40, 40, 60, 60));
  ProbeControl* apart = Attach(IRECT(150, 0, 200, 20));
  ProbeControl* hidden = Attach(IRECT(40, 40, 60, 60));
  hidden->Hide(true);
  Settle({under, dirty, apart, hidden});

  // Only dirty and hidden are flagged. under is clean but shares the area from 40 to 60 and has to
  // be repainted with it, while apart begins at x = 150 and is left alone.
  dirty->SetDirty(false);
  hidden->SetDirty(false);
  mGraphics.TickFrame();
  EXPECT_EQ(under->mDraws, 1);
  EXPECT_EQ(dirty->mDraws, 1);
  EXPECT_EQ(apart->mDraws, 0);
  EXPECT_EQ(hidden->mDraws, 0);
  EXPECT_EQ(hidden->mPolls, 1);
  // The qualified call reads the flag without running the probe's counter or hook. The poll has
  // used up the flag although nothing was drawn.
  EXPECT_FALSE(hidden->IControl::IsDirty());
}

TEST_F(FrameLoop, RemoveAllControlsEmptiesTheListAndTheTags) {
  Attach(IRECT(0, 0, 10, 10), 3);
  // Sets a cursor other than the arrow, so the check below shows that removing the controls resets
  // it.
  mGraphics.SetMouseCursor(ECursor::HAND);
  mGraphics.RemoveAllControls();
  EXPECT_EQ(mGraphics.NControls(), 0);
  EXPECT_EQ(mGraphics.GetControlWithTag(3), nullptr);
  EXPECT_EQ(mGraphics.PlatformCursor(), ECursor::ARROW);
  Attach(IRECT(0, 0, 10, 10), 3); // the tag is free again
  EXPECT_NE(mGraphics.GetControlWithTag(3), nullptr);
}

TEST_F(FrameLoop, SetDirtyWithActionSendsTheValueToTheParameterAndThePeers) {
  ProbeControl* knob = Attach(IRECT(), kNoTag, 1);
  ProbeControl* peer = Attach(IRECT(), kNoTag, 1);
  int actions = 0;
  knob->SetActionFunction([&](IControl*) { ++actions; });
  // SetValue alone keeps 1.7; the clipping and the sending happen in SetDirty. The peer takes over
  // the new value without sending it again, which is why the log holds a single "perform 1".
  knob->SetValue(1.7); // clipped to 1 by SetDirty
  knob->SetDirty(true);
  EXPECT_EQ(mDelegate.TakeHostLog(), std::vector<std::string>{"perform 1"});
  EXPECT_EQ(knob->GetValue(), 1.0);
  EXPECT_EQ(peer->GetValue(), 1.0);
  EXPECT_EQ(actions, 1);

  // A value arriving from the delegate's side updates the control but must not be sent back, so
  // the log stays empty.
  mDelegate.SendParameterValueFromDelegate(1, 0.25, true);
  EXPECT_EQ(knob->GetValue(), 0.25);
  EXPECT_TRUE(mDelegate.TakeHostLog().empty());
}

} // namespace
} // namespace iplug::igraphics::test
