// The TAP button: one rising edge per click as one host gesture, the 90 ms flash (restarted by a
// new tap, followed by one redraw), host taps flashing it too, and the dimmed, deaf look under Sync.
#include "ControlsTestPlug.h"
#include "TapButtonControl.h"

#include <gtest/gtest.h>

#include <chrono>

namespace controls_test {
namespace {

using namespace iplug::igraphics;
using namespace std::chrono_literals;

// Button (600, 100, 660, 120).
const IText kLabel(11.f, kWhite, "Roboto-Regular");

class TapButton : public ControlsTest {
protected:
  TapButton() {
    mButton = Attach(new TapButtonControl(IRECT(600, 100, 660, 120), kTap, kLabel, kAccent, [this] { return mNow; }));
    mButton->SetIsDisabled([this] { return mPlug.Value(kSync) >= 0.5; });
    mPlug.SetValue(kSync, 0);
    mGraphics.TickFrame();
    mPlug.TakeHostLog();
  }
  // The fill at the button's left inner part, away from label and outline.
  test::Pixel Fill() { return test::PixelAt(mGraphics, 612, 110); }
  bool Flashing() {
    const test::Pixel p = Fill();
    return std::abs(p.r - kAccent.R) <= 3 && std::abs(p.g - kAccent.G) <= 3 && std::abs(p.a - 77) <= 2;
  }
  // Polls the button as a frame would and says whether it asked to be drawn.
  bool Polled() {
    const bool dirty = mButton->IsDirty();
    mButton->ClearDirty();
    return dirty;
  }

  iplug::igraphics::SteadyTimePoint mNow{1000s};
  TapButtonControl* mButton = nullptr;
};

TEST_F(TapButton, AClickIsOneRisingEdgeInOneGestureAndFlashesFor90Ms) {
  Click(630, 110);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 14", "perform 14 1.00", "end 14"}));
  mGraphics.TickFrame();
  EXPECT_TRUE(Flashing());
  EXPECT_NEAR(test::PixelAt(mGraphics, 630, 100).r, kAccent.R, 3); // the outline in the accent

  mNow += 89ms;
  mGraphics.TickFrame();
  EXPECT_TRUE(Flashing());
  mNow += 1ms;
  mGraphics.TickFrame();
  EXPECT_FALSE(Flashing());
  EXPECT_EQ(Fill().a, 255);
  EXPECT_EQ(Fill().r, 20);
}

TEST_F(TapButton, ASecondTapRestartsTheFlashAndOneRedrawFollowsIt) {
  const iplug::igraphics::SteadyTimePoint start = mNow;
  Click(630, 110);
  mNow = start + 50ms;
  Click(630, 110);
  for (auto t : {80ms, 110ms, 139ms}) {
    mNow = start + t;
    EXPECT_TRUE(Polled()) << t.count(); // every frame of one continuous flash
  }
  mNow = start + 140ms;  // 90 ms after the second tap
  EXPECT_TRUE(Polled()); // once more, to draw it unlit
  EXPECT_FALSE(Polled());
  mGraphics.SetAllControlsDirty();
  mGraphics.TickFrame();
  EXPECT_FALSE(Flashing());
}

TEST_F(TapButton, WhileSyncIsOnItIsDimmedAndSendsNoTapButAHostTapFlashesIt) {
  mPlug.SetValue(kSync, 1);
  mGraphics.SetAllControlsDirty();
  mGraphics.TickFrame();
  EXPECT_NEAR(Fill().a, 255 * 0.4, 2);
  Click(630, 110);
  DoubleClick(630, 110);
  for (const std::string& line : mPlug.TakeHostLog())
    EXPECT_EQ(line.rfind("perform", 0), std::string::npos) << line; // touches without a value at most
  EXPECT_DOUBLE_EQ(mPlug.Value(kTap), 0);

  mPlug.SetValue(kTap, 1); // a tap arriving from the host
  mGraphics.TickFrame();
  const test::Pixel flash = Fill();
  EXPECT_NEAR(flash.r, kAccent.R, 3);
  EXPECT_NEAR(flash.a, 77 * 0.4, 2);
  // Held at 1, the value is no new edge; back at 0 and up again it is.
  mNow += 100ms;
  mPlug.SetValue(kTap, 1);
  EXPECT_TRUE(Polled());
  EXPECT_FALSE(Polled());
  mPlug.SetValue(kTap, 0);
  mPlug.SetValue(kTap, 1);
  mGraphics.TickFrame();
  EXPECT_NEAR(Fill().r, kAccent.R, 3);
}

TEST_F(TapButton, ARightClickOrNoDisabledRuleLeavesItWorking) {
  Click(630, 110, Right());
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 14", "end 14"}));
  mButton->SetIsDisabled(nullptr);
  mPlug.SetValue(kSync, 1);
  Click(630, 110);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 14", "perform 14 1.00", "end 14"}));
}

} // namespace
} // namespace controls_test
