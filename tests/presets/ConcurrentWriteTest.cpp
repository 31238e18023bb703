// Two writers saving the same preset file at once never collide on their temporary files.
#include "UserPresetStore.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

// The contents differ in letter and length, so a file mixed from both writers equals neither.
// Which writer comes last is open, so either text passes.
TEST(WriteFileViaPartial, ConcurrentWritersLeaveOneCompleteFile) {
  const qm::test::TempFolder temp;
  const auto target = temp.Path() / "Echo.qmdpreset";
  const std::string contents[2] = {std::string(20000, 'a'), std::string(30000, 'b')};
  bool allWritten[2] = {true, true};
  const auto writer = [&](int which) {
    for (int i = 0; i < 50; ++i) {
      std::string error;
      // The write stands left of && so that it still runs after an earlier failure, while one
      // failure keeps the result false. Each thread touches its own array element.
      allWritten[which] = WriteFileViaPartial(target, contents[which], error) && allWritten[which];
    }
  };
  std::thread first(writer, 0);
  std::thread second(writer, 1);
  first.join();
  second.join();

  EXPECT_TRUE(allWritten[0]);
  EXPECT_TRUE(allWritten[1]);
  std::ifstream in(target, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(text.str() == contents[0] || text.str() == contents[1]);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1) << "no temporary file left";
}
