// SVG documents: loading by resource name, uniform top-left fit, blend, missing artwork.
#include "FakeDelegate.h"
#include "PixelProbe.h"
#include "Resources.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <cstring>

namespace iplug::igraphics::test {
namespace {

// 40 x 20: a red left half and a stroked blue line with round caps on the right.
const char kArtwork[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
  <rect x="0" y="0" width="20" height="20" fill="#ff0000"/>
  <line x1="25" y1="10" x2="35" y2="10" stroke="#0000ff" stroke-width="4" stroke-linecap="round"/>
</svg>)";
const char kBroken[] = "<svg this is not";

const EmbeddedResource kTestResources[] = {
    {"test-art.svg", reinterpret_cast<const unsigned char*>(kArtwork), sizeof(kArtwork) - 1},
    {"broken.svg", reinterpret_cast<const unsigned char*>(kBroken), sizeof(kBroken) - 1},
};

class SvgFixture : public testing::Test {
protected:
  void SetUp() override { RegisterResources(kTestResources); }
  FakeDelegate mDelegate;
};

TEST_F(SvgFixture, LoadsTheDocumentWithItsSizeAndCachesIt) {
  IGraphicsHeadless& g = mDelegate.OpenHeadless(200, 100);
  const ISVG svg = g.LoadSVG("test-art.svg");
  ASSERT_TRUE(svg.IsValid());
  EXPECT_FLOAT_EQ(svg.W(), 40.f);
  EXPECT_FLOAT_EQ(svg.H(), 20.f);
  EXPECT_EQ(g.LoadSVG("test-art.svg").Document(), svg.Document());
}

TEST_F(SvgFixture, MissingOrBrokenArtworkGivesAnEmptyDocumentThatDrawsNothing) {
  IGraphicsHeadless& g = mDelegate.OpenHeadless(200, 100);
  for (const char* name : {"nowhere.svg", "broken.svg"}) {
    const ISVG svg = g.LoadSVG(name);
    EXPECT_FALSE(svg.IsValid()) << name;
    EXPECT_EQ(svg.W(), 0.f);
  }
  g.AttachControl(new LambdaControl(g.GetBounds(), [](IGraphics& gr, const IRECT& r) { gr.DrawSVG(ISVG(), r); }));
  g.TickFrame();
  EXPECT_FALSE(Inked(g, 10, 10));
}

TEST_F(SvgFixture, DrawsUniformlyScaledFromTheTopLeftWithTheBlend) {
  IGraphicsHeadless& g = mDelegate.OpenHeadless(200, 100);
  const ISVG svg = g.LoadSVG("test-art.svg");
  const IBlend half(EBlend::Default, 0.5f);
  // 80 wide and 100 high: the fit is by width (scale 2), so the drawing is 80 x 40 from (10, 10).
  g.AttachControl(
      new LambdaControl(IRECT(10, 10, 90, 110), [&](IGraphics& gr, const IRECT& r) { gr.DrawSVG(svg, r); }));
  g.AttachControl(
      new LambdaControl(IRECT(100, 0, 140, 20), [&](IGraphics& gr, const IRECT& r) { gr.DrawSVG(svg, r, &half); }));
  g.TickFrame();
  EXPECT_EQ(PixelAt(g, 20, 20).r, 255);
  EXPECT_EQ(PixelAt(g, 20, 20).a, 255);
  EXPECT_EQ(PixelAt(g, 70, 30).b, 255); // the blue stroke, scaled
  EXPECT_FALSE(Inked(g, 20, 60));       // below the fitted drawing
  EXPECT_NEAR(PixelAt(g, 105, 5).a, 128, 2);
}

} // namespace
} // namespace iplug::igraphics::test
