// The link padlock: closed in the accent with its connectors while linked, open and grey while not;
// the layout's callback runs before every toggle; a double-click toggles twice in balanced gestures.
#include "ControlsTestPlug.h"
#include "LinkLockControl.h"

#include <gtest/gtest.h>

namespace controls_test {
namespace {

using namespace iplug::igraphics;

// Lock (480, 100, 520, 130): centre (500, 115), body (494, 114, 506, 123).
const IRECT kLock(480, 100, 520, 130);

class LinkLock : public ControlsTest {
protected:
  LinkLockControl* Add() {
    return Attach(new LinkLockControl(kLock, kLink, IColor(128, kAccent.R, kAccent.G, kAccent.B), [this] {
      mSeenAtClick.push_back(mPlug.Value(kLink));
      // The layout's copy of TIME L to TIME R, as the plug-in does it.
      mPlug.BeginInformHostOfParamChange(kTimeR);
      mPlug.SendParameterValueFromUI(kTimeR, mPlug.GetParam(kTimeL)->GetNormalized());
      mPlug.EndInformHostOfParamChange(kTimeR);
    }));
  }
  bool Inked(float x, float y) { return test::PixelAt(mGraphics, static_cast<int>(x), static_cast<int>(y)).a > 40; }
  std::vector<double> mSeenAtClick;
};

TEST_F(LinkLock, IsClosedInTheAccentWhileLinkedAndOpenWhileNot) {
  LinkLockControl* lock = Add();
  EXPECT_STREQ(lock->GetTooltip(), "Link TIME R to TIME L");
  mGraphics.TickFrame(); // Link starts on
  const test::Pixel body = test::PixelAt(mGraphics, 500, 118);
  EXPECT_EQ(body.a, 255);
  EXPECT_EQ(body.r, kAccent.R);
  EXPECT_TRUE(Inked(481, 118)); // connector to the left knob
  EXPECT_TRUE(Inked(496, 112)); // the shackle's left leg
  EXPECT_TRUE(Inked(500, 107)); // the top of the shackle, 4 above its centre at y 111
  EXPECT_FALSE(Inked(508, 111));

  mPlug.SetValue(kLink, 0);
  mGraphics.TickFrame();
  EXPECT_EQ(test::PixelAt(mGraphics, 500, 118).a, 0); // a hollow body
  EXPECT_TRUE(Inked(494, 118));                       // its outline, in the grey
  EXPECT_NEAR(test::PixelAt(mGraphics, 494, 118).r, 250, 3);
  EXPECT_FALSE(Inked(481, 118));
  EXPECT_FALSE(Inked(496, 112));
  EXPECT_TRUE(Inked(508, 111)); // the open shackle's right leg
  EXPECT_TRUE(Inked(504, 104)); // its top, 4 above its centre at y 108
}

TEST_F(LinkLock, TheCallbackRunsBeforeTheToggleWhenLinkingAndUnlinking) {
  Add();
  mPlug.TakeHostLog();
  Click(500, 115);
  EXPECT_DOUBLE_EQ(mPlug.Value(kLink), 0);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 6", "begin 2", "perform 2 500.00", "end 2", "perform 6 0.00", "end 6"}));
  Click(500, 115);
  EXPECT_DOUBLE_EQ(mPlug.Value(kLink), 1);
  EXPECT_EQ(mSeenAtClick, (std::vector<double>{1, 0}));
  mPlug.TakeHostLog();

  Click(500, 115, Right());
  EXPECT_DOUBLE_EQ(mPlug.Value(kLink), 1);
  EXPECT_EQ(mSeenAtClick.size(), 2u);
}

TEST_F(LinkLock, TheSecondClickOfADoubleClickTogglesAgainInItsOwnGesture) {
  Add();
  mPlug.TakeHostLog();
  DoubleClick(500, 115);
  EXPECT_DOUBLE_EQ(mPlug.Value(kLink), 1);
  EXPECT_EQ(mSeenAtClick, (std::vector<double>{1, 0}));
  const Log link = [&] {
    Log only;
    for (const std::string& line : mPlug.TakeHostLog())
      if (line.find(" 6") != std::string::npos) only.push_back(line);
    return only;
  }();
  EXPECT_EQ(link, (Log{"begin 6", "perform 6 0.00", "end 6", "begin 6", "perform 6 1.00", "end 6"}));

  // A right double-click toggles nothing but still opens and closes its gesture.
  DoubleClick(500, 115, Right());
  EXPECT_DOUBLE_EQ(mPlug.Value(kLink), 1);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 6", "end 6", "begin 6", "end 6"}));
}

} // namespace
} // namespace controls_test
