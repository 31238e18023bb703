// SVG documents through librsvg.
#include "ISVG.h"

#include <librsvg/rsvg.h>

namespace iplug::igraphics {

// Turns SVG bytes into a shared, read-only document that holds one librsvg handle, and paints it
// into a cairo context. Parse settles the size once, Render reuses it as the viewport, and ISVG
// keeps a float copy that stays 0 by 0 for a null document.
ISVG::ISVG(std::shared_ptr<const SvgDocument> document) : mDocument(std::move(document)) {
  if (mDocument) {
    mWidth = static_cast<float>(mDocument->Width());
    mHeight = static_cast<float>(mDocument->Height());
  }
}

struct SvgDocument::Handle {
  RsvgHandle* rsvg = nullptr;
};

std::shared_ptr<const SvgDocument> SvgDocument::Parse(const unsigned char* data, size_t size, float dpi) {
  if (!data || size == 0) return nullptr;
  GError* error = nullptr;
  RsvgHandle* rsvg = rsvg_handle_new_from_data(data, size, &error);
  if (!rsvg) {
    if (error) g_error_free(error);
    return nullptr;
  }
  // Set before the size is queried, because physical units convert through the dpi: at 96, a width
  // of 1in gives 96 pixels. Zero, negative or NaN falls back to 72.
  rsvg_handle_set_dpi(rsvg, dpi > 0.f ? dpi : 72.0);
  gdouble width = 0.0, height = 0.0;
  const bool hasSize = rsvg_handle_get_intrinsic_size_in_pixels(rsvg, &width, &height);
  if (!hasSize || !(width > 0.0) || !(height > 0.0)) {
    g_object_unref(rsvg);
    return nullptr;
  }
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<SvgDocument> document(new SvgDocument());
  document->mHandle = new Handle{rsvg};
  document->mWidth = width;
  document->mHeight = height;
  return document;
}

SvgDocument::~SvgDocument() {
  if (mHandle) {
    g_object_unref(mHandle->rsvg);
    delete mHandle;
  }
}

void SvgDocument::Render(cairo_t* context) const {
  const RsvgRectangle viewport{0.0, 0.0, mWidth, mHeight};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(mHandle->rsvg, context, &viewport, &error) && error) g_error_free(error);
}

} // namespace iplug::igraphics
