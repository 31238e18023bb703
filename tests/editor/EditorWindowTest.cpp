// The editor's frame: the size constraint, scales from the settings menu, the host and the stored
// size, and a reopen.
#include "EditorWindow.h"
#include "FakeDelegate.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using iplug::igraphics::IGEditorDelegate;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IGraphicsHeadless;
using iplug::igraphics::test::FakeDelegate;

// Runs an EditorWindow against a fake delegate, with headless graphics from the factory here, so
// no real window or host takes part. The delegate calls back into the window for its graphics and
// its size limits; the tests then read the draw scale from the graphics and the stored size from
// the delegate. Expected sizes follow one relation: 1000 x 456 times the draw scale times the
// platform scale. Tests of an open editor call Open() first, and others leave it out to check the
// closed state.
IGraphics* MakeHeadless(IGEditorDelegate& delegate, int width, int height, int fps, float scale) {
  return new IGraphicsHeadless(delegate, width, height, fps, scale);
}

class Frame : public testing::Test {
protected:
  void SetUp() override {
    // Both hooks must be in place before OpenWindow, because the delegate gets its graphics
    // through the first one.
    mDelegate.mMakeGraphicsFunc = [this] { return mWindow.MakeGraphics(); };
    mDelegate.mConstrain = [this](int& w, int& h) { return mWindow.ConstrainEditorResize(w, h); };
  }
  IGraphics& Open() {
    mDelegate.OpenWindow(nullptr);
    // OnUIOpen follows OpenWindow, when the graphics exist. The returned reference is for use
    // until CloseWindow.
    mWindow.OnUIOpen();
    return *mDelegate.GetUI();
  }
  FakeDelegate mDelegate;
  // Declared after mDelegate because it is constructed with a reference to it.
  EditorWindow mWindow{mDelegate, MakeHeadless};
};

struct SizeCase {
  float platformScale;
  int width, height;
  int expectedWidth, expectedHeight;
  bool accepted;
};

// The smaller of width / 1000 and height / 456 decides, held to 0.75 to 2 times the platform
// scale. 2000 x 456 gives 2 and 1, so 1000 x 456 results; 700 x 300 gives 0.7 and 0.66, which the
// minimum lifts to 750 x 342. A platform scale of 0 or NaN counts as 1. The result is true only
// for a request that needed no change.
TEST(ConstrainEditorSize, GivesTheEditorsAspectWithinTheLimits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const SizeCase& c :
       {SizeCase{1, 1000, 456, 1000, 456, true}, SizeCase{1, 700, 300, 750, 342, false},
        SizeCase{1, 3000, 912, 2000, 912, false}, SizeCase{1, 2000, 456, 1000, 456, false},
        SizeCase{1, 1000, 912, 1000, 456, false}, SizeCase{1, 1250, 570, 1250, 570, true},
        SizeCase{2, 9000, 9000, 4000, 1824, false}, SizeCase{1.5f, 9000, 9000, 3000, 1368, false},
        // the minimum follows the platform scale too: never below 0.75 logical
        SizeCase{2, 750, 342, 1500, 684, false}, SizeCase{0, 700, 300, 750, 342, false},
        SizeCase{nan, 3000, 912, 2000, 912, false},
        SizeCase{1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 750, 342, false}}) {
    int w = c.width, h = c.height;
    EXPECT_EQ(ConstrainEditorSize(w, h, c.platformScale), c.accepted)
        << c.width << "x" << c.height << " @" << c.platformScale;
    EXPECT_EQ(w, c.expectedWidth) << c.width << "x" << c.height << " @" << c.platformScale;
    EXPECT_EQ(h, c.expectedHeight) << c.width << "x" << c.height << " @" << c.platformScale;
  }
}

// A constrained size must pass a second time unchanged, or a host that keeps asking would never
// settle. Rounding is the risk: at platform scale 1.25 the minimum is 937.5 x 427.5, which no
// whole pixel size meets exactly.
TEST(ConstrainEditorSize, SettlesOnItsOwnResult) {
  for (float p : {1.f, 1.25f, 1.5f, 2.f})
    for (int w = 600; w <= 4200; w += 7)
      for (int h : {300, 455, 456, 457, 700, 1000, 2000}) {
        int width = w, height = h;
        ConstrainEditorSize(width, height, p);
        const int firstWidth = width, firstHeight = height;
        EXPECT_TRUE(ConstrainEditorSize(width, height, p)) << w << "x" << h << " @" << p;
        EXPECT_EQ(width, firstWidth);
        EXPECT_EQ(height, firstHeight);
      }
}

TEST_F(Frame, TheSettingsMenuScaleIsKeptToTheRange) {
  IGraphics& ui = Open();
  struct Case {
    float requested, drawScale;
    int width, height;
  };
  // NaN comes after 1.25 on purpose: the expected 1 then has to be set by the call and can't be a
  // leftover.
  for (const Case& c : {Case{0.5f, 0.75f, 750, 342}, Case{3.f, 2.f, 2000, 912}, Case{1.25f, 1.25f, 1250, 570},
                        Case{std::numeric_limits<float>::quiet_NaN(), 1.f, 1000, 456}}) {
    mWindow.SetUIScale(c.requested);
    EXPECT_FLOAT_EQ(ui.GetDrawScale(), c.drawScale) << c.requested;
    EXPECT_EQ(mDelegate.GetEditorWidth(), c.width) << c.requested;
    EXPECT_EQ(mDelegate.GetEditorHeight(), c.height) << c.requested;
  }
  // At platform scale 2 the menu's largest scale is still 2 in logical terms.
  mDelegate.SetPlatformScaleFromHost(2.f);
  mWindow.SetUIScale(3.f);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 2.f);
  EXPECT_EQ(mDelegate.GetEditorWidth(), 4000);
}

