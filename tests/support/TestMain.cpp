// Test entry point: fences every test off from the real home folder and from the network.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);

  const qm::test::TempFolder home;
  const auto dataHome = home.Path() / "data";
  std::filesystem::create_directories(dataHome);
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  // Port 9 (discard) on loopback: nothing listens, so an update request fails at once.
  // Tests that exercise the update check start their own loopback server and override this.
  setenv("PELLOQUINE_UPDATES_URL", "http://127.0.0.1:9/feed.json", 1);
  for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
    unsetenv(proxy);

  return RUN_ALL_TESTS();
}
