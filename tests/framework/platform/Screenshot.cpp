// Window pictures through XGetImage, written with cairo.
#include "Screenshot.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace iplug::test {

// Fetches the window's pixels from the X server, copies them one by one into a cairo image and
// writes that as a PNG. SaveFailureScreenshot derives the path from the running test and hands the
// rest to SaveScreenshot.
bool SaveScreenshot(Display* display, unsigned long window, const std::string& path) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return false;
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(png));
  // Cairo gives the row length in bytes, padding included; the index below counts 32-bit pixels,
  // so 1600 bytes become 400.
  const int stride = cairo_image_surface_get_stride(png) / 4;
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) data[y * stride + x] = static_cast<uint32_t>(XGetPixel(image, x, y));
  // The pixels were written behind cairo's back, so it must be told before it reads them.
  cairo_surface_mark_dirty(png);
  const bool written = cairo_surface_write_to_png(png, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(png);
  XDestroyImage(image);
  return written;
}

void SaveFailureScreenshot(Display* display, unsigned long window) {
  // current_test_info() is null outside a running test, so call this from a test body or its SetUp
  // or TearDown.
  const std::string path = testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
  if (SaveScreenshot(display, window, path)) std::printf("screenshot of the failure: %s\n", path.c_str());
}

} // namespace iplug::test
