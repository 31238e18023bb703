// Pixel checks of the drawing primitives at known coordinates: scale, blend, angles, clipping.
#include "FakeDelegate.h"
#include "PixelProbe.h"
#include "TestControls.h"

#include <gtest/gtest.h>

namespace iplug::igraphics::test {
namespace {

// The arguments are alpha, red, green and blue.
const IColor kRed(255, 255, 0, 0);

// Draws one frame of a 200 x 100 editor in which one control runs `draw`.
class Canvas {
public:
  // The frame is drawn inside the constructor, so tests can probe pixels straight away. The draw
  // function works in editor coordinates and isn't told the control's rectangle; bounds matters
  // only for clipping.
  explicit Canvas(std::function<void(IGraphics&)> draw, float scale = 1.f, IRECT bounds = IRECT(0, 0, 200, 100))
      : mGraphics(mDelegate.OpenHeadless(200, 100, scale)) {
    mGraphics.AttachControl(new LambdaControl(bounds, [draw](IGraphics& g, const IRECT&) { draw(g); }));
    mGraphics.TickFrame();
  }
  IGraphicsHeadless& G() { return mGraphics; }
  // Logical coordinates, read at the centre of the device pixel.
  bool InkAt(float x, float y) const {
    // Truncation picks the device pixel that holds the point: at scale 2, x = 30.2 gives 60.4 and
    // so pixel 60, which covers 30.0 to 30.5.
    const float s = mGraphics.GetTotalScale();
    return Inked(mGraphics, static_cast<int>(x * s), static_cast<int>(y * s));
  }

private:
  // Must stay above mGraphics, which is a reference obtained from it: members are initialised in
  // the order they are declared.
  FakeDelegate mDelegate;
  IGraphicsHeadless& mGraphics;
};

TEST(Drawing, FillRectCoversExactlyItsDevicePixelsAtEveryScale) {
  for (float scale : {1.f, 2.f, 1.5f}) {
    Canvas canvas([](IGraphics& g) { g.FillRect(kRed, IRECT(10, 10, 20, 20)); }, scale);
    const IGraphics& g = canvas.G();
    EXPECT_EQ(g.PhysicalWidth(), static_cast<int>(200 * scale));
    // At scale 1.5 the edges fall on 15 and 30, so pixels 15 to 29 are filled and pixels 14 and 30
    // stay empty.
    const int inside = static_cast<int>(10 * scale), outside = static_cast<int>(20 * scale);
    EXPECT_EQ(PixelAt(g, inside, inside).a, 255) << scale;
    EXPECT_EQ(PixelAt(g, inside, inside).r, 255) << scale;
    EXPECT_EQ(PixelAt(g, inside - 1, inside).a, 0) << scale;
    EXPECT_EQ(PixelAt(g, outside, outside - 1).a, 0) << scale;
    EXPECT_EQ(PixelAt(g, outside - 1, outside - 1).a, 255) << scale;
  }
}

TEST(Drawing, BlendWeightMultipliesAlpha) {
  struct Case {
    int alpha;
    const IBlend* blend;
    int expected;
  };
  // Half of 255 is 127.5, hence the tolerance of 1 below. A weight of 3 is limited to 1, so alpha
  // stays at 255 instead of overflowing.
  const IBlend half(EBlend::Default, 0.5f), none(EBlend::Default, 0.f), tooMuch(EBlend::Default, 3.f);
  for (const Case& c : {Case{255, nullptr, 255}, Case{255, &half, 128}, Case{128, &half, 64}, Case{255, &none, 0},
                        Case{255, &tooMuch, 255}, Case{0, nullptr, 0}}) {
    // Capturing c by reference works because the constructor draws the frame while c still exists.
    Canvas canvas([&](IGraphics& g) { g.FillRect(IColor(c.alpha, 0, 0, 255), IRECT(0, 0, 50, 50), c.blend); });
    EXPECT_NEAR(PixelAt(canvas.G(), 25, 25).a, c.expected, 1) << c.alpha;
  }
}

TEST(Drawing, ArcsRunClockwiseFromTwelveOClock) {
  // A quarter from 12 to 3 o'clock around (100, 50), radius 30.
  Canvas quarter([](IGraphics& g) { g.DrawArc(kRed, 100, 50, 30, 0, 90, nullptr, 4); });
  EXPECT_TRUE(quarter.InkAt(100, 20)); // 12 o'clock
  // The middle of the quarter: 30 * sin(45°) = 21.2 to the right and upwards.
  EXPECT_TRUE(quarter.InkAt(100 + 21.2f, 50 - 21.2f));
  // The stroke is 4 wide and covers radius 28 to 32, so a probe at radius 29 hits it. It sits just
  // above y = 50, where the arc ends.
  EXPECT_TRUE(quarter.InkAt(129, 49));  // 3 o'clock
  EXPECT_FALSE(quarter.InkAt(70, 50));  // 9 o'clock
  EXPECT_FALSE(quarter.InkAt(100, 80)); // 6 o'clock

  // An end before the start runs the long way round, clockwise.
  Canvas longWay([](IGraphics& g) { g.DrawArc(kRed, 100, 50, 30, 90, 0, nullptr, 4); });
  EXPECT_TRUE(longWay.InkAt(100, 79));
  EXPECT_TRUE(longWay.InkAt(71, 50));
  // The upper right quarter is the only part that the long way round leaves out.
  EXPECT_FALSE(longWay.InkAt(100 + 21.2f, 50 - 21.2f));

  // A knob's sweep from -135 to 135 leaves the bottom open.
  Canvas sweep([](IGraphics& g) { g.DrawArc(kRed, 100, 50, 30, -135, 135, nullptr, 4); });
  // The sweep starts here, at the lower left: -135 degrees is 135 anticlockwise from the top.
  EXPECT_TRUE(sweep.InkAt(100 - 21.2f, 50 + 21.2f));
  EXPECT_TRUE(sweep.InkAt(100, 21));
  EXPECT_FALSE(sweep.InkAt(100, 79));
}

TEST(Drawing, PathArcFromMinus90To90TracesTheUpperHalf) {
  Canvas canvas([](IGraphics& g) {
    g.PathClear();
    // Runs from 9 o'clock over the top to 3 o'clock. The fill closes it with a straight line at y
    // = 50, so a point 10 above the centre is inked and one 10 below isn't.
    g.PathArc(100, 50, 20, -90, 90);
    g.PathFill(kRed);
  });
  EXPECT_TRUE(canvas.InkAt(100, 40));
  EXPECT_FALSE(canvas.InkAt(100, 60));
}

TEST(Drawing, RadialLinePointsAlongItsAngle) {
  Canvas canvas([](IGraphics& g) { g.DrawRadialLine(kRed, 100, 50, 90, 10, 30, nullptr, 3); });
  // 90 degrees points right, so the line covers x from 110 to 130.
  EXPECT_TRUE(canvas.InkAt(115, 50));
  EXPECT_FALSE(canvas.InkAt(105, 50)); // inside rMin
  // Would be inked if 90 degrees pointed up.
  EXPECT_FALSE(canvas.InkAt(100, 35));
}

TEST(Drawing, RoundRectRadiusIsLimitedToHalfTheShorterSide) {
  // The rectangle is 60 x 20, so the radius of 100 becomes 10. The corner probe lies 13.4 from the
  // round end's centre at (20, 20) and stays empty, while (11, 20) is 9 away and filled.
  Canvas canvas([](IGraphics& g) { g.FillRoundRect(kRed, IRECT(10, 10, 70, 30), 100); });
  EXPECT_FALSE(canvas.InkAt(10.5f, 10.5f)); // corner cut by the round end
  EXPECT_TRUE(canvas.InkAt(11, 20));        // the pill's left point
  EXPECT_TRUE(canvas.InkAt(40, 11));
}

TEST(Drawing, EachControlIsClippedToItsOwnRectangle) {
  // The draw function fills the whole editor, so only the clip to 10..30 can keep the outer pixels
  // empty.
  Canvas canvas([](IGraphics& g) { g.FillRect(kRed, IRECT(0, 0, 200, 100)); }, 2.f, IRECT(10, 10, 30, 30));
  EXPECT_TRUE(canvas.InkAt(20, 20));
  EXPECT_TRUE(canvas.InkAt(30.2f, 30.2f)); // the 0.75 px margin for outlines on the edge
  EXPECT_FALSE(canvas.InkAt(32, 32));
  EXPECT_FALSE(canvas.InkAt(5, 5));
}

TEST(Drawing, PathsDoNotLeakFromOneControlIntoTheNext) {
  FakeDelegate delegate;
  IGraphicsHeadless& g = delegate.OpenHeadless(200, 100);
  g.AttachControl(new LambdaControl(g.GetBounds(), [](IGraphics& gr, const IRECT&) {
    gr.PathMoveTo(0, 80);
    gr.PathLineTo(200, 80); // left unstroked
  }));
  g.AttachControl(new LambdaControl(g.GetBounds(), [](IGraphics& gr, const IRECT&) {
    // If the first control's line were still in the path, the stroke below would ink it too, at y
    // = 80.
    gr.PathMoveTo(0, 20);
    gr.PathLineTo(200, 20);
    gr.PathStroke(kRed, 4);
  }));
  g.TickFrame();
  EXPECT_TRUE(Inked(g, 100, 20));
  EXPECT_FALSE(Inked(g, 100, 80));
}

TEST(Drawing, ThePngOfAFrameCanBeWritten) {
  Canvas canvas([](IGraphics& g) { g.FillRect(kRed, IRECT(0, 0, 10, 10)); });
  const std::string path = testing::TempDir() + "/frame.png";
  ASSERT_TRUE(canvas.G().WritePNG(path.c_str()));
  cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
  // On a failed read cairo returns an error surface rather than null, so this check fails without
  // a crash.
  EXPECT_EQ(cairo_image_surface_get_width(read), 200);
  cairo_surface_destroy(read);
}

} // namespace
} // namespace iplug::igraphics::test
