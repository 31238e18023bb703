// The editor's open, close and resize roads: sizes, scales, the host's view size, the snapshot.
#include "FakeDelegate.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <limits>

namespace iplug::igraphics::test {
namespace {

using Sizes = std::vector<std::pair<int, int>>;

// Each test drives one FakeDelegate through opening, resizing and closing its editor, then reads
// back the draw scale, the stored editor size and the requests that reached the host. SetUp
// installs both callbacks before any OpenWindow, so a test may still add a constraint or a host
// scale first. The make-graphics callback asks for scale 1 on every open, which means that any
// other scale seen after an open was supplied by the delegate.
class EditorRoads : public testing::Test {
protected:
  // Both lambdas keep a pointer to the fixture and read it when the editor opens, so mDelegate and
  // mLayouts have to stay members rather than become locals here.
  void SetUp() override {
    mDelegate.mMakeGraphicsFunc = [this] { return new IGraphicsHeadless(mDelegate, 1000, 456, 60, 1.f); };
    mDelegate.mLayoutFunc = [this](IGraphics* g) {
      ++mLayouts;
      g->AttachControl(new LambdaControl(g->GetBounds(), nullptr, 0));
    };
  }
  FakeDelegate mDelegate{{Continuous("Mix", 0, 100, 25)}};
  int mLayouts = 0;
};

// The control's value must come from the parameter: Mix starts at 25 in a range of 0 to 100, which
// normalizes to 0.25. Closing has to leave no graphics object behind and must also turn the
// snapshot's open flag off.
TEST_F(EditorRoads, OpeningLaysOutAndShowsTheCurrentValues) {
  mDelegate.OpenWindow(nullptr);
  IGraphics* ui = mDelegate.GetUI();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(mLayouts, 1);
  EXPECT_DOUBLE_EQ(ui->GetControl(0)->GetValue(), 0.25);
  const EditorSnapshot open = mDelegate.GetEditorSnapshot();
  EXPECT_TRUE(open.open);
  EXPECT_EQ(open.logicalWidth, 1000);

  mDelegate.CloseWindow();
  EXPECT_EQ(mDelegate.GetUI(), nullptr);
  EXPECT_FALSE(mDelegate.GetEditorSnapshot().open);
}

TEST_F(EditorRoads, AReopenedEditorComesBackAtTheScaleItClosedAt) {
  mDelegate.OpenWindow(nullptr);
  mDelegate.GetUI()->Resize(1000, 456, 1.5f);
  mDelegate.CloseWindow();
  EXPECT_EQ(mDelegate.GetLastDrawScale(), 1.5f);
  mDelegate.SetEditorSize(1000, 456); // whatever the stored size says
  mDelegate.OpenWindow(nullptr);
  // The callback asked for scale 1 and the stored size was set to 1000 by 456, so 1.5 can come
  // only from the remembered draw scale. The stored size then follows it: 1000 * 1.5 = 1500 and
  // 456 * 1.5 = 684.
  EXPECT_EQ(mDelegate.GetUI()->GetDrawScale(), 1.5f);
  EXPECT_EQ(mDelegate.GetEditorWidth(), 1500);
  EXPECT_EQ(mDelegate.GetEditorHeight(), 684);
}

TEST(EditorOpening, MakeGraphicsClampsAnUnusableInitialScale) {
  struct Case {
    float requested, drawn;
  };
  // NaN, zero and negative scales fall back to 1, while positive ones outside the range move to
  // the nearer limit.
  for (const Case& c : {Case{std::numeric_limits<float>::quiet_NaN(), 1.f}, Case{0.f, 1.f}, Case{-2.f, 1.f},
                        Case{0.1f, kMinDrawScale}, Case{9.f, kMaxDrawScale}, Case{1.25f, 1.25f}}) {
    // Every case needs a delegate of its own, because a reopened editor takes the scale it was
    // closed at and would hide the requested one.
    FakeDelegate delegate;
    delegate.mMakeGraphicsFunc = [&] { return new IGraphicsHeadless(delegate, 1000, 456, 60, c.requested); };
    delegate.OpenWindow(nullptr);
    EXPECT_EQ(delegate.GetUI()->GetDrawScale(), c.drawn) << c.requested;
  }
}

TEST_F(EditorRoads, ResizeStoresThePhysicalSizeAndAsksTheHostOnlyOnChange) {
  mDelegate.OpenWindow(nullptr);
  IGraphics& ui = *mDelegate.GetUI();
  // Drops whatever opening the editor logged, so that the list below holds resize requests alone.
  mDelegate.mHostResizeRequests.clear();
  ui.Resize(1000, 456, 1.25f);
  EXPECT_EQ(ui.WindowWidth(), 1250);
  EXPECT_EQ(ui.WindowHeight(), 570);
  EXPECT_EQ(mDelegate.mHostResizeRequests, (Sizes{{1250, 570}}));
  ui.Resize(1000, 456, 1.25f); // unchanged
  ui.Resize(1000, 456, std::numeric_limits<float>::infinity());
  ui.Resize(1000, 456, 1.5f, false); // the host already has it
  EXPECT_EQ(mDelegate.mHostResizeRequests.size(), 1u);
  // The stored width is still 1250 after the resize to 1.5: with the last argument false the draw
  // scale changes, but neither the stored size nor the host is touched.
  EXPECT_EQ(mDelegate.GetEditorWidth(), 1250);
  EXPECT_EQ(ui.GetDrawScale(), 1.5f);
  ui.Resize(1000, 456, 100.f);
  EXPECT_EQ(ui.GetDrawScale(), kMaxDrawScale);
  EXPECT_GT(mDelegate.mConstrainCalls, 0);
}

TEST_F(EditorRoads, TheSizeConstraintShapesTheLogicalSize) {
  // The callback rewrites both sizes through its references. Although it returns false, the test
  // expects the editor to stand at 1000 by 456 and not at the requested 640 by 480.
  mDelegate.mConstrain = [](int& w, int& h) {
    w = 1000;
    h = 456;
    return false;
  };
  mDelegate.OpenWindow(nullptr);
  mDelegate.GetUI()->Resize(640, 480, 1.f);
  EXPECT_EQ(mDelegate.GetUI()->Width(), 1000);
  EXPECT_EQ(mDelegate.GetUI()->Height(), 456);
}

TEST_F(EditorRoads, TheHostsContentScaleIsValidatedAndAppliedToAnOpenEditor) {
  // 0.4 and 8.5 are ordinary positive numbers, so the accepted range must end somewhere inside
  // them. A rejected value leaves the earlier scale of 1 in place.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), 0.f, 0.4f, 8.5f, std::numeric_limits<float>::infinity()})
    mDelegate.SetPlatformScaleFromHost(bad);
  EXPECT_EQ(mDelegate.GetHostPlatformScale(), 1.f);
  mDelegate.SetPlatformScaleFromHost(2.f); // stored while closed, used at the next open
  mDelegate.OpenWindow(nullptr);
  IGraphics& ui = *mDelegate.GetUI();
  EXPECT_EQ(ui.GetPlatformWindowScale(), 2.f);
  EXPECT_EQ(ui.PhysicalWidth(), 2000);
  EXPECT_EQ(mDelegate.GetEditorWidth(), 2000);
  // The host's scale multiplies the size but stays separate from the draw scale: 456 * 1 * 1.5 =
  // 684, while GetDrawScale still reports 1.
  mDelegate.SetPlatformScaleFromHost(1.5f);
  EXPECT_EQ(mDelegate.GetEditorHeight(), 684);
  EXPECT_EQ(ui.GetDrawScale(), 1.f);
}

TEST_F(EditorRoads, TheDefaultHostResizeRescalesTheEditorToFill) {
  mDelegate.OpenWindow(nullptr);
  mDelegate.mHostResizeRequests.clear();
  // Both sides double (2000 / 1000 and 912 / 456), so scale 2 fills the window exactly. The host
  // already has this size, and sending a request back would answer its own resize with another.
  mDelegate.OnParentWindowResize(2000, 912);
  EXPECT_EQ(mDelegate.GetUI()->GetDrawScale(), 2.f);
  EXPECT_TRUE(mDelegate.mHostResizeRequests.empty());
}

} // namespace
} // namespace iplug::igraphics::test
