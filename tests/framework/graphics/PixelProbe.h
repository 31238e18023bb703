// Reads back pixels of a graphics object's back buffer (physical pixels, unpremultiplied).
#pragma once

#include "IGraphics.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

namespace iplug::igraphics::test {

struct Pixel {
  int a = 0, r = 0, g = 0, b = 0;
};

inline Pixel PixelAt(const IGraphics& g, int x, int y) {
  cairo_surface_t* surface = g.BackBuffer();
  cairo_surface_flush(surface);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
    return {};
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  uint32_t argb = 0;
  std::memcpy(&argb, row + 4 * x, 4);
  Pixel p{static_cast<int>(argb >> 24), static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
          static_cast<int>(argb & 0xFF)};
  if (p.a > 0 && p.a < 255) { // cairo stores premultiplied colour
    p.r = p.r * 255 / p.a;
    p.g = p.g * 255 / p.a;
    p.b = p.b * 255 / p.a;
  }
  return p;
}

// Whether anything was painted at a physical pixel.
inline bool Inked(const IGraphics& g, int x, int y) { return PixelAt(g, x, y).a > 64; }

} // namespace iplug::igraphics::test
