// The user preset folder: its place, name to file name mapping, choosing the file of a save,
// listing, writing and removing.
#include "UserPresetStore.h"

#include "PresetText.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using qm::test::ScopedEnvironment;

namespace {

// Shows up as "state=AQID" in a preset file.
const std::vector<uint8_t> kState{1, 2, 3};

// Writes the file directly, so a test can give it a name that does not belong to its file name.
void WritePreset(const fs::path& path, const std::string& name) {
  std::ofstream(path, std::ios::binary) << MakePresetText(kPresetFileFormat, name, kState);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Looks at one level only, and sorts because directory iteration has no defined order.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

// Both variables must be set before the test starts, as a path cannot be built from a null
// pointer. A relative data folder is ignored in favour of the one below HOME, and an empty HOME
// counts as missing, which leaves no place at all and throws.
TEST(UserPresetFolder, LivesInTheUserDataFolder) {
  const fs::path home = std::getenv("HOME");
  const fs::path dataHome = std::getenv("XDG_DATA_HOME");
  EXPECT_EQ(UserPresetFolder(), dataHome / "Quellmoor-delay" / "Presets");
  {
    const ScopedEnvironment relative("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(UserPresetFolder(), home / ".local/share/Quellmoor-delay/Presets");
  }
  {
    const ScopedEnvironment unset("XDG_DATA_HOME", nullptr);
    const ScopedEnvironment noHome("HOME", "");
    EXPECT_THROW(UserPresetFolder(), std::runtime_error);
  }
}

// Forbidden and control characters become '-', and blanks and dots at the ends go: " My/Preset?. "
// gives "My-Preset-". The limit is 80 bytes but never splits a character: 79 letters and a
// two-byte one make 81, so the last is dropped whole. Windows device names get a '-' in any case
// of letters, also when a dot follows, as in "nul.x"; COM0 and lpt10 are not such names.
TEST(PresetFileName, NamesMapToSafeFileNames) {
  const std::string e = "\xC3\xA9"; // two bytes
  const struct {
    std::string name;
    std::string stem;
  } rows[] = {
      {"", "Preset"},
      {"   ", "Preset"},
      {"...", "Preset"},
      {" My/Preset?. ", "My-Preset-"},
      {"a\\b:c*d\"e<f>g|h", "a-b-c-d-e-f-g-h"},
      {"tab\there\x01", "tab-here-"},
      {"\x7F" + e, "\x7F" + e},
      {std::string(100, 'a'), std::string(80, 'a')},
      {std::string(79, 'a') + e, std::string(79, 'a')},
      {std::string(78, 'a') + e + "zz", std::string(78, 'a') + e},
      {std::string(79, 'a') + " x", std::string(79, 'a')}, // the cut leaves a blank, which the trim removes
      {"con", "con-"},
      {"Lpt3", "Lpt3-"},
      {"nul.x", "nul.x-"},
      {"con.mix", "con.mix-"},
      {"COM0", "COM0"},
      {"lpt10", "lpt10"},
      {"CONSOLE", "CONSOLE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MakePresetFileStem(row.name, "Preset"), row.stem);
    // The extension is appended, not swapped in, so the ".x" of "nul.x-" survives.
    EXPECT_EQ(MakePresetFilePath("/p", row.name, ".qmdpreset", "Preset"), fs::path("/p") / (row.stem + ".qmdpreset"));
  }
}

// 0xFF never occurs in UTF-8, and 0xC3 needs a second byte. These names throw instead of being
// repaired, unlike file names that are only shown.
TEST(PresetFileName, MalformedUtf8IsRefused) {
  EXPECT_THROW(MakePresetFilePath("/p", "bad\xFF", ".qmdpreset", "Preset"), std::invalid_argument);
  EXPECT_THROW(MakePresetFilePath("/p", "\xC3", ".qmdpreset", "Preset"), std::invalid_argument);
}

TEST(ChoosePresetFile, ReplacesOnlyAFileHoldingTheSameName) {
  const qm::test::TempFolder temp;
  const fs::path& folder = temp.Path();
  // Only picks a path and writes nothing, so each expectation depends just on the files made
  // before it.
  const auto chosen = [&](const std::string& name) {
    return ChoosePresetFilePath(kPresetFileFormat, folder, name).filename().string();
  };
  EXPECT_EQ(chosen("Echo"), "Echo.qmdpreset") << "free";

  WritePreset(folder / "Echo.qmdpreset", "Echo");
  EXPECT_EQ(chosen("Echo"), "Echo.qmdpreset") << "holds the same name";
  EXPECT_EQ(chosen("echo"), "echo.qmdpreset") << "names are compared exactly";
  // The blank is trimmed from the file name but not from the name compared, so " Echo" meets a
  // file holding "Echo" and moves on to suffix 1.
  EXPECT_EQ(chosen(" Echo"), "Echo-1.qmdpreset") << "stray blanks are another name";

  // "a/b" and "a:b" share the stem "a-b"; the name stored inside the file decides which of them
  // may replace it.
  WritePreset(folder / "a-b.qmdpreset", "a/b");
  EXPECT_EQ(chosen("a/b"), "a-b.qmdpreset");
  EXPECT_EQ(chosen("a:b"), "a-b-1.qmdpreset");

  fs::create_directory(folder / "Dir.qmdpreset");
  EXPECT_EQ(chosen("Dir"), "Dir-1.qmdpreset") << "a directory occupies its name";

  std::ofstream(folder / "Junk.qmdpreset") << "not a preset";
  WritePreset(folder / "Junk-1.qmdpreset", "Other");
  EXPECT_EQ(chosen("Junk"), "Junk-2.qmdpreset") << "damaged and foreign files are never replaced";

  // A blank name takes the stem "Preset", and that file belongs to "Other".
  WritePreset(folder / "Preset.qmdpreset", "Other");
  EXPECT_EQ(chosen("  "), "Preset-1.qmdpreset");
}

// The plain name and the suffixes 1 to 999 are all taken. The search has to end with an exception,
// not with a path that would overwrite something.
TEST(ChoosePresetFile, FailsWhenEverySuffixIsTaken) {
  const qm::test::TempFolder temp;
  fs::create_directory(temp.Path() / "Full.qmdpreset");
  for (int i = 1; i <= 999; ++i) fs::create_directory(temp.Path() / ("Full-" + std::to_string(i) + ".qmdpreset"));
  EXPECT_THROW(ChoosePresetFilePath(kPresetFileFormat, temp.Path(), "Full"), std::runtime_error);
}

// Missing parent folders are created. The line break becomes '-' in the file name but a blank in
// the stored name.
TEST(WritePresetFile, WritesTheTextWhereTheNameBelongs) {
  const qm::test::TempFolder temp;
  const fs::path folder = temp.Path() / "not" / "yet";
  std::string error;
  ASSERT_TRUE(WritePresetFile(kPresetFileFormat, folder, "two\nwords", kState, error)) << error;
  EXPECT_EQ(FileNames(folder), std::vector<std::string>{"two-words.qmdpreset"});
  EXPECT_EQ(ReadAll(folder / "two-words.qmdpreset"), "Quellmoor-delay preset 1\nname=two words\nstate=AQID\n");

  const std::vector<uint8_t> newer{9, 9, 9};
  // The file now holds "two words", not the name passed in. The comparison has to use the name in
  // its stored form, or this save would create "two-words-1.qmdpreset".
  ASSERT_TRUE(WritePresetFile(kPresetFileFormat, folder, "two\nwords", newer, error)) << error;
  EXPECT_EQ(FileNames(folder), std::vector<std::string>{"two-words.qmdpreset"}) << "the same file again";
}

TEST(WriteFileViaPartial, FailedRenameLeavesTheTargetAndNoPartialFile) {
  const qm::test::TempFolder temp;
  const fs::path target = temp.Path() / "Echo.qmdpreset";
  // A file cannot be renamed over a folder, so the text gets written beside the target and only
  // the last step fails. The temporary file must then be removed again.
  fs::create_directories(target / "occupied");
  std::string error;
  EXPECT_FALSE(WriteFileViaPartial(target, "text", error));
  EXPECT_EQ(error, "could not write " + target.string());
  EXPECT_EQ(FileNames(temp.Path()), std::vector<std::string>{"Echo.qmdpreset"});
  EXPECT_TRUE(fs::is_directory(target / "occupied"));
}

// The new text is shorter than the old one, so any tail left from the old content would show.
TEST(WriteFileViaPartial, ReplacesTheTargetWholly) {
  const qm::test::TempFolder temp;
  const fs::path target = temp.Path() / "Echo.qmdpreset";
  std::ofstream(target) << "a much longer old content";
  std::string error;
  ASSERT_TRUE(WriteFileViaPartial(target, "new", error)) << error;
  EXPECT_EQ(ReadAll(target), "new");
  EXPECT_EQ(FileNames(temp.Path()), std::vector<std::string>{"Echo.qmdpreset"});
}

// Two filters run one after the other. ListFilesWithExtension() goes by name and type: the exact
// extension behind a non-empty stem, regular files or links to them, no sub-folders.
// ScanUserPresets() then reads each file and drops the junk and the oversized one, which leaves 7
// of 9.
TEST(UserPresetListing, ListsOnlyReadablePresetFiles) {
  const qm::test::TempFolder temp;
  const fs::path& folder = temp.Path();
  WritePreset(folder / "b.qmdpreset", "Beta");
  WritePreset(folder / "a.qmdpreset", "Zeta");
  WritePreset(folder / "a2.qmdpreset", "Zeta");
  WritePreset(folder / "c.qmdpreset", "");
  std::ofstream(folder / "bom.qmdpreset") << "\xEF\xBB\xBF" << MakePresetText(kPresetFileFormat, "Bom", kState);
  WritePreset(folder / "bad\xFF.qmdpreset", "Alpha");
  WritePreset(folder / "x.QMDPRESET", "upper-case extension");
  WritePreset(folder / ".qmdpreset", "no stem");
  WritePreset(folder / "d.qmdpreset.partial", "partial");
  fs::create_directory(folder / "sub");
  WritePreset(folder / "sub" / "s.qmdpreset", "in a sub-folder");
  fs::create_directory(folder / "dir.qmdpreset");
  ASSERT_EQ(mkfifo((folder / "fifo.qmdpreset").c_str(), 0600), 0);
  fs::create_symlink(folder / "gone", folder / "dangling.qmdpreset");
  fs::create_symlink(folder / "b.qmdpreset", folder / "link.qmdpreset");
  std::ofstream(folder / "junk.qmdpreset") << "junk";
  std::ofstream(folder / "huge.qmdpreset")
      << "Quellmoor-delay preset 1\nstate=AQID\nname=" << std::string(kMaxPresetFileBytes, 'x');

  std::vector<std::string> listed;
  for (const fs::path& path : ListFilesWithExtension(folder, ".qmdpreset")) listed.push_back(path.filename().string());
  // Sorted here for the comparison, since the listing itself goes by directory order.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"a.qmdpreset", "a2.qmdpreset", "b.qmdpreset", "bad\xFF.qmdpreset",
                                              "bom.qmdpreset", "c.qmdpreset", "huge.qmdpreset", "junk.qmdpreset",
                                              "link.qmdpreset"}));

  std::vector<std::string> names;
  // Sorted by preset name, not file name, with capitals before small letters, so "c" comes last.
  // Equal names all stay: "Beta" appears twice, once through the link, and "c" comes from the file
  // stem because the stored name is empty.
  for (const PresetRecord& preset : ScanUserPresets(kPresetFileFormat, folder)) names.push_back(preset.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Beta", "Bom", "Zeta", "Zeta", "c"}));
}

TEST(UserPresetListing, MissingFolderOrFileGivesAnEmptyList) {
  const qm::test::TempFolder temp;
  EXPECT_TRUE(ListFilesWithExtension(temp.Path() / "missing", ".qmdpreset").empty());
  std::ofstream(temp.Path() / "file") << "x";
  EXPECT_TRUE(ListFilesWithExtension(temp.Path() / "file", ".qmdpreset").empty());
  // Holds only while no test leaves a file in the user folder, which is why the next test removes
  // its own.
  EXPECT_TRUE(ListUserPresets().empty()); // the test's own data folder holds no presets yet
}

// Saves and lists through the real folder lookup instead of a temporary folder. The count of 1
// requires the folder to be empty beforehand.
TEST(UserPresetListing, FindsPresetsInTheUserFolder) {
  std::string error;
  ASSERT_TRUE(WritePresetFile(kPresetFileFormat, UserPresetFolder(), "Mine", kState, error)) << error;
  const std::vector<PresetRecord> presets = ListUserPresets();
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0].name, "Mine");
  EXPECT_EQ(presets[0].state, kState);
  EXPECT_EQ(presets[0].path, UserPresetFolder() / "Mine.qmdpreset");
  // Cleans up the shared folder; the test for an empty list relies on it when tests run repeatedly
  // or in another order.
  ASSERT_TRUE(RemoveFile(presets[0].path, error));
}

// Deleting a file that is already gone counts as a failure, although std::filesystem::remove()
// reports no error for it. The message gives only the file name, not the whole path.
TEST(RemovePresetFile, RemovingTwiceFails) {
  const qm::test::TempFolder temp;
  const fs::path path = temp.Path() / "Echo.qmdpreset";
  WritePreset(path, "Echo");
  std::string error;
  EXPECT_TRUE(RemoveFile(path, error));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(RemoveFile(path, error));
  EXPECT_EQ(error, "could not delete Echo.qmdpreset");
}
