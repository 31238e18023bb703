// Drawing on cairo: primitives and paths in logical pixels, angles clockwise from 12 o'clock,
// text laid out with the embedded fonts, SVG through librsvg.
#include "IGraphics.h"

#include "Font.h"
#include "Resources.h"
#include "Unicode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace iplug::igraphics {

namespace {

// 0 degrees at 12 o'clock, clockwise, into cairo's radians from 3 o'clock (also clockwise on a
// y-down surface).
double ToCairoRadians(float degrees) { return (static_cast<double>(degrees) - 90.0) * std::numbers::pi / 180.0; }

// Butt breaks out to the last return, so a value outside the enumerators also ends up as a butt
// cap.
cairo_line_cap_t ToCairo(ELineCap cap) {
  switch (cap) {
    case ELineCap::Round:
      return CAIRO_LINE_CAP_ROUND;
    case ELineCap::Square:
      return CAIRO_LINE_CAP_SQUARE;
    case ELineCap::Butt:
      break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t ToCairo(ELineJoin join) {
  switch (join) {
    case ELineJoin::Round:
      return CAIRO_LINE_JOIN_ROUND;
    case ELineJoin::Bevel:
      return CAIRO_LINE_JOIN_BEVEL;
    case ELineJoin::Miter:
      break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

} // namespace

// Components outside 0..255 are clamped, and the blend weight scales alpha alone because cairo
// takes colours that are not premultiplied. A = 128 at weight 0.5 gives 128 / 255 * 0.5, about
// 0.25; a null blend weighs 1.
void IGraphics::SetSourceColor(const IColor& color, const IBlend* blend) {
  const double alpha = std::clamp(color.A, 0, 255) / 255.0 * BlendWeight(blend);
  cairo_set_source_rgba(mContext, std::clamp(color.R, 0, 255) / 255.0, std::clamp(color.G, 0, 255) / 255.0,
                        std::clamp(color.B, 0, 255) / 255.0, alpha);
}

// Strokes the current path, which cairo_stroke then consumes. Cap and join are set on each call
// because cairo keeps them in the context, and an earlier PathStroke may have left round ones
// behind.
void IGraphics::StrokeAndClear(const IColor& color, const IBlend* blend, float thickness, ELineCap cap) {
  SetSourceColor(color, blend);
  cairo_set_line_width(mContext, thickness);
  cairo_set_line_cap(mContext, ToCairo(cap));
  cairo_set_line_join(mContext, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(mContext);
}

// The fill rule is set again here because PathFill can leave even-odd in the context. cairo_fill
// empties the path afterwards.
void IGraphics::FillAndClear(const IColor& color, const IBlend* blend) {
  SetSourceColor(color, blend);
  cairo_set_fill_rule(mContext, CAIRO_FILL_RULE_WINDING);
  cairo_fill(mContext);
}

// Starting a new path drops whatever the Path calls had built, which would otherwise be filled
// along with the rectangle. The other shape calls do the same, so they can't be mixed into a path
// under construction.
void IGraphics::FillRect(const IColor& color, const IRECT& r, const IBlend* blend) {
  cairo_new_path(mContext);
  cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
  FillAndClear(color, blend);
}

// The stroke is centred on the edges: a thickness of 2 paints 1 pixel outside r and 1 inside.
void IGraphics::DrawRect(const IColor& color, const IRECT& r, const IBlend* blend, float thickness) {
  cairo_new_path(mContext);
  cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
  StrokeAndClear(color, blend, thickness);
}

void IGraphics::AddRoundRectPath(const IRECT& r, float radius) {
  cairo_new_path(mContext);
  // Half the shorter side is the largest radius whose corners don't overlap. A 100 x 20 rectangle
  // asked for radius 15 gets 10, so its short ends become half circles.
  radius = std::min(radius, 0.5f * std::min(r.W(), r.H()));
  // Written as a negation so that a NaN radius also takes the plain rectangle, as do zero,
  // negative radii and rectangles of no or negative size.
  if (!(radius > 0.f)) {
    cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
    return;
  }
  const double pi = std::numbers::pi;
  // The corners go clockwise from the top right, in cairo's own radians. cairo_arc first draws a
  // line from the current point to the arc's start, which supplies the edges between corners;
  // closing the path adds the left one.
  cairo_arc(mContext, r.R - radius, r.T + radius, radius, -0.5 * pi, 0.0);
  cairo_arc(mContext, r.R - radius, r.B - radius, radius, 0.0, 0.5 * pi);
  cairo_arc(mContext, r.L + radius, r.B - radius, radius, 0.5 * pi, pi);
  cairo_arc(mContext, r.L + radius, r.T + radius, radius, pi, 1.5 * pi);
  cairo_close_path(mContext);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& r, float radius, const IBlend* blend) {
  AddRoundRectPath(r, radius);
  FillAndClear(color, blend);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& r, float radius, const IBlend* blend, float thickness) {
  AddRoundRectPath(r, radius);
  StrokeAndClear(color, blend, thickness);
}

void IGraphics::FillEllipse(const IColor& color, const IRECT& r, const IBlend* blend) {
  // A zero scale would make cairo's matrix singular and put the context into an error state that
  // stops later drawing too.
  if (r.W() <= 0.f || r.H() <= 0.f) return;
  cairo_new_path(mContext);
  cairo_save(mContext);
  cairo_translate(mContext, r.MW(), r.MH());
  // A unit circle is stretched to the rectangle: 40 x 20 gives scales of 20 and 10.
  cairo_scale(mContext, 0.5 * r.W(), 0.5 * r.H());
  cairo_arc(mContext, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
  // Points are transformed as they are added and the path is not part of the saved state, so the
  // ellipse survives the restore, and the fill runs under the caller's matrix.
  cairo_restore(mContext);
  FillAndClear(color, blend);
}

// Goes through the bounding square, so a zero or negative radius paints nothing.
void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend) {
  FillEllipse(color, IRECT(cx - r, cy - r, cx + r, cy + r), blend);
}

// The outline straddles the radius: r = 10 with thickness 2 covers distances 9 to 11 from the
// centre.
void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend, float thickness) {
  cairo_new_path(mContext);
  cairo_arc(mContext, cx, cy, r, 0.0, 2.0 * std::numbers::pi);
  StrokeAndClear(color, blend, thickness);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend) {
  cairo_new_path(mContext);
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  cairo_line_to(mContext, x3, y3);
  cairo_close_path(mContext);
  FillAndClear(color, blend);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness) {
  cairo_new_path(mContext);
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  StrokeAndClear(color, blend, thickness);
}

// Appends an arc without starting a new path, so cairo joins it by a straight line to the current
// point if there is one. Equal angles give an empty sweep.
void IGraphics::AddArcPath(float cx, float cy, float r, float a1, float a2, EWinding winding) {
  if (winding == EWinding::CW) {
    while (a2 < a1) a2 += 360.f;
    // The end angle has been raised by whole turns until it is not before the start: 300 to 60
    // becomes 300 to 420, a sweep of 120 degrees across 12 o'clock. Here it is limited to one full
    // turn, so 0 to 800 draws 0 to 360.
    a2 = std::min(a2, a1 + 360.f);
    cairo_arc(mContext, cx, cy, r, ToCairoRadians(a1), ToCairoRadians(a2));
  } else {
    while (a2 > a1) a2 -= 360.f;
    // The mirror case: 60 to 300 has become 60 to -60, 120 degrees anticlockwise, and again one
    // turn is the most.
    a2 = std::max(a2, a1 - 360.f);
    cairo_arc_negative(mContext, cx, cy, r, ToCairoRadians(a1), ToCairoRadians(a2));
  }
}

void IGraphics::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend,
                        float thickness) {
  // Without a new path, a leftover current point would be joined to the arc's start by a visible
  // line.
  cairo_new_path(mContext);
  AddArcPath(cx, cy, r, a1, a2, EWinding::CW);
  StrokeAndClear(color, blend, thickness);
}

// Takes the same clock angles as the arcs, but by swapping sine and cosine instead of subtracting
// 90 degrees. Angle 0 points up, since y grows downwards and the cosine is subtracted; angle 90
// with radii 10 and 20 runs from (cx + 10, cy) to (cx + 20, cy).
void IGraphics::DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                               const IBlend* blend, float thickness) {
  const double theta = angle * std::numbers::pi / 180.0;
  const double s = std::sin(theta), c = std::cos(theta);
  DrawLine(color, static_cast<float>(cx + rMin * s), static_cast<float>(cy - rMin * c),
           static_cast<float>(cx + rMax * s), static_cast<float>(cy - rMax * c), blend, thickness);
}

// Begins a path built by the calls below. PathStroke and PathFill both consume it, so a shape that
// needs a fill and an outline has to be built twice.
void IGraphics::PathClear() { cairo_new_path(mContext); }

void IGraphics::PathMoveTo(float x, float y) { cairo_move_to(mContext, x, y); }

// With no current point, cairo treats this as a move.
void IGraphics::PathLineTo(float x, float y) { cairo_line_to(mContext, x, y); }

// Continues the current path: moving to the centre, adding an arc and closing makes a pie slice.
void IGraphics::PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding) {
  AddArcPath(cx, cy, r, a1, a2, winding);
}

void IGraphics::PathClose() { cairo_close_path(mContext); }

void IGraphics::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                           const IBlend* blend) {
  SetSourceColor(pattern.color, blend);
  cairo_set_line_width(mContext, thickness);
  cairo_set_line_cap(mContext, ToCairo(options.mCapOption));
  cairo_set_line_join(mContext, ToCairo(options.mJoinOption));
  // Beyond this ratio of miter length to line width, cairo bevels the corner, which keeps very
  // sharp angles from growing long spikes.
  cairo_set_miter_limit(mContext, options.mMiterLimit);
  cairo_stroke(mContext);
}

