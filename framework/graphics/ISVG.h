// A parsed SVG document; an empty ISVG stands for a missing or unreadable resource.
#pragma once

#include <cairo.h>

#include <memory>

namespace iplug::igraphics {

class SvgDocument;

class ISVG {
public:
  ISVG() = default;
  explicit ISVG(std::shared_ptr<const SvgDocument> document);

  bool IsValid() const { return mDocument != nullptr; }
  float W() const { return mWidth; }
  float H() const { return mHeight; }
  const SvgDocument* Document() const { return mDocument.get(); }

private:
  std::shared_ptr<const SvgDocument> mDocument;
  float mWidth = 0.f, mHeight = 0.f;
};

// An SVG parsed by librsvg, drawn with its own fills, strokes and caps.
class SvgDocument {
public:
  // Null when the bytes do not parse or the document has no size. Lengths in physical units
  // (pt, mm, ...) become pixels at `dpi`.
  static std::shared_ptr<const SvgDocument> Parse(const unsigned char* data, size_t size, float dpi);
  ~SvgDocument();
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;

  double Width() const { return mWidth; }
  double Height() const { return mHeight; }
  // Paints the document with its top-left corner at the context's origin, one document pixel per unit.
  void Render(cairo_t* context) const;

private:
  SvgDocument() = default;
  struct Handle;
  Handle* mHandle = nullptr;
  double mWidth = 0.0, mHeight = 0.0;
};

} // namespace iplug::igraphics
