// The test entry point keeps every test away from the real home folder and the network.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Harness, HomeAndDataFoldersAreTemporary) {
  const std::string temp = std::filesystem::temp_directory_path().string();
  for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
    const char* value = std::getenv(name);
    ASSERT_NE(value, nullptr) << name;
    EXPECT_EQ(std::string(value).rfind(temp, 0), 0u) << name << "=" << value;
  }
}

TEST(Harness, UpdateFeedPointsAtLoopback) {
  const char* url = std::getenv("PELLOQUINE_UPDATES_URL");
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(std::string(url).rfind("http://127.0.0.1:", 0), 0u) << url;
}
