// An update check on a temporary maker folder whose cache already holds a feed; it never fetches.
#pragma once

#include "SmallFiles.h"
#include "TempFolder.h"
#include "UpdateCheck.h"
#include "UpdateFeed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pelloquine::controls::test {

class AnnouncingUpdateCheck {
public:
  static constexpr std::int64_t kNow = 1734000000;

  // The cached feed announces `version` for this product (nothing newer than 1.2.1 announces nothing).
  explicit AnnouncingUpdateCheck(const std::string& version = "1.3.0") {
    const std::string feed = R"({"quellmoor-delay":{"version":")" + version + R"(","page":"/quellmoor-delay"}})";
    EXPECT_TRUE(updates::WriteFileAtomically(mFolder / "updates.json", updates::FormatCacheText({kNow - 60, feed})));
    mCheck = MakeCheck();
  }

  // A check on this maker folder, as every instance of the plug-in makes one.
  std::unique_ptr<updates::UpdateCheck> MakeCheck() const {
    updates::UpdateCheck::Config config;
    config.productKey = "quellmoor-delay";
    config.currentVersion = "1.2.1";
    config.folder = mFolder;
    config.now = [] { return kNow; };
    config.fetch = [](const std::string&, std::stop_token) { return updates::HttpResult{}; };
    return std::make_unique<updates::UpdateCheck>(std::move(config));
  }

  updates::UpdateCheck& Check() { return *mCheck; }
  std::filesystem::path MarkerPath() const { return mFolder / "updates-off"; }

private:
  qm::test::TempFolder mTemp;
  std::filesystem::path mFolder = mTemp.Path() / "Pelloquine";
  std::unique_ptr<updates::UpdateCheck> mCheck;
};

} // namespace pelloquine::controls::test
