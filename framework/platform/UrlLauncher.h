// Opening a web page with the desktop's opener, started directly (never through a shell).
#pragma once

#include <string>

namespace iplug {

// Starts `xdg-open url` as a detached process and answers whether it started. The caller has
// already checked the address (IsOpenableUrl). Does not wait for the opener and leaves no zombie.
bool LaunchUrlWithXdgOpen(const std::string& url);

// The same with another program, found on PATH; for tests.
bool LaunchDetached(const std::string& program, const std::string& argument);

} // namespace iplug
