// A private X server for one test: Xvfb on a display number it picks itself, stopped at the end
// (or with the test's last X connection, should the test die).
#pragma once

#include <sys/types.h>
#include <string>

namespace iplug::test {

class XvfbServer {
public:
  // Starts the server and points DISPLAY at it; Display() is empty when it could not start.
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& Display() const { return mDisplay; }

private:
  pid_t mPid = -1;
  std::string mDisplay;
};

} // namespace iplug::test