TEST_F(Frame, SetUIScaleWithoutAnEditorChangesNothing) {
  mWindow.SetUIScale(1.5f);
  EXPECT_EQ(mDelegate.GetEditorWidth(), 1000);
  EXPECT_FLOAT_EQ(mWindow.GetUIScale(), 1.f);
}

// While open, the scale comes from the graphics, and 1.2345 is cut to 1.234, not rounded up. Once
// closed, it comes from the stored width and height: 1500 x 684 gives 1.5, and an empty size gives
// 1.
TEST_F(Frame, TheCurrentScaleIsTheDrawScaleCutToThreeDecimals) {
  IGraphics& ui = Open();
  ui.Resize(1000, 456, 1.2345f);
  EXPECT_FLOAT_EQ(mWindow.GetUIScale(), 1.234f);
  mDelegate.CloseWindow();
  mDelegate.SetEditorSize(1500, 684);
  EXPECT_FLOAT_EQ(mWindow.GetUIScale(), 1.5f);
  mDelegate.SetEditorSize(0, 0);
  EXPECT_FLOAT_EQ(mWindow.GetUIScale(), 1.f);
}

TEST_F(Frame, TheEditorOpensAtTheScaleTheStoredSizeImplies) {
  struct Case {
    int width, height;
    float scale;
  };
  for (const Case& c :
       {Case{1500, 684, 1.5f}, Case{1000, 0, 1.f}, Case{-5, 456, 1.f}, Case{100000, 45600, 2.f}, Case{1, 1, 0.75f}}) {
    mDelegate.SetEditorSize(c.width, c.height);
    // No delegate takes these graphics over, so the test owns them and deletes them in each round.
    std::unique_ptr<IGraphics> ui(mWindow.MakeGraphics());
    EXPECT_FLOAT_EQ(ui->GetDrawScale(), c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(ui->Width(), 1000);
  }
}

TEST_F(Frame, AHostResizeRescalesAndStoresTheConstrainedSize) {
  IGraphics& ui = Open();
  // 1500 / 1000 is 1.5 and 700 / 456 about 1.54, so the width decides and the height becomes 684.
  mWindow.OnParentWindowResize(1500, 700);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.5f);
  EXPECT_EQ(mDelegate.GetEditorWidth(), 1500);
  EXPECT_EQ(mDelegate.GetEditorHeight(), 684);
  // A change below 0.001 in scale keeps the draw scale but still stores the size.
  mWindow.OnParentWindowResize(1501, 684);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.5f);
  EXPECT_EQ(mDelegate.GetEditorWidth(), 1500);
  EXPECT_TRUE(mDelegate.mHostResizeRequests.size() <= 1u); // only the open's own request
}

// At 1.2345 the exact width is 1234.5, so the whole pixels sent to the host imply a slightly
// different scale. Taking that scale over from the echo would shift the editor a little with each
// round; the draw scale must stay put and no new request may go out.
TEST_F(Frame, TheHostEchoingTheEditorsOwnSizeCausesNoDrift) {
  IGraphics& ui = Open();
  ui.Resize(1000, 456, 1.2345f); // the corner grip's scale
  const size_t requests = mDelegate.mHostResizeRequests.size();
  const auto [w, h] = mDelegate.mHostResizeRequests.back();
  for (int i = 0; i < 3; ++i) mWindow.OnParentWindowResize(w, h);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.2345f);
  EXPECT_EQ(mDelegate.mHostResizeRequests.size(), requests);
}

TEST_F(Frame, AHostResizeWithoutAnEditorChangesNothing) {
  mWindow.OnParentWindowResize(1500, 684);
  EXPECT_EQ(mDelegate.GetEditorWidth(), 1000);
}

TEST_F(Frame, AStateSizeIsStoredAtTheLastPlatformScaleSeen) {
  Open();
  mDelegate.SetPlatformScaleFromHost(2.f);
  // The window notes the platform scale while the editor is open; RestoreSize and SizeToSave still
  // use it after the close.
  mWindow.RefreshPlatformScale();
  mDelegate.CloseWindow();
  struct Case {
    EditorSize restored;
    int width, height;
  };
  for (const Case& c :
       {Case{{1500, 684}, 3000, 1368}, Case{{100000, 45600}, 4000, 1824}, Case{{300, 137}, 1500, 684}}) {
    mWindow.RestoreSize(c.restored);
    EXPECT_EQ(mDelegate.GetEditorWidth(), c.width) << c.restored.width;
    EXPECT_EQ(mDelegate.GetEditorHeight(), c.height) << c.restored.width;
    EXPECT_EQ(mWindow.SizeToSave().width, c.width / 2) << c.restored.width;
  }
  // An empty size is ignored, so the 1500 of the last case stays.
  mWindow.RestoreSize({0, 0});
  EXPECT_EQ(mDelegate.GetEditorWidth(), 1500);
}

TEST_F(Frame, AReopenKeepsItsScale) {
  Open().Resize(1000, 456, 1.6f);
  mDelegate.CloseWindow();
  // This stored size alone would imply scale 1, so the 1.6 after the reopen can't come from it.
  mDelegate.SetEditorSize(1000, 456);
  EXPECT_FLOAT_EQ(Open().GetDrawScale(), 1.6f);
}

} // namespace
