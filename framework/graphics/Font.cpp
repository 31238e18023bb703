// FreeType fonts from memory. The FreeType library is one per process and lives as long as the
// module: cairo keeps scaled fonts in a global cache, so a face may be released after its Font.
#include "Font.h"

#include "Unicode.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

namespace iplug::igraphics {

namespace {

// The static's initialiser runs once, on the first call. A failed FreeType start is remembered as
// null, so each later FromMemory call returns null as well.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

// cairo tells user data apart by the address of the key, not its contents.
const cairo_user_data_key_t kFaceKey{};

} // namespace

struct Font::FaceHandle {
  FT_Face face = nullptr;
};

std::unique_ptr<Font> Font::FromMemory(const unsigned char* data, size_t size) {
  FT_Library library = Library();
  if (!library || !data || size == 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) != 0) return nullptr;
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const double ascender = hhea ? hhea->Ascender : face->ascender;
  const double descender = hhea ? hhea->Descender : face->descender;
  // Both quantities become divisors, in Layout and in EmSize, so a face with zero there is
  // rejected. cairo does not hold the face yet, so it is released directly.
  if (face->units_per_EM == 0 || ascender - descender <= 0) {
    FT_Done_Face(face);
    return nullptr;
  }

  std::unique_ptr<Font> font(new Font());
  font->mFace = new FaceHandle{face};
  font->mAscender = ascender;
  font->mDescender = descender;
  font->mUnitsPerEm = face->units_per_EM;
  // Zero is a valid advance, so a negative number marks an entry not yet looked up.
  font->mAdvanceCache.assign(static_cast<size_t>(face->num_glyphs), -1.f);
  font->mCairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  // The FreeType face goes when cairo's face goes, not before.
  cairo_font_face_set_user_data(font->mCairoFace, &kFaceKey, font->mFace, [](void* p) {
    auto* handle = static_cast<FaceHandle*>(p);
    FT_Done_Face(handle->face);
    delete handle;
  });
  font->mFallbackGlyph = FT_Get_Char_Index(face, kReplacementChar);
  if (font->mFallbackGlyph == 0) font->mFallbackGlyph = FT_Get_Char_Index(face, '?');
  return font;
}

// Drops only this object's reference. The FaceHandle is freed by the user data callback once cairo
// lets go of its last one.
Font::~Font() { cairo_font_face_destroy(mCairoFace); }

unsigned Font::GlyphFor(char32_t codePoint) const {
  const unsigned glyph = FT_Get_Char_Index(mFace->face, codePoint);
  return glyph != 0 ? glyph : mFallbackGlyph;
}

double Font::AdvanceUnits(unsigned glyph) const {
  if (glyph < mAdvanceCache.size() && mAdvanceCache[glyph] >= 0.f) return mAdvanceCache[glyph];
  FT_Fixed advance = 0;
  // Unscaled advances are in font units, so one cache entry serves every text size.
  FT_Get_Advance(mFace->face, glyph, FT_LOAD_NO_SCALE, &advance);
  if (glyph < mAdvanceCache.size()) mAdvanceCache[glyph] = static_cast<float>(advance);
  return static_cast<double>(advance);
}

GlyphRun Font::Layout(std::string_view validUtf8, double size) const {
  GlyphRun run;
  // With 1000 units per em, ascender 900 and descender -300, size 24 gives an em of 20 and a
  // factor of 0.02; an advance of 500 units then moves x by 10.
  const double unitsToSize = EmSize(size) / mUnitsPerEm;
  const std::u32string codePoints = DecodeUtf8(validUtf8);
  run.glyphs.reserve(codePoints.size());
  double x = 0.0;
  for (char32_t cp : codePoints) {
    const unsigned glyph = GlyphFor(cp);
    run.glyphs.push_back({glyph, x, 0.0});
    x += AdvanceUnits(glyph) * unitsToSize;
  }
  run.advance = x;
  return run;
}

} // namespace iplug::igraphics
