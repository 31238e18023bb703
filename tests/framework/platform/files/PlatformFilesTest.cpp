// The platform's file services: reading only small regular files, atomic replacement, the user data folder.
#include "PlatformFiles.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace iplug {
namespace {

namespace fs = std::filesystem;
using qm::test::ScopedEnvironment;

// Checks reading, atomic writing and the data folder lookup against real files and environment
// variables. Each file test works in its own temporary folder, where mFile does not exist at
// first. The writer takes a function that turns a random number into the temporary file's suffix;
// the suffixes made here end in this mark, so HasTemporaryFiles can spot leftovers after a write.
// The lookup tests change variables through scoped objects, whose nesting decides which value is
// in force.
constexpr char kSuffixMark[] = ".being-written";

// The value 7 gives ".7.being-written"; the mark comes last because HasTemporaryFiles looks at the
// end of the name.
std::string TestSuffix(std::uint64_t randomValue) { return "." + std::to_string(randomValue) + kSuffixMark; }
// Ignores the random value, so a test can predict the temporary name and occupy it beforehand.
std::string FixedSuffix(std::uint64_t) { return kSuffixMark; }

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before the next line runs.
void WriteBytes(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// A file that cannot be opened reads as empty here, so compare with non-empty content to prove
// that it exists.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at the folder's direct entries, not into subfolders.
bool HasTemporaryFiles(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with(kSuffixMark)) return true;
  }
  return false;
}

class PlatformFiles : public testing::Test {
protected:
  qm::test::TempFolder mTemp;
  // Must stay below mTemp: members are initialised in the order of their declaration.
  const fs::path mFile = mTemp.Path() / "file";
};

TEST_F(PlatformFiles, ReadsFilesUpToTheLimitWhole) {
  // A missing file gives no value, while the empty file below gives an empty string.
  EXPECT_FALSE(ReadSmallFile(mFile, 100));
  WriteBytes(mFile, "");
  EXPECT_EQ(ReadSmallFile(mFile, 100), "");
  // The explicit length keeps the zero byte, where a plain literal would end after "a". Zero, CR
  // LF and 0xFF must all come back unchanged.
  const std::string binary("a\0\r\n\xFF", 5);
  WriteBytes(mFile, binary);
  EXPECT_EQ(ReadSmallFile(mFile, 100), binary);
  WriteBytes(mFile, std::string(100, 'x'));
  EXPECT_EQ(ReadSmallFile(mFile, 100), std::string(100, 'x'));
  // The limit is inclusive: 100 bytes pass at 100, and at 99 the read fails instead of returning a
  // shortened text.
  EXPECT_FALSE(ReadSmallFile(mFile, 99));
  EXPECT_EQ(ReadSmallFile(mFile, 1 << 20), std::string(100, 'x'));
}

TEST_F(PlatformFiles, TheSizeOnRecordIsOnlyAGuess) {
  // Files of /proc report a size of 0 and still have content.
  const std::optional<std::string> status = ReadSmallFile("/proc/self/status", 1 << 20);
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("Name:"), std::string::npos);
  // With 0 on record, a check of the reported size would pass; the limit has to apply to the bytes
  // actually read.
  EXPECT_FALSE(ReadSmallFile("/proc/self/status", 10));
}

TEST_F(PlatformFiles, ReadsOnlyRegularFiles) {
  fs::create_directory(mFile);
  EXPECT_FALSE(ReadSmallFile(mFile, 100));
  fs::remove(mFile);

  // A FIFO with no writer would block a plain open; an endless device would never end a plain read.
  ASSERT_EQ(mkfifo(mFile.c_str(), 0600), 0);
  EXPECT_FALSE(ReadSmallFile(mFile, 100));
  fs::remove(mFile);
  fs::create_symlink("/dev/zero", mFile);
  EXPECT_FALSE(ReadSmallFile(mFile, 100));
  fs::remove(mFile);

  // A link is no obstacle in itself: the type of its target decides, so this one is read and the
  // one to the device is not.
  WriteBytes(mTemp.Path() / "real", "{}");
  fs::create_symlink(mTemp.Path() / "real", mFile);
  EXPECT_EQ(ReadSmallFile(mFile, 100), "{}");
}

