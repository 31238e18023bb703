// Checks that a text was drawn in a box by comparing the back buffer with a reference drawing of
// the same text on the same background, pixel by pixel, at the same size and scale.
#pragma once

#include "FakeDelegate.h"
#include "PixelProbe.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace iplug::igraphics::test {

// A headless editor with the embedded fonts loaded, as tests of controls use it.
inline IGraphicsHeadless& OpenWithFonts(FakeDelegate& delegate, int width, int height, float scale = 1.f) {
  IGraphicsHeadless& g = delegate.OpenHeadless(width, height, scale);
  g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g.LoadFont("RobotoCondensed-Bold", "RobotoCondensed-Bold.ttf");
  return g;
}

// `text` in `style` inside `box` over an opaque `background` (transparent: nothing under it) must
// match the drawn pixels within `area` (default: the box) to within `tolerance` per component.
inline testing::AssertionResult TextDrawnAt(const IGraphics& g, const IText& style, const std::string& text,
                                            const IRECT& box, const IColor& background = COLOR_TRANSPARENT,
                                            IRECT area = {}, int tolerance = 24) {
  if (area.Empty()) area = box;
  FakeDelegate delegate;
  IGraphicsHeadless& reference = OpenWithFonts(delegate, g.Width(), g.Height(), g.GetDrawScale());
  reference.AttachControl(new LambdaControl(IRECT(0, 0, static_cast<float>(g.Width()), static_cast<float>(g.Height())),
                                            [&](IGraphics& r, const IRECT&) {
                                              if (background.A > 0) r.FillRect(background, area);
                                              r.DrawText(style, text.c_str(), box);
                                            }));
  reference.TickFrame();
  // Compared as a viewer sees them: colour weighted by coverage.
  struct Seen {
    int a, r, g, b;
  };
  auto seen = [](const Pixel& p) { return Seen{p.a, p.r * p.a / 255, p.g * p.a / 255, p.b * p.a / 255}; };
  auto differs = [](const Seen& x, const Seen& y, int limit) {
    return std::abs(x.a - y.a) > limit || std::abs(x.r - y.r) > limit || std::abs(x.g - y.g) > limit ||
           std::abs(x.b - y.b) > limit;
  };
  const Seen plain = seen(Pixel{background.A, background.R, background.G, background.B});
  const float s = g.GetTotalScale();
  int inked = 0;
  for (int y = static_cast<int>(std::ceil(area.T * s)); y < static_cast<int>(std::floor(area.B * s)); ++y)
    for (int x = static_cast<int>(std::ceil(area.L * s)); x < static_cast<int>(std::floor(area.R * s)); ++x) {
      const Pixel want = PixelAt(reference, x, y), got = PixelAt(g, x, y);
      if (differs(seen(want), plain, 64)) ++inked;
      if (differs(seen(want), seen(got), tolerance)) {
        std::ostringstream out;
        out << "\"" << text << "\" differs at physical (" << x << ", " << y << "): want (" << want.a << ", " << want.r
            << ", " << want.g << ", " << want.b << "), got (" << got.a << ", " << got.r << ", " << got.g << ", "
            << got.b << ")";
        return testing::AssertionFailure() << out.str();
      }
    }
  if (inked == 0 && !text.empty())
    return testing::AssertionFailure() << "the reference of \"" << text << "\" drew nothing in the box";
  return testing::AssertionSuccess();
}

} // namespace iplug::igraphics::test
