// The pill switch: lit look and label for plain and inverted pills, toggling by any button, a
// double-click to the default as one gesture, and a forced pill that is faded and ignores clicks.
#include "ControlsTestPlug.h"
#include "PillToggleControl.h"

#include <gtest/gtest.h>

namespace controls_test {
namespace {

using namespace iplug::igraphics;

const IText kLabel(11.5f, kWhite, "Roboto-Regular");
// Pill (100, 100, 200, 120): r = 10, dot (106, 107.5, 111, 112.5), label box (111, 100, 194, 120).
const IRECT kPill(100, 100, 200, 120);
const IRECT kLabelBox(111, 102, 194, 118);

class Pill : public ControlsTest {
protected:
  PillToggleControl* Add(int param, const char* off, const char* on, bool invert) {
    return Attach(new PillToggleControl(kPill, param, off, on, kLabel, 1.f,
                                        IColor(180, kAccent.R, kAccent.G, kAccent.B), invert));
  }
  // Where the drawn label's ink lies, against where the text itself would lie.
  void ExpectLabel(const char* text) {
    IRECT expected = IRECT(111, 100, 194, 120);
    mGraphics.MeasureText(kLabel, text, expected);
    const IRECT ink = BrightExtent(mGraphics, kLabelBox);
    EXPECT_NEAR(ink.L, expected.L, 1.5f) << text;
    EXPECT_NEAR(ink.R, expected.R, 1.5f) << text;
  }
  test::Pixel Dot() { return test::PixelAt(mGraphics, 108, 110); }
  test::Pixel TopEdge() { return test::PixelAt(mGraphics, 150, 99); }
};

TEST_F(Pill, TheBypassPillIsLitWhileActiveAndItsLabelFollowsTheValue) {
  Add(kBypass, "ACTIVE", "BYPASSED", true);
  mGraphics.TickFrame();
  const test::Pixel fill = test::PixelAt(mGraphics, 150, 103);
  EXPECT_EQ(fill.a, 255);
  EXPECT_EQ(fill.r, 20);
  // Lit: the dot in the accent at full alpha, the brighter outline.
  EXPECT_NEAR(Dot().r, kAccent.R, 2);
  EXPECT_NEAR(Dot().g, kAccent.G, 2);
  const test::Pixel litEdge = TopEdge();
  ExpectLabel("ACTIVE");

  mPlug.SetValue(kBypass, 1);
  mGraphics.TickFrame();
  // Unlit: a faint white dot over the dark fill, the fainter outline.
  EXPECT_NEAR(Dot().r, 20 + (250 - 20) * 56 / 255, 3);
  EXPECT_EQ(Dot().r, Dot().b);
  EXPECT_LT(TopEdge().a + 10, litEdge.a);
  ExpectLabel("BYPASSED");
}

TEST_F(Pill, APlainPillIsLitWhileOn) {
  Add(kPingPong, "PING PONG", "PING PONG", false);
  mGraphics.TickFrame();
  EXPECT_EQ(Dot().r, Dot().b);
  ExpectLabel("PING PONG");
  Click(150, 110);
  mGraphics.TickFrame();
  EXPECT_NEAR(Dot().r, kAccent.R, 2);
  ExpectLabel("PING PONG");
}

TEST_F(Pill, AnyButtonTogglesAsOneEditAndADoubleClickReturnsToTheDefault) {
  Add(kSync, "HOST SYNC", "HOST SYNC", false);
  mPlug.TakeHostLog();
  Click(150, 110);
  EXPECT_DOUBLE_EQ(mPlug.Value(kSync), 0);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 5", "perform 5 0.00", "end 5"}));
  Click(150, 110, Right());
  EXPECT_DOUBLE_EQ(mPlug.Value(kSync), 1);
  mPlug.TakeHostLog();

  // The first click toggles off, the second returns to the default (on) in its own gesture.
  DoubleClick(150, 110);
  EXPECT_DOUBLE_EQ(mPlug.Value(kSync), 1);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 5", "perform 5 0.00", "end 5", "begin 5", "perform 5 1.00", "end 5"}));
}

TEST_F(Pill, AForcedPillIsDrawnOnFadedAndIgnoresClicks) {
  PillToggleControl* pill = Add(kPingPong, "PING PONG", "PING PONG", false);
  pill->SetForcedOn([] { return true; });
  Click(150, 110);
  EXPECT_DOUBLE_EQ(mPlug.Value(kPingPong), 0);
  mGraphics.TickFrame();
  const test::Pixel fill = test::PixelAt(mGraphics, 150, 103);
  EXPECT_NEAR(fill.a, 255 * 0.55, 2);
  EXPECT_GT(Dot().r, Dot().b + 60); // lit in the accent, not the grey of an unlit dot
}

} // namespace
} // namespace controls_test
