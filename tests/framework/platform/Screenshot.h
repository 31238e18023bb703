// A PNG of what an X11 window shows, children included, for tests to leave behind when they fail.
#pragma once

#include <string>

// Xlib's own types, declared here so that its macros stay out of the test's other headers.
struct _XDisplay;

namespace iplug::test {

// Writes the window's picture to `path`; false when the window cannot be read.
bool SaveScreenshot(_XDisplay* display, unsigned long window, const std::string& path);

// Saves the window into the test's temporary folder under the running test's name, and says where.
void SaveFailureScreenshot(_XDisplay* display, unsigned long window);

} // namespace iplug::test