void IGraphics::PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend) {
  SetSourceColor(pattern.color, blend);
  // For two nested outlines drawn in the same direction, even-odd leaves the inner one as a hole
  // while winding fills both.
  cairo_set_fill_rule(mContext,
                      options.mFillRule == EFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_fill(mContext);
}

// --- Text.

bool IGraphics::LoadFont(const char* fontID, const char* resourceName) {
  if (!fontID) return false;
  // An ID already loaded counts as success and keeps its first font; resourceName is not looked
  // at. Each failure below leaves mFonts unchanged, so a later call can try again.
  if (mFonts.count(fontID)) return true;
  const EmbeddedResource* resource = FindResource(resourceName);
  if (!resource) return false;
  std::unique_ptr<Font> font = Font::FromMemory(resource->data, resource->size);
  if (!font) return false;
  mFonts.emplace(fontID, std::move(font));
  return true;
}

// The pointer is borrowed from mFonts. Null means the ID was never loaded, and the text methods
// then draw nothing or report 0.
const Font* IGraphics::FindFont(const std::string& fontID) const {
  const auto it = mFonts.find(fontID);
  return it != mFonts.end() ? it->second.get() : nullptr;
}

// Converts the style's ascender-to-descender height into the font's em size.
float IGraphics::FontEmSize(const IText& text) const {
  const Font* font = FindFont(text.mFont);
  return font ? static_cast<float>(font->EmSize(text.mSize)) : 0.f;
}

// Returns the baseline's y. The descent fraction is negative below the baseline: with a = 0.8, d =
// -0.2, size 10 and bounds from 0 to 20, Top gives 8, Bottom 18 and Middle 13, whose box runs from
// 5 to 15.
float IGraphics::BaselineOffset(const Font& font, const IText& text, const IRECT& bounds) const {
  const double a = font.AscentFraction(), d = font.DescentFraction(), size = text.mSize;
  switch (text.mVAlign) {
    case EVAlign::Top:
      return static_cast<float>(bounds.T + a * size);
    case EVAlign::Bottom:
      return static_cast<float>(bounds.B + d * size);
    case EVAlign::Middle:
      break;
  }
  // The ascender-to-descender box centred on the rectangle's middle.
  return static_cast<float>(bounds.MH() + 0.5 * (a + d) * size);
}

namespace {

// An advance of 30 in bounds from 0 to 100 starts at 0, 70 or 35 for Near, Far and Center. Text
// wider than the bounds is not clipped: Far overhangs on the left, Center on both sides.
float TextStartX(const IText& text, const IRECT& bounds, double advance) {
  switch (text.mAlign) {
    case EAlign::Near:
      return bounds.L;
    case EAlign::Far:
      return static_cast<float>(bounds.R - advance);
    case EAlign::Center:
      break;
  }
  return static_cast<float>(bounds.MW() - 0.5 * advance);
}

} // namespace

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) {
  if (!str || !*str) return;
  const Font* font = FindFont(text.mFont);
  if (!font) return;
  GlyphRun run = font->Layout(SanitizeUtf8(str), text.mSize);
  const double x = TextStartX(text, bounds, run.advance);
  const double y = BaselineOffset(*font, text, bounds);
  // The layout is relative to its own origin, so each glyph is moved to the aligned start and
  // baseline.
  for (cairo_glyph_t& glyph : run.glyphs) {
    glyph.x += x;
    glyph.y += y;
  }
  cairo_new_path(mContext);
  cairo_set_font_face(mContext, font->CairoFace());
  // cairo wants the em size, whereas Layout was given the style's height.
  cairo_set_font_size(mContext, font->EmSize(text.mSize));
  SetSourceColor(text.mFGColor, blend);
  cairo_show_glyphs(mContext, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
}

// On entry bounds is the rectangle to align in; on success it becomes the text's box, placed by
// the same helpers as DrawText. The early returns leave it untouched.
float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const {
  if (!str || !*str) return 0.f;
  const Font* font = FindFont(text.mFont);
  if (!font) return 0.f;
  const double advance = font->Layout(SanitizeUtf8(str), text.mSize).advance;
  const float x = TextStartX(text, bounds, advance);
  const float baseline = BaselineOffset(*font, text, bounds);
  // The height depends on font and size alone, not on which characters occur.
  bounds = IRECT(x, static_cast<float>(baseline - font->AscentFraction() * text.mSize), static_cast<float>(x + advance),
                 static_cast<float>(baseline - font->DescentFraction() * text.mSize));
  return static_cast<float>(advance);
}

// --- SVG.

ISVG IGraphics::LoadSVG(const char* resourceName, const char* /*units*/, float dpi) {
  if (!resourceName) return {};
  // The cache is keyed by name alone, so dpi matters only for the load that fills the entry.
  if (const auto it = mSVGs.find(resourceName); it != mSVGs.end()) return it->second;
  const EmbeddedResource* resource = FindResource(resourceName);
  if (!resource) return {};
  ISVG svg(SvgDocument::Parse(resource->data, resource->size, dpi));
  // A document that failed to parse is not cached, and the next call tries again.
  if (svg.IsValid()) mSVGs.emplace(resourceName, svg);
  return svg;
}

void IGraphics::DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend) {
  if (!svg.IsValid() || !(svg.W() > 0.f) || !(svg.H() > 0.f)) return;
  // The smaller ratio keeps the proportions: a 100 x 50 document in 200 x 200 bounds is scaled by
  // 2 to 200 x 100, placed at the top left rather than centred.
  const double scale = std::min(bounds.W() / svg.W(), bounds.H() / svg.H());
  if (!(scale > 0.0)) return;
  cairo_new_path(mContext);
  cairo_save(mContext);
  cairo_translate(mContext, bounds.L, bounds.T);
  cairo_scale(mContext, scale, scale);
  // Painted as a group so the blend weight multiplies every alpha of the document once.
  cairo_push_group(mContext);
  svg.Document()->Render(mContext);
  cairo_pop_group_to_source(mContext);
  cairo_paint_with_alpha(mContext, BlendWeight(blend));
  cairo_restore(mContext);
  // Restoring does not bring back or clear a path, so anything left by the rendering is dropped
  // here.
  cairo_new_path(mContext);
}

} // namespace iplug::igraphics
