// A font loaded from embedded bytes with FreeType: metrics, glyph layout, and its cairo face.
#pragma once

#include <cairo.h>

#include <memory>
#include <string_view>
#include <vector>

namespace iplug::igraphics {

// Glyphs laid out along a baseline at x = 0, in the units of the size they were laid out for.
struct GlyphRun {
  std::vector<cairo_glyph_t> glyphs;
  double advance = 0.0;
};

class Font {
public:
  // Null when the bytes are not a font FreeType can read. The bytes must outlive the font.
  static std::unique_ptr<Font> FromMemory(const unsigned char* data, size_t size);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  cairo_font_face_t* CairoFace() const { return mCairoFace; }

  // The em size that makes the ascender-to-descender height equal to `size`.
  double EmSize(double size) const { return size * mUnitsPerEm / (mAscender - mDescender); }
  // Ascender and descender (negative) as fractions of the ascender-to-descender height.
  double AscentFraction() const { return mAscender / (mAscender - mDescender); }
  double DescentFraction() const { return mDescender / (mAscender - mDescender); }
  int UnitsPerEm() const { return mUnitsPerEm; }

  // Lays out valid UTF-8 without kerning, so measuring and drawing agree exactly. Code points the
  // font lacks are drawn as U+FFFD, or "?" when it lacks that too.
  GlyphRun Layout(std::string_view validUtf8, double size) const;

private:
  Font() = default;
  unsigned GlyphFor(char32_t codePoint) const;
  double AdvanceUnits(unsigned glyph) const;

  struct FaceHandle;
  FaceHandle* mFace = nullptr; // owned jointly with cairo's face, which may outlive this object
  cairo_font_face_t* mCairoFace = nullptr;
  double mAscender = 0.0, mDescender = 0.0;
  int mUnitsPerEm = 0;
  unsigned mFallbackGlyph = 0;
  mutable std::vector<float> mAdvanceCache; // font units per glyph index; negative = unknown
};

} // namespace iplug::igraphics
