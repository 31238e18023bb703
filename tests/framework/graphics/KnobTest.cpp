// The vector knob: geometry, drag between its own press and release, gearing, wheel, default.
#include "FakeDelegate.h"
#include "IControls.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

namespace iplug::igraphics::test {
namespace {

// A left press, also passed with the moves and the release of a drag so that the button reads as
// held throughout.
IMouseMod Left() {
  IMouseMod m;
  m.L = true;
  return m;
}

// The knob fills 10 to 62 in both directions, so (36, 36) is its centre, and the tests press and
// turn the wheel there. Everything goes through the dispatcher, except where a test calls the knob
// directly to leave out the press.
class Knob : public testing::Test {
protected:
  FakeDelegate mDelegate{{Continuous("Mix", 0, 100, 50), Stepped("Mode", 0, 4, 0)}};
  IGraphicsHeadless& mGraphics = mDelegate.OpenHeadless(200, 100);

  IVKnobControl* Attach(int param, const IVStyle& style = DEFAULT_STYLE.WithWidgetFrac(0.92f)) {
    auto* knob = new IVKnobControl(IRECT(10, 10, 62, 62), param, "", style);
    mGraphics.AttachControl(knob);
    // The knob is attached after the editor has opened, so the current values are sent again; Mix
    // then starts at 0.5.
    mDelegate.SendCurrentParamValuesFromDelegate();
    return knob;
  }
  // A vertical drag of `pixels` upwards in one-pixel steps, between a press and a release.
  void DragUp(float pixels, const IMouseMod& mod = Left()) {
    mGraphics.DispatchMouseDown(36, 36, mod, 0);
    // The cast drops the fraction: 47.84 pixels become 47 moves, and the remainder is found only
    // in the release position.
    for (int i = 1; i <= static_cast<int>(pixels); ++i) mGraphics.DispatchMouseMove(36, 36.f - i, mod);
    mGraphics.DispatchMouseUp(36, 36.f - pixels, mod);
  }
};

TEST_F(Knob, TheFullRangeTakesTheDragLengthOfItsWidget) {
  IVKnobControl* knob = Attach(0);
  // 52 px knob: widget 47.84, drag bounds 23.92 high, times gearing 4: 95.68 px for the range.
  EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);
  // The expression gives 47.84 pixels, half of the full 95.68. The 47 whole moves add 47 / 95.68 =
  // 0.491, so the knob ends near 0.991, within the tolerance of 0.01.
  DragUp(47.84f / 2 * 4 / 2);
  EXPECT_NEAR(knob->GetValue(), 1.0, 0.01);
  EXPECT_NEAR(mDelegate.Param(0).value, 100.0, 1.0);
  const auto log = mDelegate.TakeHostLog();
  EXPECT_EQ(log.front(), "begin 0");
  EXPECT_EQ(log.back(), "end 0");
}

TEST_F(Knob, ShiftOrControlDragsTenTimesFiner) {
  IVKnobControl* knob = Attach(0);
  IMouseMod fine = Left();
  fine.S = true;
  // Nine whole moves are made. The full range takes 956.8 pixels in fine mode, so the value rises
  // by about 0.0094.
  DragUp(9.568f, fine);
  EXPECT_NEAR(knob->GetValue(), 0.5 + 9.0 / 956.8, 1e-3);
}

TEST_F(Knob, ADragWithoutItsOwnPressChangesNothing) {
  IVKnobControl* knob = Attach(0);
  // Calls the handler directly, as if the press had gone to something else. The knob must ignore
  // the drag and send nothing.
  knob->OnMouseDrag(36, 20, 0, -50, Left());
  EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);
  EXPECT_TRUE(mDelegate.TakeHostLog().empty());
}

TEST_F(Knob, SteppedParametersSnapWhileDragging) {
  IVKnobControl* knob = Attach(1);
  DragUp(30);
  // Mode has four steps between 0 and 4, so a snapped normalized value times 4 is a whole number.
  // Thirty pixels alone would give about 0.31, or 1.25 steps.
  const double v = knob->GetValue() * 4;
  EXPECT_NEAR(v, std::round(v), 1e-9);
}

TEST_F(Knob, TheWheelStepsOnePercentOrOneStep) {
  IVKnobControl* mix = Attach(0);
  mGraphics.DispatchMouseWheel(36, 36, IMouseMod{}, 1);
  EXPECT_NEAR(mix->GetValue(), 0.51, 1e-9);
  // The second knob takes the same rectangle, so the first must go before the wheel is turned
  // again at that point.
  mGraphics.RemoveAllControls();
  IVKnobControl* mode = Attach(1);
  mGraphics.DispatchMouseWheel(36, 36, IMouseMod{}, 1);
  EXPECT_NEAR(mode->GetValue(), 0.25, 1e-9);
  EXPECT_EQ(mDelegate.Param(1).value, 1.0);
}

TEST_F(Knob, DoubleClickReturnsToTheDefault) {
  IVKnobControl* knob = Attach(0);
  DragUp(20);
  mDelegate.TakeHostLog();
  // The drag pressed at time 0, so a press at 5000 counts as a new first click. The one at 5100
  // follows closely enough to make the double-click.
  mGraphics.DispatchMouseDown(36, 36, Left(), 5000);
  mGraphics.DispatchMouseUp(36, 36, Left());
  mGraphics.DispatchMouseDown(36, 36, Left(), 5100);
  mGraphics.DispatchMouseUp(36, 36, Left());
  EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);
  EXPECT_EQ(mDelegate.Param(0).value, 50.0);
}

TEST_F(Knob, TheHandleIsDrawnWithTheControlsBlend) {
  IVKnobControl* knob =
      Attach(0, DEFAULT_STYLE.WithWidgetFrac(0.92f).WithDrawShadows(false).WithDrawFrame(false).WithColor(
                    kFG, IColor(255, 0, 0, 200)));
  knob->SetBlend(IBlend(EBlend::Default, 0.5f));
  mGraphics.TickFrame();
  // The handle's centre area, away from the pointer that points up at 0.5.
  EXPECT_NEAR(PixelAt(mGraphics, 36, 46).a, 128, 2);
  EXPECT_NEAR(PixelAt(mGraphics, 36, 46).b, 200, 2);
}

} // namespace
} // namespace iplug::igraphics::test
