// The corner grip: a drag scales the editor through the window's resize road with the corner kept
// under the pointer, within 0.75 to 2; a double-click returns to 1; the resize cursor while over it.
#include "CornerScaleControl.h"
#include "EditorWindow.h"
#include "FakeDelegate.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace iplug::igraphics;
using iplug::igraphics::test::FakeDelegate;
using Sizes = std::vector<std::pair<int, int>>;

IGraphics* MakeHeadless(IGEditorDelegate& delegate, int width, int height, int fps, float scale) {
  return new IGraphicsHeadless(delegate, width, height, fps, scale);
}

IMouseMod Left() {
  IMouseMod m;
  m.L = true;
  return m;
}

// The grip fills (980, 436, 1000, 456) in the 1000 x 456 editor.
class Grip : public testing::Test {
protected:
  Grip() {
    mDelegate.mMakeGraphicsFunc = [this] { return mWindow.MakeGraphics(); };
    mDelegate.mConstrain = [this](int& w, int& h) { return mWindow.ConstrainEditorResize(w, h); };
    mDelegate.mLayoutFunc = [this](IGraphics* ui) {
      ui->AttachPanelBackground(COLOR_TRANSPARENT);
      mGrip = static_cast<CornerScaleControl*>(ui->AttachControl(new CornerScaleControl(IRECT(980, 436, 1000, 456))));
    };
  }
  IGraphicsHeadless& Open(float platformScale = 1.f) {
    mDelegate.SetPlatformScaleFromHost(platformScale);
    mDelegate.OpenWindow(nullptr);
    mWindow.OnUIOpen();
    mDelegate.mHostResizeRequests.clear();
    return static_cast<IGraphicsHeadless&>(*mDelegate.GetUI());
  }
  // Presses at a physical point and moves the pointer by (dx, dy) physical pixels per step.
  void Press(IGraphicsHeadless& ui, float x, float y) {
    mTimeMs += 1000;
    ui.DispatchMouseDown(x, y, Left(), mTimeMs);
    mX = x;
    mY = y;
  }
  void Move(IGraphicsHeadless& ui, float dx, float dy) {
    mX += dx;
    mY += dy;
    ui.DispatchMouseMove(mX, mY, Left());
  }

  FakeDelegate mDelegate;
  EditorWindow mWindow{mDelegate, MakeHeadless};
  CornerScaleControl* mGrip = nullptr;
  uint32_t mTimeMs = 0;
  float mX = 0.f, mY = 0.f;
};

TEST_F(Grip, EachFortyPixelsOfDragAddFourHundredthsAndTheGripKeepsThePointer) {
  IGraphicsHeadless& ui = Open();
  Press(ui, 990, 446);
  Move(ui, 40, 0);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.04f);
  EXPECT_EQ(mDelegate.mHostResizeRequests, (Sizes{{1040, 474}}));
  ASSERT_TRUE(ui.ControlIsCaptured(mGrip));
  Move(ui, 0, 40); // downwards counts the same
  EXPECT_NEAR(ui.GetDrawScale(), 1.08f, 1e-5f);
  Move(ui, 40, 40); // a diagonal step counts once
  EXPECT_NEAR(ui.GetDrawScale(), 1.12f, 1e-5f);
  Move(ui, 0, -40); // only upwards: the larger delta is 0, nothing changes
  EXPECT_NEAR(ui.GetDrawScale(), 1.12f, 1e-5f);
  EXPECT_EQ(mDelegate.mHostResizeRequests, (Sizes{{1040, 474}, {1080, 492}, {1120, 510}}));
  EXPECT_NEAR(mWindow.GetUIScale(), 1.12f, 1e-5f);
  ui.DispatchMouseUp(mX, mY, Left());
}

TEST_F(Grip, TheCornerFollowsThePointerAtAnyPlatformScale) {
  IGraphicsHeadless& ui = Open(2.f);
  Press(ui, 1980, 892);
  for (int step = 0; step < 10; ++step) Move(ui, 8, 0); // 80 physical pixels: 40 window pixels
  EXPECT_NEAR(ui.GetDrawScale(), 1.04f, 1e-5f);
  EXPECT_EQ(ui.PhysicalWidth(), 2080);
}

TEST_F(Grip, TheScaleStopsAtItsLimitsAndADoubleClickReturnsToOne) {
  IGraphicsHeadless& ui = Open();
  Press(ui, 990, 446);
  Move(ui, -2000, -2000); // both ways smaller: the larger delta is still negative
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 0.75f);
  Move(ui, 5000, 0);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 2.f);
  ui.DispatchMouseUp(mX, mY, Left());
  EXPECT_EQ(mDelegate.mHostResizeRequests.back(), (std::pair<int, int>{2000, 912}));

  // At scale 2 the grip lies at (1960..2000, 872..912) physical.
  mTimeMs += 1000;
  ui.DispatchMouseDown(1990, 900, Left(), mTimeMs);
  ui.DispatchMouseUp(1990, 900, Left());
  ui.DispatchMouseDown(1990, 900, Left(), mTimeMs + 100);
  ui.DispatchMouseUp(1990, 900, Left());
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.f);
  EXPECT_EQ(mDelegate.mHostResizeRequests.back(), (std::pair<int, int>{1000, 456}));
  // The drag's start follows the double-click: a motion after it grows from 1, not from 2.
  mGrip->OnMouseDrag(990, 446, 10, 0, Left());
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.01f);
}

TEST_F(Grip, TheResizeCursorShowsWhileTheMouseIsOverTheGrip) {
  IGraphicsHeadless& ui = Open();
  ui.EnableMouseOver(true);
  ui.TickFrame();
  const int idleAlpha = iplug::igraphics::test::PixelAt(ui, 997, 453).a;
  EXPECT_NEAR(idleAlpha, 36, 2);
  ui.DispatchMouseMove(995, 450, IMouseMod{});
  ui.DispatchMouseMove(996, 451, IMouseMod{});
  EXPECT_EQ(ui.PlatformCursor(), ECursor::SIZENWSE);
  ui.TickFrame();
  EXPECT_NEAR(iplug::igraphics::test::PixelAt(ui, 997, 453).a, 90, 2);
  EXPECT_EQ(iplug::igraphics::test::PixelAt(ui, 982, 438).a, 0); // above the diagonal
  ui.DispatchMouseMove(500, 200, IMouseMod{});
  EXPECT_EQ(ui.PlatformCursor(), ECursor::ARROW);

  ui.DispatchMouseMove(995, 450, IMouseMod{});
  ui.RemoveAllControls();
  EXPECT_EQ(ui.PlatformCursor(), ECursor::ARROW);
}

} // namespace
