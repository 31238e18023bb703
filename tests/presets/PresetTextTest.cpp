// Preset texts: the exact written form, what the reader accepts and refuses, and reading files.
#include "PresetText.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

// The reader compares the whole first line with this, so a trailing blank or another version
// number is refused.
const std::string kHeader = "Quellmoor-delay preset 1";
// Encodes to "AQID", the state text used throughout the tests below.
const std::vector<uint8_t> kOneTwoThree{1, 2, 3};

// The last argument is only the label that ends up in error messages; no file is opened.
bool Parse(const std::string& text, PresetRecord& record, std::string& error) {
  std::istringstream in(text);
  return ParsePresetText(kPresetFileFormat, in, record, error, "Echo.qmdpreset");
}

// Binary mode keeps the line ends exactly as given.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// CR and LF each become one blank, hence two blanks, so a name cannot break out of its line and
// start another key.
TEST(PresetText, WrittenTextIsExact) {
  const std::vector<uint8_t> state{1, 2, 3, 4};
  EXPECT_EQ(MakePresetText(kPresetFileFormat, "two\r\nlines", state), kHeader + "\nname=two  lines\nstate=AQIDBA==\n");
}

// Lines without a known key are skipped, and the last line of a key decides, for states as well:
// "AQ*D" fails to decode, then "BAUG" gives 4, 5, 6. A missing name is accepted and left empty
// here; only ReadPresetFile() has a file name to fall back on.
TEST(PresetText, ReaderAcceptsTheTextsItShould) {
  const struct {
    const char* what;
    std::string text;
    std::string name;
    std::vector<uint8_t> state;
  } rows[] = {
      {"as written", MakePresetText(kPresetFileFormat, "Echo", kOneTwoThree), "Echo", {1, 2, 3}},
      {"CR LF line ends", kHeader + "\r\nname=Echo\r\nstate=AQID\r\n", "Echo", {1, 2, 3}},
      {"no final LF", kHeader + "\nname=Echo\nstate=AQID", "Echo", {1, 2, 3}},
      {"lines in any order, blank lines, other keys",
       kHeader + "\n\nstate=AQID\nkind=x\nnoequals\n\nname=Echo\n",
       "Echo",
       {1, 2, 3}},
      {"a further equals sign stays in the name", kHeader + "\nname=a=b\nstate=AQID\n", "a=b", {1, 2, 3}},
      {"keys are exact", kHeader + "\nName=x\n name=y\nstate=AQID\n", "", {1, 2, 3}},
      {"the later name wins", kHeader + "\nname=a\nname=b\nstate=AQID\n", "b", {1, 2, 3}},
      {"invalid then valid state", kHeader + "\nstate=AQ*D\nstate=BAUG\n", "", {4, 5, 6}},
      {"a UTF-8 byte-order mark before the header",
       "\xEF\xBB\xBF" + kHeader + "\r\nname=Echo\r\nstate=AQID\r\n",
       "Echo",
       {1, 2, 3}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PresetRecord record;
    // Parsed text belongs to no file, so the parser has to clear a path left from earlier use.
    record.path = "/stale";
    std::string error;
    ASSERT_TRUE(Parse(row.text, record, error)) << error;
    EXPECT_EQ(record.name, row.name);
    EXPECT_EQ(record.state, row.state);
    EXPECT_TRUE(record.path.empty());
  }
}

// Two messages separate a wrong first line from a missing state. An empty state is valid base64
// but counts as none, and a bad later state line discards the good one before it.
TEST(PresetText, ReaderRefusesTheTextsItShould) {
  const std::string notAPreset = "not an Quellmoor-delay preset: Echo.qmdpreset";
  const std::string noState = "the preset has no readable state: Echo.qmdpreset";
  const struct {
    const char* what;
    std::string text;
    std::string error;
  } rows[] = {
      {"empty", "", notAPreset},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + kHeader + "\nstate=AQID\n", notAPreset},
      {"a byte-order mark after a blank", " \xEF\xBB\xBF" + kHeader + "\nstate=AQID\n", notAPreset},
      {"other version", "Quellmoor-delay preset 2\nstate=AQID\n", notAPreset},
      {"trailing blank on the header", kHeader + " \nstate=AQID\n", notAPreset},
      {"header only", kHeader + "\n", noState},
      {"empty state", kHeader + "\nname=Echo\nstate=\n", noState},
      {"state with a trailing blank", kHeader + "\nstate=AQID \n", noState},
      {"valid then invalid state", kHeader + "\nstate=AQID\nstate=AQ*D\n", noState},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PresetRecord record;
    std::string error;
    EXPECT_FALSE(Parse(row.text, record, error));
    EXPECT_EQ(error, row.error);
  }
}

