// Text with the embedded fonts: the size convention, anchoring, measuring, invalid UTF-8.
#include "FakeDelegate.h"
#include "PixelProbe.h"
#include "TestControls.h"

#include <gtest/gtest.h>

namespace iplug::igraphics::test {
namespace {

// Draws short strings into a headless editor and checks where the ink lands against positions
// worked out from the font's metrics. The fixture opens a fresh editor, paints the text through a
// control that covers it, ticks one frame and reduces the back buffer to a bounding box and a
// pixel count. Ink is found by alpha alone, so the text needs an opaque colour and nothing else
// may be painted. Measuring is tested on the same editor without a frame.
const IColor kInk(255, 0, 0, 0);

// The start values are inverted so that the first inked pixel replaces all four edges. With no
// ink, left stays greater than right and count is 0, so check count before trusting the edges.
struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1; // inclusive, physical pixels
  int count = 0;
};

// The alpha threshold drops faint antialiased fringes, which is one reason the position checks
// allow a pixel or so of error.
InkBox FindInk(const IGraphics& g) {
  InkBox box;
  for (int y = 0; y < g.PhysicalHeight(); ++y)
    for (int x = 0; x < g.PhysicalWidth(); ++x)
      if (PixelAt(g, x, y).a > 100) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
        ++box.count;
      }
  return box;
}

class TextFixture : public testing::Test {
protected:
  IGraphicsHeadless& Editor() {
    // Closing first gives each call an editor without controls from an earlier drawing. Finish
    // with a reference from a previous call before calling this or Draw again.
    mDelegate.CloseWindow();
    IGraphicsHeadless& g = mDelegate.OpenHeadless(200, 130);
    EXPECT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
    return g;
  }
  InkBox Draw(const IText& style, const char* str, const IRECT& r) {
    IGraphicsHeadless& g = Editor();
    // The style and rectangle are captured by copy, but str only as a pointer, so the characters
    // must live until TickFrame has run. The control spans the whole editor, so text that strays
    // outside r still reaches FindInk.
    g.AttachControl(new LambdaControl(g.GetBounds(), [=](IGraphics& gr, const IRECT&) { gr.DrawText(style, str, r); }));
    g.TickFrame();
    return FindInk(g);
  }
  FakeDelegate mDelegate;
};

TEST_F(TextFixture, SizeIsTheAscenderToDescenderHeight) {
  IGraphicsHeadless& g = Editor();
  // A size of 25 spans ascender to descender, 2400 font units, while the em is 2048 units, which
  // gives about 21.33.
  EXPECT_NEAR(g.FontEmSize(IText(25.f)), 25.0 * 2048 / 2400, 1e-4);
}

TEST_F(TextFixture, MiddleAlignmentCentresTheLineBoxOnTheRectangle) {
  // The baseline of a middle-aligned line in a rectangle centred on y = 65 is 65 + 0.2917 x size.
  const InkBox box = Draw(IText(25.f, kInk), "H", IRECT(0, 40, 200, 90));
  // The factor is half of ascent minus descent over the line height: (1900 - 500) / 2 / 2400. The
  // baseline is therefore at about 72.29.
  const double baseline = 65 + 0.29167 * 25;
  // An H stands on the baseline, and bottom is inclusive, so adding 1 gives the lower edge of its
  // last row.
  EXPECT_NEAR(box.bottom + 1, baseline, 1.0);
  const double capHeight = 1456.0 / 2048 * 25 * 2048 / 2400;
  EXPECT_NEAR(box.top, baseline - capHeight, 1.0);
}

TEST_F(TextFixture, TopAndBottomAlignmentPlaceTheLineBoxAtTheEdges) {
  // At size 24 this gives an ascent of 19 and a descent of 5, so the baselines are expected at 20
  // + 19 = 39 and 120 - 5 = 115.
  const double size = 24, ascent = 1900.0 / 2400 * size, descent = 500.0 / 2400 * size;
  const InkBox top = Draw(IText(size, kInk, nullptr, EAlign::Near, EVAlign::Top), "H", IRECT(10, 20, 190, 120));
  EXPECT_NEAR(top.bottom + 1, 20 + ascent, 1.0);
  const InkBox bottom = Draw(IText(size, kInk, nullptr, EAlign::Near, EVAlign::Bottom), "H", IRECT(10, 20, 190, 120));
  EXPECT_NEAR(bottom.bottom + 1, 120 - descent, 1.0);
}

TEST_F(TextFixture, HorizontalAlignmentAnchorsTheAdvanceWidth) {
  IRECT measured(20, 0, 180, 130);
  IGraphicsHeadless& g = Editor();
  const float width = g.MeasureText(IText(20.f), "HHH", measured);
  ASSERT_GT(width, 20.f);

  const InkBox near = Draw(IText(20.f, kInk, nullptr, EAlign::Near), "HHH", IRECT(20, 0, 180, 130));
  // The advance width is what gets anchored, and the letter's ink starts a little inside it, hence
  // the tolerance of 3.
  EXPECT_NEAR(near.left, 20, 3);
  const InkBox far = Draw(IText(20.f, kInk, nullptr, EAlign::Far), "HHH", IRECT(20, 0, 180, 130));
  EXPECT_NEAR(far.right + 1, 180, 3);
  EXPECT_LE(far.right + 1, 180);
  const InkBox centre = Draw(IText(20.f, kInk, nullptr, EAlign::Center), "HHH", IRECT(20, 0, 180, 130));
  EXPECT_NEAR(0.5 * (centre.left + centre.right + 1), 100, 1.5);
}

