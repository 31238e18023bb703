// Starting a detached program without a shell.
#include "TempFolder.h"
#include "UrlLauncher.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

namespace iplug::test {
namespace {

TEST(UrlLauncher, StartsTheProgramWithTheTextAsItsOneArgumentAndLeavesNoChild) {
  const qm::test::TempFolder folder;
  // A shell would split this at the blank and run the substitution; an argument vector does not.
  const auto target = folder.Path() / "made by touch; $(false) #x";
  ASSERT_TRUE(LaunchDetached("touch", target.string()));
  for (int i = 0; i < 200 && !std::filesystem::exists(target); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(target));
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1); // the opener is not our child: nothing to reap
  EXPECT_EQ(errno, ECHILD);
}

TEST(UrlLauncher, AProgramThatCannotBeFoundIsAFailure) {
  EXPECT_FALSE(LaunchDetached("no-such-opener-for-this-test", "https://example.org/"));
  EXPECT_FALSE(LaunchDetached("/nonexistent/xdg-open", "https://example.org/"));
}

} // namespace
} // namespace iplug::test