// The header is checked before anything is stored, so the "name=x" line behind the wrong header
// must not reach the record.
TEST(PresetText, WrongHeaderLeavesTheRecordUntouched) {
  PresetRecord record;
  record.name = "Kept";
  std::string error;
  EXPECT_FALSE(Parse("something else\nname=x\nstate=AQID\n", record, error));
  EXPECT_EQ(record.name, "Kept");
}

// The name falls back to the file name without its extension, and unlike the text parser the file
// reader fills in the path.
TEST(PresetFile, EmptyNameBecomesTheFileStem) {
  const qm::test::TempFolder folder;
  const auto path = folder.Path() / "My echo.qmdpreset";
  WriteText(path, kHeader + "\nname=\nstate=AQID\n");
  PresetRecord record;
  std::string error;
  ASSERT_TRUE(ReadPresetFile(kPresetFileFormat, path, record, error)) << error;
  EXPECT_EQ(record.name, "My echo");
  EXPECT_EQ(record.path, path);
}

TEST(PresetFile, OnlySmallRegularFilesAreRead) {
  const qm::test::TempFolder folder;
  const auto fifo = folder.Path() / "fifo.qmdpreset";
  // Opening a FIFO for reading normally waits for a writer, so a reader that did not look at the
  // file type would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto directory = folder.Path() / "dir.qmdpreset";
  std::filesystem::create_directory(directory);
  const auto huge = folder.Path() / "huge.qmdpreset";
  // Header and state are valid here; the name alone fills the size limit, so only the size can
  // cause the refusal.
  WriteText(huge, kHeader + "\nstate=AQID\nname=" + std::string(kMaxPresetFileBytes, 'x') + "\n");

  for (const auto& path : {folder.Path() / "missing.qmdpreset", fifo, directory, huge}) {
    SCOPED_TRACE(path.filename().string());
    PresetRecord record;
    std::string error;
    EXPECT_FALSE(ReadPresetFile(kPresetFileFormat, path, record, error)); // a FIFO must not block here
    EXPECT_EQ(error, "not an Quellmoor-delay preset: " + path.filename().string());
    EXPECT_TRUE(record.path.empty());
  }
}

// The byte 0xFF cannot occur in UTF-8. It is replaced by U+FFFD (EF BF BD) both in the name taken
// from the stem and in the error text, while the file itself is still opened under its raw name.
TEST(PresetFile, MalformedFileNamesAreNamedSafely) {
  const qm::test::TempFolder folder;
  const auto path = folder.Path() / "bad\xFF.qmdpreset";
  WriteText(path, kHeader + "\nstate=AQID\n");
  PresetRecord record;
  std::string error;
  ASSERT_TRUE(ReadPresetFile(kPresetFileFormat, path, record, error));
  EXPECT_EQ(record.name, "bad\xEF\xBF\xBD");
  WriteText(path, "junk\n");
  EXPECT_FALSE(ReadPresetFile(kPresetFileFormat, path, record, error));
  EXPECT_EQ(error, "not an Quellmoor-delay preset: bad\xEF\xBF\xBD.qmdpreset");
}
