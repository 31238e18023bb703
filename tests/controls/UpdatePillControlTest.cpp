// The update notice: the pill's geometry and pixels, clicks and hovering, and following the check.
#include "UpdatePillControl.h"

#include "AnnouncingUpdateCheck.h"
#include "FakeDelegate.h"
#include "PixelProbe.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pelloquine::controls {
namespace {

using namespace iplug::igraphics;
using iplug::igraphics::test::FakeDelegate;
using iplug::igraphics::test::PixelAt;
using iplug::igraphics::test::RecordingControl;

const IRECT kEditorBounds(696, 47, 856, 77);
const IColor kFill(255, 252, 120, 92);
const IColor kHoverFill(255, 253, 146, 124);
const IColor kTextColor(255, 10, 10, 10);
// Strong blue with no red keeps it apart from both fills, whose red is above 250, and from the
// label, since Ink accepts only blue below 60.
const IColor kBackground(255, 0, 0, 160);

IMouseMod Left() {
  IMouseMod m;
  m.L = true;
  return m;
}

// The label's strokes: dark ink, neither the box nor the background.
bool Ink(const iplug::igraphics::test::Pixel& p) { return p.r < 100 && p.b < 60; }

// Compares all four channels, alpha included, and leaves a small tolerance for rounding in the
// drawing.
bool Near(const iplug::igraphics::test::Pixel& p, const IColor& c, int tolerance = 2) {
  return std::abs(p.a - c.A) <= tolerance && std::abs(p.r - c.R) <= tolerance && std::abs(p.g - c.G) <= tolerance &&
         std::abs(p.b - c.B) <= tolerance;
}

// Wires a pill to a prepared update check and records its two outputs: rectangles reported to the
// callback go to mRects, launched addresses to mOpened. Both vectors keep their order, so tests
// can check how often something happened as well as what.
class UpdatePillTest : public testing::Test {
protected:
  // TEST_F default-constructs its fixture, so the version needs a default here, and a test that
  // wants another one uses a derived fixture such as NothingAnnounced.
  explicit UpdatePillTest(const std::string& version = "1.3.0") : mCheck(version) {
    EXPECT_TRUE(mGraphics.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
    mGraphics.AttachPanelBackground(kBackground); // never a mouse-over target, as in the editor
    // Stands in for the browser: it stores the address and reports success.
    mGraphics.SetUrlLauncher([this](const std::string& url) {
      mOpened.push_back(url);
      return true;
    });
  }

  // The pill is laid out while it is being attached, so with a version announced mRects already
  // has one entry when this returns. The graphics context owns the pill; the returned pointer is
  // only for inspection.
  UpdatePillControl* AttachPill(const IRECT& bounds = kEditorBounds) {
    const UpdatePillControl::Style style{kFill, kHoverFill, kTextColor, IText(14.f)};
    auto* pill = new UpdatePillControl(bounds, style, &mCheck.Check(), [this](const IRECT& r) { mRects.push_back(r); });
    mGraphics.AttachControl(pill);
    return pill;
  }
  // Measures with the test's own graphics context, so expected widths follow the loaded font
  // instead of fixed numbers. MeasureText writes to the rectangle it is given, hence the local
  // copy.
  float LabelWidth(const char* label, float size = 14.f) {
    IRECT r = kEditorBounds;
    return mGraphics.MeasureText(IText(size), label, r);
  }

  // Declared before mDelegate and so destroyed after it, because attached pills keep a pointer to
  // this check.
  test::AnnouncingUpdateCheck mCheck;
  FakeDelegate mDelegate;
  // Initialised from mDelegate, which must therefore stay declared above it.
  IGraphicsHeadless& mGraphics = mDelegate.OpenHeadless();
  std::vector<IRECT> mRects;
  std::vector<std::string> mOpened;
};

class NothingAnnounced : public UpdatePillTest {
protected:
  NothingAnnounced() : UpdatePillTest("1.2.1") {}
};

TEST_F(UpdatePillTest, AnAnnouncedVersionShowsARightAlignedPill) {
  const UpdatePillControl* pill = AttachPill();
  EXPECT_EQ(pill->GetLabel(), "1.3.0 AVAILABLE");
  // The 20 is the padding, 10 on each side of the label. The assertion below makes sure the sum
  // fits the 160 px bounds; otherwise the pill would be cut to them and the expected left edge
  // would be wrong.
  const float width = 20.f + LabelWidth("1.3.0 AVAILABLE");
  ASSERT_LT(width, 160.f);
  const IRECT expected(856.f - width, 47, 856, 77);
  EXPECT_EQ(pill->GetPillRect(), expected);
  EXPECT_EQ(mRects, std::vector<IRECT>{expected}); // laid out once, while attaching

  mGraphics.TickFrame();
  EXPECT_EQ(mRects.size(), 1u); // the first poll finds the same rectangle
  // Rounded up to the first column lying wholly inside the pill, as a partly covered one would
  // blend with the background.
  const int left = static_cast<int>(std::ceil(expected.L));
  // The box runs from y 50 to 74 with corners of radius 4; the label sits in its middle.
  EXPECT_TRUE(Near(PixelAt(mGraphics, left + 2, 62), kFill));
  EXPECT_TRUE(Near(PixelAt(mGraphics, 853, 51), kFill));
  EXPECT_TRUE(Near(PixelAt(mGraphics, left + 4, 50), kFill));
  EXPECT_LT(PixelAt(mGraphics, left, 50).r, 100);                   // cut by the corner
  EXPECT_TRUE(Near(PixelAt(mGraphics, left + 8, 48), kBackground)); // above the box, inside the bounds
  EXPECT_TRUE(Near(PixelAt(mGraphics, left + 8, 75), kBackground));
  EXPECT_TRUE(Near(PixelAt(mGraphics, left - 2, 62), kBackground)); // left of the pill
  int dark = 0;
  for (int x = left; x < 856; ++x) dark += Ink(PixelAt(mGraphics, x, 62));
  EXPECT_GT(dark, 5); // the label's strokes
}

TEST_F(NothingAnnounced, DrawsNothingAndLetsEveryClickThrough) {
  // Attached before the pill and so beneath it, with the same bounds: whatever the pill does not
  // take arrives here.
  auto* beneath = static_cast<RecordingControl*>(mGraphics.AttachControl(new RecordingControl(kEditorBounds)));
  const UpdatePillControl* pill = AttachPill();
  mGraphics.EnableMouseOver(true);
  mGraphics.TickFrame();
  EXPECT_TRUE(pill->GetPillRect().Empty());
  EXPECT_TRUE(mRects.empty());
  for (int x = 696; x < 856; x += 4)
    for (int y = 47; y < 77; y += 4) ASSERT_TRUE(Near(PixelAt(mGraphics, x, y), kBackground)) << x << "," << y;

  mGraphics.DispatchMouseMove(840, 60, IMouseMod{});
  mGraphics.DispatchMouseDown(840, 60, Left(), 0);
  mGraphics.DispatchMouseUp(840, 60, Left());
  EXPECT_EQ(beneath->mEvents, (std::vector<std::string>{"over", "down", "up", "over"}));
  EXPECT_EQ(mGraphics.PlatformCursor(), ECursor::ARROW);
  EXPECT_TRUE(mOpened.empty());
}

TEST_F(UpdatePillTest, TheRightAndBottomEdgesAreOutsideThePill) {
  const UpdatePillControl* pill = AttachPill();
  const IRECT r = pill->GetPillRect();
  // The rectangle is half-open: its left and top edges hit, its right and bottom edges do not.
  // With r.R at 856, x 855.9 is inside and 856 is outside.
  const struct {
    float x, y;
    bool hit;
  } cases[] = {{r.L, r.T, true}, {855.9f, 76.9f, true},   {856, 60, false},
               {800, 77, false}, {r.L - 0.1f, 60, false}, {800, 46.9f, false}};
  for (const auto& c : cases) EXPECT_EQ(pill->IsHit(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(UpdatePillTest, AClickOpensTheAnnouncedPageThroughTheFramework) {
  AttachPill();
  // The release is sent too, so the single expected entry shows that a whole click launches the
  // page once.
  mGraphics.DispatchMouseDown(850, 60, Left(), 0);
  mGraphics.DispatchMouseUp(850, 60, Left());
  EXPECT_EQ(mOpened, std::vector<std::string>{"https://pelloquine.audio/quellmoor-delay"});
}

TEST_F(UpdatePillTest, HoveringShowsTheHandAndTheHoverColour) {
  AttachPill();
  mGraphics.EnableMouseOver(true);
  mGraphics.TickFrame();
  // The point lies in the right-hand padding, clear of the label's ink, so its colour is the plain
  // fill. The cursor changes with the move itself, while the colour is read after the next frame
  // has drawn it.
  mGraphics.DispatchMouseMove(853, 52, IMouseMod{});
  EXPECT_EQ(mGraphics.PlatformCursor(), ECursor::HAND);
  mGraphics.TickFrame();
  EXPECT_TRUE(Near(PixelAt(mGraphics, 853, 52), kHoverFill));

  mGraphics.DispatchMouseMove(600, 200, IMouseMod{}); // off the pill, still in the editor
  EXPECT_EQ(mGraphics.PlatformCursor(), ECursor::ARROW);
  mGraphics.TickFrame();
  EXPECT_TRUE(Near(PixelAt(mGraphics, 853, 52), kFill));
}

TEST_F(UpdatePillTest, FollowsTheCheckBeingSwitchedOffAndOnWithinAFrame) {
  const UpdatePillControl* pill = AttachPill();
  mGraphics.TickFrame();
  const IRECT shown = pill->GetPillRect();

  mCheck.Check().SetEnabled(false);
  mGraphics.TickFrame();
  EXPECT_TRUE(pill->GetPillRect().Empty());
  // Hiding is reported as an empty rectangle, whereas a pill that never showed reports nothing, as
  // NothingAnnounced checks.
  EXPECT_EQ(mRects.back(), IRECT());
  EXPECT_TRUE(Near(PixelAt(mGraphics, 853, 62), kBackground));
  mGraphics.DispatchMouseDown(850, 60, Left(), 0);
  EXPECT_TRUE(mOpened.empty());
  mGraphics.DispatchMouseUp(850, 60, Left());

  mCheck.Check().SetEnabled(true); // back from the cached feed
  mGraphics.TickFrame();
  EXPECT_EQ(pill->GetPillRect(), shown);
  EXPECT_EQ(mRects, (std::vector<IRECT>{shown, IRECT(), shown}));
  EXPECT_TRUE(Near(PixelAt(mGraphics, 853, 62), kFill));
}

TEST_F(UpdatePillTest, ALabelWiderThanTheBoundsTakesTheirWholeWidthAndStaysCentred) {
  // Wider than the label, narrower than the label and its padding.
  const float labelWidth = LabelWidth("1.3.0 AVAILABLE");
  // A label of 120 px would need 140 with its padding but gets bounds of 130. Rounding keeps both
  // edges on whole pixels for the scan below.
  const IRECT bounds(100, 200, 100 + std::round(labelWidth) + 10, 230);
  const UpdatePillControl* pill = AttachPill(bounds);
  EXPECT_EQ(pill->GetPillRect(), bounds);
  mGraphics.TickFrame();
  int first = -1, last = -1;
  for (int x = static_cast<int>(bounds.L); x < static_cast<int>(bounds.R); ++x)
    for (int y = 208; y < 222; ++y)
      if (Ink(PixelAt(mGraphics, x, y))) {
        // Columns are visited from left to right, so the first hit is the leftmost ink and the
        // latest hit the rightmost.
        first = first < 0 ? x : first;
        last = x;
      }
  ASSERT_GE(first, 0);
  // `last` is a pixel index, so the right margin is counted from R - 1: with bounds 100 to 230 and
  // ink from 105 to 224, both margins are 5.
  EXPECT_NEAR(first - bounds.L, bounds.R - 1 - last, 2.0);
}

TEST_F(UpdatePillTest, ANewFontOrNewBoundsLayThePillOutAgain) {
  UpdatePillControl* pill = AttachPill();
  // No frame runs in this test, so each setter must lay the pill out and report the rectangle
  // itself. The right edge stays on the bounds' right edge and the left edge moves with the width.
  pill->SetText(IText(20.f));
  const float wider = 20.f + LabelWidth("1.3.0 AVAILABLE", 20.f);
  EXPECT_EQ(pill->GetPillRect(), IRECT(856.f - wider, 47, 856, 77));
  EXPECT_EQ(mRects.size(), 2u);

  pill->SetTargetAndDrawRECTs(IRECT(600, 47, 800, 77));
  EXPECT_EQ(pill->GetPillRect(), IRECT(800.f - wider, 47, 800, 77));
  EXPECT_EQ(mRects.size(), 3u);
}

} // namespace
} // namespace pelloquine::controls
