// The update check's two files: the size limit and the temporary names of its writes.
#include "SmallFiles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pelloquine::updates {
namespace {

namespace fs = std::filesystem;

// Checks ReadSmallFile and WriteFileAtomically on real files in a temporary folder. Plain stream
// helpers prepare and inspect the bytes, so neither function is needed to judge the other.
void WriteBytes(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HasTemporaryFiles(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
  }
  return false;
}

class SmallFiles : public testing::Test {
protected:
  qm::test::TempFolder mTemp;
  // Initialised from mTemp, so it must stay declared after it. No such file exists until a test
  // makes one.
  const fs::path mFile = mTemp.Path() / "updates.json";
};

TEST_F(SmallFiles, ReadsFilesUpTo64KiBWhole) {
  EXPECT_FALSE(ReadSmallFile(mFile));
  // An empty file yields an empty string, unlike a missing one, which yields no value.
  WriteBytes(mFile, "");
  EXPECT_EQ(ReadSmallFile(mFile), "");
  WriteBytes(mFile, std::string(65536, 'x'));
  EXPECT_EQ(ReadSmallFile(mFile), std::string(65536, 'x'));
  // One byte over the limit: the file is refused, not cut to 65536 bytes.
  WriteBytes(mFile, std::string(65537, 'x'));
  EXPECT_FALSE(ReadSmallFile(mFile));
}

TEST_F(SmallFiles, WriteReplacesTheTargetAndLeavesNoTemporaryFile) {
  const fs::path nested = mTemp.Path() / "a" / "b" / "updates.json";
  ASSERT_TRUE(WriteFileAtomically(nested, "first"));
  ASSERT_TRUE(WriteFileAtomically(nested, "second"));
  EXPECT_EQ(ReadBytes(nested), "second");
  EXPECT_FALSE(HasTemporaryFiles(nested.parent_path()));
  // A folder at the target makes the replacement fail; the temporary file must be gone even then.
  fs::create_directory(mFile);
  EXPECT_FALSE(WriteFileAtomically(mFile, "new"));
  EXPECT_FALSE(HasTemporaryFiles(mTemp.Path()));
}

} // namespace
} // namespace pelloquine::updates