TEST_F(TextFixture, MeasureTextGivesTheLineBoxWhereDrawTextPutsIt) {
  IGraphicsHeadless& g = Editor();
  IRECT bounds(0, 40, 200, 90);
  // bounds goes in as the layout rectangle and comes back as the line box, here 52.5 to 77.5
  // vertically, centred on 65.
  const float width = g.MeasureText(IText(25.f, kInk, nullptr, EAlign::Near), "Hello", bounds);
  EXPECT_FLOAT_EQ(bounds.W(), width);
  EXPECT_FLOAT_EQ(bounds.L, 0.f);
  EXPECT_NEAR(bounds.T, 65 - 12.5, 1e-3);
  EXPECT_NEAR(bounds.B, 65 + 12.5, 1e-3);
  // Measuring is additive: no kerning, so two halves add up to the whole.
  IRECT ignored;
  EXPECT_NEAR(g.MeasureText(IText(25.f), "He", ignored) + g.MeasureText(IText(25.f), "llo", ignored), width, 1e-3);

  IRECT untouched(1, 2, 3, 4);
  EXPECT_EQ(g.MeasureText(IText(25.f), "", untouched), 0.f);
  EXPECT_EQ(untouched, IRECT(1, 2, 3, 4));
}

TEST_F(TextFixture, AFontThatIsNotLoadedDrawsNothingAndMeasuresZero) {
  IGraphicsHeadless& g = Editor();
  EXPECT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf")); // again: no reload
  EXPECT_FALSE(g.LoadFont("Missing", "Missing.ttf"));
  IRECT bounds(0, 0, 100, 20);
  EXPECT_EQ(g.MeasureText(IText(14.f).WithFont("Missing"), "abc", bounds), 0.f);
  // Draw opens another editor, where "Missing" is not loaded either; zero ink shows that no other
  // font is substituted.
  EXPECT_EQ(Draw(IText(14.f, kInk, "Missing"), "abc", IRECT(0, 0, 200, 130)).count, 0);
}

TEST_F(TextFixture, BothEmbeddedFontsAreThereEachWithItsOwnFace) {
  IGraphicsHeadless& g = Editor();
  ASSERT_TRUE(g.LoadFont("RobotoCondensed-Bold", "RobotoCondensed-Bold.ttf"));
  IRECT bounds(0, 0, 200, 20);
  // Condensed letters are narrower than the regular ones, and bold strokes are wider.
  const float regular = g.MeasureText(IText(20.f, kInk, "Roboto-Regular"), "DELAY TIME", bounds);
  // bounds already holds the first line box here; the comparison uses only the returned widths.
  const float condensed = g.MeasureText(IText(20.f, kInk, "RobotoCondensed-Bold"), "DELAY TIME", bounds);
  EXPECT_GT(regular, 0.f);
  EXPECT_GT(condensed, 0.f);
  EXPECT_LT(condensed, 0.95f * regular);
}

TEST_F(TextFixture, InvalidUtf8NeverStopsLaterDrawing) {
  IGraphicsHeadless& g = Editor();
  g.AttachControl(new LambdaControl(g.GetBounds(), [](IGraphics& gr, const IRECT&) {
    gr.DrawText(IText(20.f, kInk), "\xC3\x28\xFF\xFE broken", IRECT(0, 0, 200, 30));
    gr.DrawText(IText(20.f, kInk), "H", IRECT(0, 80, 200, 120));
  }));
  g.TickFrame();
  bool secondDrawn = false;
  // Looks for ink on the middle row of the second box, in the 20 columns around its centre, so the
  // exact glyph position does not matter.
  for (int x = 90; x < 110; ++x) secondDrawn = secondDrawn || Inked(g, x, 100);
  EXPECT_TRUE(secondDrawn);
}

TEST_F(TextFixture, TheTypographicSignsHaveTheirOwnGlyphs) {
  const int replacement = Draw(IText(30.f, kInk), "\xEF\xBF\xBD", IRECT(0, 0, 200, 130)).count;
  for (const char* sign : {"\xE2\x88\x92", "\xE2\x80\xA6", "\xC2\xB7"}) {
    const int ink = Draw(IText(30.f, kInk), sign, IRECT(0, 0, 200, 130)).count;
    EXPECT_GT(ink, 0) << sign;
    // Compares amounts of ink, not shapes: a sign drawn with the replacement glyph would give the
    // same count.
    EXPECT_NE(ink, replacement) << sign;
  }
}

} // namespace
} // namespace iplug::igraphics::test
