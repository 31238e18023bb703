// The ring knob: the sweep ring behind the value arc, the activity arc and its redraw rule, and
// the knob's mouse handling as the editor's dispatch delivers it.
#include "ControlsTestPlug.h"
#include "RingKnobControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace controls_test {
namespace {

using namespace iplug::igraphics;
using pelloquine::controls::RingKnobControl;

const IColor kTrack(255, 60, 60, 60);
const IColor kActivity(166, 250, 250, 250);
const IVStyle kKnobStyle = DEFAULT_STYLE.WithShowLabel(false)
                               .WithShowValue(false)
                               .WithDrawFrame(false)
                               .WithDrawShadows(false)
                               .WithHideCursor(false)
                               .WithWidgetFrac(0.92f)
                               .WithColor(kBG, COLOR_TRANSPARENT)
                               .WithColor(kFG, IColor(255, 19, 19, 19))
                               .WithColor(kPR, IColor(255, 34, 34, 34))
                               .WithColor(kFR, kWhite)
                               .WithColor(kX1, kAccent);

// A 52 px knob centred on (126, 126): widget 47.84, track radius 22.92, handle radius 18.92, so the
// gap between them is 18.92 to 21.92 and the activity arc lies at 20.42 +- 0.75.
constexpr float kCentre = 126.f;

class RingKnob : public ControlsTest {
protected:
  RingKnobControl* Add(int param, float anchor = -135.f) {
    return Attach(new RingKnobControl(IRECT(100, 100, 152, 152), param, kKnobStyle, anchor, kTrack));
  }
  // The pixel at `radius` from the centre in the direction `degrees` (clockwise from 12 o'clock).
  test::Pixel At(float degrees, float radius) {
    const double theta = degrees * 3.14159265358979 / 180.0;
    return test::PixelAt(mGraphics, static_cast<int>(std::floor(kCentre + radius * std::sin(theta))),
                         static_cast<int>(std::floor(kCentre - radius * std::cos(theta))));
  }
  // A vertical drag from the knob's centre, one pixel per event.
  void DragUp(float pixels, const IMouseMod& mod = Left()) {
    mTimeMs += 1000;
    mGraphics.DispatchMouseDown(kCentre, kCentre, mod, mTimeMs);
    for (int i = 1; i <= static_cast<int>(pixels); ++i) mGraphics.DispatchMouseMove(kCentre, kCentre - i, mod);
    mGraphics.DispatchMouseUp(kCentre, kCentre - pixels, mod);
  }
  float mLevel = 0.f;
};

TEST_F(RingKnob, TheWholeSweepIsARingBehindTheValueArc) {
  Add(kFeedback); // 30 of 0..95: the value arc runs from -135 to about -50 degrees
  mGraphics.TickFrame();
  const test::Pixel valueSide = At(-90, 22.5f), trackSide = At(90, 22.5f), below = At(180, 22.5f);
  EXPECT_EQ(valueSide.r, kAccent.R);
  EXPECT_EQ(valueSide.g, kAccent.G);
  EXPECT_EQ(trackSide.r, kTrack.R);
  EXPECT_GT(trackSide.a, 200);
  EXPECT_EQ(below.a, 0);         // the gap at the bottom of the sweep
  EXPECT_EQ(At(90, 20.4f).a, 0); // no activity arc without an activity function
}

TEST_F(RingKnob, TheActivityArcGrowsBackFromTheEndOfTheSweep) {
  RingKnobControl* knob = Add(kDuck, -135.f);
  knob->SetActivity([this] { return mLevel; }, kActivity);
  struct Case {
    float level;
    bool right, top, left; // arc present at 90, 0 and -90 degrees
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{0.5f, true, true, false}, Case{0.2f, true, false, false}, Case{1.5f, true, true, true},
                        Case{0.002f, false, false, false}, Case{-0.3f, false, false, false},
                        Case{0.9f, true, true, true}, Case{nan, false, false, false}}) {
    mLevel = c.level;
    mGraphics.TickFrame();
    EXPECT_EQ(At(90, 20.42f).a > 100, c.right) << c.level;
    EXPECT_EQ(At(0, 20.42f).a > 100, c.top) << c.level;
    EXPECT_EQ(At(-90, 20.42f).a > 100, c.left) << c.level;
  }
  mLevel = 1.f;
  mGraphics.TickFrame();
  EXPECT_NEAR(At(90, 20.42f).a, kActivity.A, 8);
  EXPECT_EQ(At(90, 20.42f).r, kActivity.R);
}

TEST_F(RingKnob, ActivityRedrawsOnlyForVisibleMovesOrAFallToZero) {
  RingKnobControl* knob = Add(kDuck);
  knob->SetActivity([this] { return mLevel; }, kActivity);
  auto poll = [&](float level) {
    mLevel = level;
    const bool dirty = knob->IsDirty();
    knob->ClearDirty();
    return dirty;
  };
  poll(0.f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Step {
    float level;
    bool redraw;
  };
  for (const Step& s : {Step{0.0005f, false}, Step{0.5f, true}, Step{0.5009f, false}, Step{0.502f, true},
                        Step{0.0008f, true}, Step{0.f, true}, Step{0.f, false}, Step{nan, false}, Step{0.3f, true},
                        Step{nan, true}, Step{-1.f, false}, Step{2.f, true}, Step{1.5f, false}})
    EXPECT_EQ(poll(s.level), s.redraw) << s.level;
}

TEST_F(RingKnob, DragsWheelsAndDoubleClicksReachTheHostInGestures) {
  Add(kFeedback);
  mPlug.TakeHostLog();
  // 95.68 px for the whole range at gearing 4; Shift is ten times finer.
  DragUp(47.84f);
  EXPECT_NEAR(mPlug.Value(kFeedback), 30 + 0.5 * 95, 1.0);
  Log log = mPlug.TakeHostLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "begin 7");
  EXPECT_EQ(log.back(), "end 7");
  DragUp(47.84f, [] {
    IMouseMod m;
    m.L = true;
    m.S = true;
    return m;
  }());
  EXPECT_NEAR(mPlug.Value(kFeedback), 30 + 0.55 * 95, 1.0);
  mPlug.TakeHostLog();

  mGraphics.DispatchMouseWheel(kCentre, kCentre, IMouseMod{}, -1);
  EXPECT_NEAR(mPlug.Value(kFeedback), 30 + 0.54 * 95, 1.0);
  log = mPlug.TakeHostLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "begin 7");
  EXPECT_EQ(log[2], "end 7");

  DoubleClick(kCentre, kCentre);
  EXPECT_DOUBLE_EQ(mPlug.Value(kFeedback), 30);
  log = mPlug.TakeHostLog();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(Log(log.begin() + 3, log.end()), (Log{"begin 7", "perform 7 30.00", "end 7"}));
}

TEST_F(RingKnob, TheWheelStepsOneRowOnAList) {
  Add(kNoteL);
  for (float notch : {1.f, 1.f, -1.f}) mGraphics.DispatchMouseWheel(kCentre, kCentre, IMouseMod{}, notch);
  EXPECT_DOUBLE_EQ(mPlug.Value(kNoteL), kDefaultNoteDivision + 1);
}

TEST_F(RingKnob, ARightClickChangesNothingAndOpensNothing) {
  Add(kFeedback);
  Click(kCentre, kCentre, Right());
  EXPECT_DOUBLE_EQ(mPlug.Value(kFeedback), 30);
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
}

} // namespace
} // namespace controls_test