TEST_F(PlatformFiles, WriteCreatesMissingFoldersAndReplacesTheTarget) {
  const fs::path nested = mTemp.Path() / "a" / "b" / "file";
  ASSERT_TRUE(WriteFileAtomically(nested, "first", TestSuffix));
  EXPECT_EQ(ReadBytes(nested), "first");
  ASSERT_TRUE(WriteFileAtomically(nested, std::string("second\0", 7), TestSuffix));
  EXPECT_EQ(ReadBytes(nested), std::string("second\0", 7));
  EXPECT_FALSE(HasTemporaryFiles(nested.parent_path()));
}

TEST_F(PlatformFiles, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  // A file cannot be renamed over a directory, so everything up to that last step can succeed.
  fs::create_directory(mFile);
  WriteBytes(mFile / "inside", "kept");
  EXPECT_FALSE(WriteFileAtomically(mFile, "new", TestSuffix));
  EXPECT_TRUE(fs::is_directory(mFile));
  EXPECT_EQ(ReadBytes(mFile / "inside"), "kept");
  EXPECT_FALSE(HasTemporaryFiles(mTemp.Path()));
}

TEST_F(PlatformFiles, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  WriteBytes(mFile, "old");
  // A file size limit makes the write itself fail, as a full disk would.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default this signal ends the process; ignored, it lets the write return an error.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = previous;
  // Lowers just the soft limit, which may be raised again without privileges up to the untouched
  // hard one.
  tiny.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool written = WriteFileAtomically(mFile, "much longer than four bytes", TestSuffix);
  // The limit holds for the whole process, so it is lifted before any check can fail and print to
  // a file.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadBytes(mFile), "old");
  EXPECT_FALSE(HasTemporaryFiles(mTemp.Path()));
}

TEST_F(PlatformFiles, WriteNeverUsesATemporaryFileItDidNotCreate) {
  // A link planted where the temporary file goes must not be followed, nor removed as if it were ours.
  const fs::path victim = mTemp.Path() / "victim";
  WriteBytes(victim, "untouched");
  fs::path planted = mFile;
  // Appends without a separator, giving "file.being-written", the name that FixedSuffix leads to.
  planted += kSuffixMark;
  fs::create_symlink(victim, planted);
  EXPECT_FALSE(WriteFileAtomically(mFile, "new", FixedSuffix));
  EXPECT_EQ(ReadBytes(victim), "untouched");
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_FALSE(fs::exists(mFile));
}

TEST_F(PlatformFiles, WriteThrowsNothing) {
  // An exception from the caller's own function must also end as a plain false.
  const auto failingSuffix = [](std::uint64_t) -> std::string { throw std::bad_alloc(); };
  EXPECT_FALSE(WriteFileAtomically(mFile, "new", failingSuffix));
  EXPECT_FALSE(fs::exists(mFile));
}

TEST_F(PlatformFiles, WriteFailsWhereNoFolderCanBeMade) {
  // A regular file stands where the parent folder would have to be.
  WriteBytes(mTemp.Path() / "plain", "x");
  EXPECT_FALSE(WriteFileAtomically(mTemp.Path() / "plain" / "file", "new", TestSuffix));
  EXPECT_FALSE(WriteFileAtomically("", "new", TestSuffix));
  // Appending "" leaves a path that ends in a separator and names no file.
  EXPECT_FALSE(WriteFileAtomically(mTemp.Path() / "", "new", TestSuffix));
}

TEST(AppSupportPath, IsTheAbsoluteDataHomeOrNothing) {
  {
    // The block restores the variable before the cases below set their own.
    const ScopedEnvironment dataHome("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(AppSupportPath(), fs::path("/data/home"));
  }
  const ScopedEnvironment home("HOME", "/home/someone");
  // The cast gives the list a single element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* notAbsolute : {static_cast<const char*>(nullptr), "", "data"}) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", notAbsolute);
    EXPECT_EQ(AppSupportPath(), fs::path("/home/someone/.local/share"));
  }
  // A relative data home stays in force throughout the loop, so the result hangs on HOME alone.
  const ScopedEnvironment dataHome("XDG_DATA_HOME", "data");
  for (const char* notAbsolute : {static_cast<const char*>(nullptr), "", "someone"}) {
    const ScopedEnvironment relativeHome("HOME", notAbsolute);
    EXPECT_TRUE(AppSupportPath().empty());
  }
}

} // namespace
} // namespace iplug
