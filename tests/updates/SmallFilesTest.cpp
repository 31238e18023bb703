// Reading small files and replacing files atomically.
#include "SmallFiles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace pelloquine::updates {
namespace {

namespace fs = std::filesystem;

// Checks ReadSmallFile and WriteFileAtomically on real files, in a temporary folder made afresh
// for each test. The read tests prepare their files with WriteBytes and the write tests look at
// results with ReadBytes, both plain streams, so neither function is judged by the other. The
// failure tests also look for leftover temporary files and for a target that is still as it was.
void WriteBytes(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at the direct entries of `folder` and not below it, so pass the folder that holds the
// target itself.
bool HasTemporaryFiles(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos)
      return true;
  }
  return false;
}

class SmallFiles : public testing::Test {
protected:
  qm::test::TempFolder mTemp;
  // Declared after mTemp because its initialiser needs the folder's path; nothing is created at
  // this path until a test does so.
  const fs::path mFile = mTemp.Path() / "updates.json";
};

TEST_F(SmallFiles, ReadsFilesUpToTheLimitWhole) {
  EXPECT_FALSE(ReadSmallFile(mFile));
  WriteBytes(mFile, "");
  EXPECT_EQ(ReadSmallFile(mFile), "");
  // The length of 5 is needed: built from the literal alone, the string would end at the zero byte
  // after 'a'.
  const std::string binary("a\0\r\n\xFF", 5);
  WriteBytes(mFile, binary);
  EXPECT_EQ(ReadSmallFile(mFile), binary);
  WriteBytes(mFile, std::string(65536, 'x'));
  EXPECT_EQ(ReadSmallFile(mFile), std::string(65536, 'x'));
  // One byte over the limit must give no result at all, not the first 65536 bytes.
  WriteBytes(mFile, std::string(65537, 'x'));
  EXPECT_FALSE(ReadSmallFile(mFile));
}

TEST_F(SmallFiles, ReadsOnlyRegularFiles) {
  fs::create_directory(mFile);
  EXPECT_FALSE(ReadSmallFile(mFile));
  fs::remove(mFile);

  // A FIFO with no writer would block a plain open; an endless device would never end a plain read.
  ASSERT_EQ(mkfifo(mFile.c_str(), 0600), 0);
  EXPECT_FALSE(ReadSmallFile(mFile));
  fs::remove(mFile);
  fs::create_symlink("/dev/zero", mFile);
  EXPECT_FALSE(ReadSmallFile(mFile));
  fs::remove(mFile);

  // A link to a regular file is read, so it is the link's target whose type counts, not the link
  // itself.
  WriteBytes(mTemp.Path() / "real.json", "{}");
  fs::create_symlink(mTemp.Path() / "real.json", mFile);
  EXPECT_EQ(ReadSmallFile(mFile), "{}");
}

TEST_F(SmallFiles, WriteCreatesMissingFoldersAndReplacesTheTarget) {
  const fs::path nested = mTemp.Path() / "a" / "b" / "updates.json";
  ASSERT_TRUE(WriteFileAtomically(nested, "first"));
  EXPECT_EQ(ReadBytes(nested), "first");
  // Seven bytes are the six letters and the zero byte, which must reach the file too.
  ASSERT_TRUE(WriteFileAtomically(nested, std::string("second\0", 7)));
  EXPECT_EQ(ReadBytes(nested), std::string("second\0", 7));
  EXPECT_FALSE(HasTemporaryFiles(nested.parent_path()));
}

TEST_F(SmallFiles, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  // A file cannot be renamed over a directory, so the write gets as far as its last step and fails
  // there.
  fs::create_directory(mFile);
  WriteBytes(mFile / "inside", "kept");
  EXPECT_FALSE(WriteFileAtomically(mFile, "new"));
  EXPECT_TRUE(fs::is_directory(mFile));
  EXPECT_EQ(ReadBytes(mFile / "inside"), "kept");
  EXPECT_FALSE(HasTemporaryFiles(mTemp.Path()));
}

TEST_F(SmallFiles, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  WriteBytes(mFile, "old");
  // A file size limit makes the write itself fail, as a full disk would.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Writing past the limit raises SIGXFSZ, which would end the test process by default; when it is
  // ignored, the write call returns an error instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = previous;
  // Lowering just the soft limit lets the process raise it again afterwards without privileges.
  tiny.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool written = WriteFileAtomically(mFile, "much longer than four bytes");
  // The limit holds for the whole process, so it is lifted before the expectations, whose own
  // output might go to a file.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadBytes(mFile), "old");
  EXPECT_FALSE(HasTemporaryFiles(mTemp.Path()));
}

TEST_F(SmallFiles, WriteFailsWhereNoFolderCanBeMade) {
  // "plain" is a regular file, so no folder can be made beneath it.
  WriteBytes(mTemp.Path() / "plain", "x");
  EXPECT_FALSE(WriteFileAtomically(mTemp.Path() / "plain" / "updates.json", "new"));
  EXPECT_FALSE(WriteFileAtomically("", "new"));
}

} // namespace
} // namespace pelloquine::updates
