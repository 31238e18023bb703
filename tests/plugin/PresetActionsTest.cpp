// Loading, saving and deleting presets as the preset bar starts them, with every message they show.
#include "PresetFixture.h"

#include "Base64.h"
#include "FactoryPresets.h"
#include "PresetText.h"
#include "StateChunk.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Edit = vst3host::ComponentHandler::EditKind;

namespace {

ShownMessage Ok(std::string text, const char* caption) { return {std::move(text), caption, MessageBoxButtons::kOk}; }

// The name is expected as the plug-in cleaned it, which can differ from the name the test asked
// for.
ShownMessage Question(const std::string& name) {
  return {"A preset named \"" + name + "\" already exists. Replace it?", "Save preset", MessageBoxButtons::kYesNo};
}

fs::path PresetPath(const std::string& fileName) { return UserPresetFolder() / fileName; }

// Writes the file directly instead of through the plug-in, so a test can plant damaged state bytes
// inside a well-formed preset file. The folder has to be created first because the fixture removes
// it. The stream is a temporary, so the file is closed before the function returns.
void WriteUserPreset(const std::string& fileName, const std::string& name, const std::vector<uint8_t>& state) {
  fs::create_directories(UserPresetFolder());
  std::ofstream(PresetPath(fileName), std::ios::binary) << MakePresetText(kPresetFileFormat, name, state);
}

// Builds the state of a preset that differs visibly from a new object: accent 1, editor width
// 1500, Output -6. Tests compare whole byte vectors with it, so equal arguments must give equal
// bytes.
std::vector<uint8_t> UserState(double feedback, int32_t accent = 1) {
  StateChunkFields fields;
  fields.accentIndex = accent;
  fields.editorWidth = 1500;
  fields.editorHeight = 684;
  // Values stand in parameter order: feedback is at index 7 and Output, -6, is last.
  fields.values = {0, 300, 300, 13, 13, 0, 0, feedback, 0, 0, 20, 20000, 100, 0, 0, 0, 400, 100, -6};
  fields.inputMode = 2;
  std::vector<uint8_t> bytes;
  WriteStateChunk(fields, bytes);
  return bytes;
}

// A failed read marks the test as failed but still returns the record, so callers go on with
// whatever was filled in. The record also carries the path, which stays usable after the file is
// gone.
PresetRecord ReadBack(const std::string& fileName) {
  PresetRecord record;
  std::string error;
  EXPECT_TRUE(ReadPresetFile(kPresetFileFormat, PresetPath(fileName), record, error)) << error;
  return record;
}

} // namespace

class PresetActionsTest : public PresetTest {};

TEST_F(PresetActionsTest, FactoryPresetKeepsOutputInputModeAccentAndEditorSize) {
  instance.Set(kOutput, 3);
  // Empties the record of edits, so that the count further down covers the load alone.
  instance.handler->TakeEdits();

  delay.Presets().LoadFactoryPreset("Warm and wide delay");

  // The host is told the normalized values, whose round trip may move the last digit.
  EXPECT_NEAR(instance.Value(kWidth), 49.82457483318665, 1e-12 * 50);
  EXPECT_EQ(instance.Value(kPingPong), 0);
  EXPECT_EQ(instance.Value(kOutput), 3);
  EXPECT_EQ(delay.GetAccentIndex(), 5);
  // Width 0 is the start value: a factory preset brings no editor size.
  EXPECT_EQ(delay.GetStoredEditorSize().width, 0);
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Warm and wide delay");
  EXPECT_TRUE(delay.Presets().IsCurrentPresetFactory());
  EXPECT_FALSE(delay.Presets().IsCurrentPresetModified());
  EXPECT_TRUE(instance.TakeShown().empty());

  // One gesture per parameter, in three passes from parameter 0 to 18.
  const auto edits = instance.handler->TakeEdits();
  ASSERT_EQ(edits.size(), 3u * kNumParams);
  for (size_t i = 0; i < edits.size(); ++i) {
    // With 19 parameters there are 57 edits. Edit 20, for example, lies in the second pass and
    // must be the perform of parameter 20 % 19 = 1.
    const Edit expected = i < kNumParams ? Edit::kBegin : i < 2 * kNumParams ? Edit::kPerform : Edit::kEnd;
    EXPECT_EQ(edits[i].kind, expected) << i;
    EXPECT_EQ(edits[i].id, i % kNumParams) << i;
  }
}

TEST_F(PresetActionsTest, UserPresetKeepsOutputAndInputModeButBringsAccentAndSize) {
  WriteUserPreset("Mine.qmdpreset", "Mine", UserState(42));
  instance.Set(kOutput, 3);
  delay.Presets().LoadUserPresetByName("Mine");
  EXPECT_EQ(instance.Value(kFeedback), 42);
  // The file holds -6 for Output; the 3 set before loading has to survive.
  EXPECT_EQ(instance.Value(kOutput), 3);
  EXPECT_EQ(delay.GetAudioShared().inputMode, InputMode::kAuto);
  EXPECT_EQ(delay.GetAccentIndex(), 1);
  EXPECT_EQ(delay.GetStoredEditorSize().width, 1500);
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Mine");
  EXPECT_FALSE(delay.Presets().IsCurrentPresetFactory());
  EXPECT_EQ(delay.Presets().UserPresetNames(), std::vector<std::string>{"Mine"});
}

// A name that is not in the list is ignored silently. Messages come only when a listed preset
// cannot be read, applied or deleted.
TEST_F(PresetActionsTest, UnknownNamesDoNothing) {
  delay.Presets().LoadFactoryPreset("No such preset");
  delay.Presets().LoadUserPresetByName("No such preset");
  delay.Presets().DeleteUserPresetByName("No such preset");
  EXPECT_TRUE(instance.TakeShown().empty());
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "");
}

TEST_F(PresetActionsTest, BadUserPresetsChangeNothingAndSayWhy) {
  delay.Presets().LoadFactoryPreset("Ping and pong");
  // The whole project state is taken as the reference, so a half-applied load would show up in any
  // stored field, not just in the parameters.
  const std::vector<char> before = instance.SaveProject();

  std::vector<uint8_t> cut = UserState(42);
  // Two cut points are tried, 60 and 22 bytes, and both must be reported as damage. The foreign
  // bytes below are rejected with a different message, because they are not recognised as a state
  // of this plug-in at all.
  cut.resize(60);
  WriteUserPreset("Cut.qmdpreset", "Cut", cut);
  std::vector<uint8_t> cutHeader = UserState(42);
  cutHeader.resize(22);
  WriteUserPreset("Header.qmdpreset", "Header", cutHeader);
  WriteUserPreset("Foreign.qmdpreset", "Foreign", {1, 2, 3, 4, 5, 6, 7, 8});
  // The record is read while the file still exists. Loading by name after the removal would find
  // nothing and stay silent, so the record is what leads to the error message.
  const auto gone = ReadBack("Foreign.qmdpreset");
  delay.Presets().LoadUserPresetByName("Cut");
  delay.Presets().LoadUserPresetByName("Header");
  delay.Presets().LoadUserPresetByName("Foreign");
  fs::remove(gone.path);
  // Loading goes back to the file instead of using the state already in the record; that is why
  // the missing file is noticed.
  delay.Presets().LoadUserPresetOrShowError(gone);

  EXPECT_EQ(instance.TakeShown(),
            (std::vector<ShownMessage>{
                Ok("Could not load the preset: its state is damaged.", "Load preset"),
                Ok("Could not load the preset: its state is damaged.", "Load preset"),
                Ok("Could not load the preset: it does not hold an Quellmoor-delay state.", "Load preset"),
                Ok("Could not load the preset: not an Quellmoor-delay preset: Foreign.qmdpreset", "Load preset"),
            }));
  EXPECT_EQ(instance.SaveProject(), before) << "nothing changed, not even half";
}

TEST_F(PresetActionsTest, SaveAsWritesANewPresetAtOnce) {
  delay.Presets().LoadFactoryPreset("Ping and pong");
  // This first tick fixes the reference for the modified mark. Without it, the feedback of 61
  // would become part of the reference and the preset would not count as modified.
  delay.OnIdle();
  instance.Set(kFeedback, 61);
  delay.OnIdle();
  ASSERT_TRUE(delay.Presets().IsCurrentPresetModified());

  delay.Presets().SavePresetAsRequest("Mine");

  EXPECT_TRUE(instance.TakeShown().empty());
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Mine");
  EXPECT_FALSE(delay.Presets().IsCurrentPresetFactory());
  EXPECT_FALSE(delay.Presets().IsCurrentPresetModified());
  // The saved state names the preset itself. It must hold the new name and a cleared mark, not the
  // factory name and the modified mark that were current when the save was requested.
  const auto state = ReadStateChunk(ReadBack("Mine.qmdpreset").state, 0);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->presetName, "Mine");
  EXPECT_FALSE(state->presetIsFactory);
  EXPECT_FALSE(state->presetModified);
  EXPECT_EQ(state->values[kFeedback], 61);
}

// A save over a preset other than the current one is only noted by the request. The idle handler
// asks the question and, on Yes, writes the file.
TEST_F(PresetActionsTest, ReplacingAnotherPresetAsksOnTheNextTick) {
  WriteUserPreset("Echo.qmdpreset", "Echo", UserState(10));
  delay.Presets().LoadFactoryPreset("Ping and pong");
  instance.Set(kFeedback, 77);

  instance.answerYes = false;
  delay.Presets().SavePresetAsRequest("Echo");
  EXPECT_TRUE(instance.TakeShown().empty()) << "nothing asked before the tick";
  delay.OnIdle();
  EXPECT_EQ(instance.TakeShown(), std::vector<ShownMessage>{Question("Echo")});
  EXPECT_EQ(ReadBack("Echo.qmdpreset").state, UserState(10)) << "No keeps the file";
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Ping and pong");
  // Answering No also drops the waiting save, so a second tick has nothing left to ask.
  delay.OnIdle();
  EXPECT_TRUE(instance.TakeShown().empty()) << "the question is asked once";

  instance.answerYes = true;
  // This makes "Other" the current preset. "Echo" is therefore still a different preset, and
  // saving over it has to ask again.
  delay.Presets().SavePresetAsRequest("Other"); // a new name: saved at once, without a question
  delay.Presets().SavePresetAsRequest("Echo");
  delay.OnIdle();
  EXPECT_EQ(instance.TakeShown(), std::vector<ShownMessage>{Question("Echo")});
  EXPECT_EQ(ReadStateChunk(ReadBack("Echo.qmdpreset").state, 0)->values[kFeedback], 77);
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Echo");
}

// There is room for one waiting save: the request for B replaces the one for A. The scripted
// answer is Yes, so A's unchanged file shows that its request was dropped and not carried out
// unasked.
TEST_F(PresetActionsTest, OnlyTheLastWaitingSaveIsAsked) {
  WriteUserPreset("A.qmdpreset", "A", UserState(1));
  WriteUserPreset("B.qmdpreset", "B", UserState(2));
  delay.Presets().SavePresetAsRequest("A");
  delay.Presets().SavePresetAsRequest("B");
  delay.OnIdle();
  EXPECT_EQ(instance.TakeShown(), std::vector<ShownMessage>{Question("B")});
  EXPECT_EQ(ReadBack("A.qmdpreset").state, UserState(1));
}

TEST_F(PresetActionsTest, SavingTheCurrentUserPresetOverwritesWithoutAsking) {
  WriteUserPreset("Echo.qmdpreset", "Echo", UserState(10));
  delay.Presets().LoadUserPresetByName("Echo");
  instance.Set(kFeedback, 33);
  // Echo is both the current preset and a user preset, so the file is written within this call; no
  // tick is needed before reading it back.
  delay.Presets().SavePresetAsRequest("Echo");
  EXPECT_TRUE(instance.TakeShown().empty());
  EXPECT_EQ(ReadStateChunk(ReadBack("Echo.qmdpreset").state, 0)->values[kFeedback], 33);
}

TEST_F(PresetActionsTest, StrayBlanksDoNotReplaceAnotherPresetUnasked) {
  WriteUserPreset("Echo.qmdpreset", "Echo", UserState(10));
  instance.answerYes = false;
  // Blanks are trimmed before the name is compared with existing presets. Otherwise this would
  // pass as a new name and be saved without a question.
  delay.Presets().SavePresetAsRequest("  Echo\t");
  delay.OnIdle();
  EXPECT_EQ(instance.TakeShown(), std::vector<ShownMessage>{Question("Echo")});
  EXPECT_EQ(ReadBack("Echo.qmdpreset").state, UserState(10));
  // Counts the files in the folder; a save under an evasive file name would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(UserPresetFolder()), {}), 1) << "no Echo-1 either";
}

TEST_F(PresetActionsTest, FailedSaveRestoresThePresetAndItsMark) {
  delay.Presets().LoadFactoryPreset("Ping and pong");
  delay.OnIdle();
  instance.Set(kFeedback, 61);
  delay.OnIdle();
  ASSERT_TRUE(delay.Presets().IsCurrentPresetModified());
  // A file where the folder should be: nothing can be written into it.
  fs::create_directories(UserPresetFolder().parent_path());
  // With a plain file at the folder's path, no preset file can be opened below it. The next
  // fixture's remove_all clears it away, as it removes files and folders alike.
  std::ofstream(UserPresetFolder()) << "in the way";

  delay.Presets().SavePresetAsRequest("Mine");

  EXPECT_EQ(instance.TakeShown(),
            std::vector<ShownMessage>{Ok(
                "Could not save the preset: could not write " + PresetPath("Mine.qmdpreset").string(), "Save preset")});
  // The name, the factory flag and the mark must all return to their values from before the
  // attempt, since a saved state carries the new name and a cleared mark.
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Ping and pong");
  EXPECT_TRUE(delay.Presets().IsCurrentPresetFactory());
  EXPECT_TRUE(delay.Presets().IsCurrentPresetModified());
  // The tick works out the mark again. It stays set only if the reference values were restored
  // too, not just the flag.
  delay.OnIdle();
  EXPECT_TRUE(delay.Presets().IsCurrentPresetModified());
}

TEST_F(PresetActionsTest, NamesThatCannotBeFileNamesAreReported) {
  delay.Presets().LoadFactoryPreset("Ping and pong");
  // The byte 0xFF can never occur in UTF-8. The name is refused before any file is written, and
  // the current preset stays as it was.
  delay.Presets().SavePresetAsRequest("bad\xFF");
  EXPECT_EQ(instance.TakeShown(),
            std::vector<ShownMessage>{Ok("Could not save the preset: the name is not valid UTF-8", "Save preset")});
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Ping and pong");
}

TEST_F(PresetActionsTest, DeleteRemovesTheFileButKeepsTheCurrentPreset) {
  WriteUserPreset("Echo.qmdpreset", "Echo", UserState(10));
  delay.Presets().LoadUserPresetByName("Echo");
  // Taken before the deletion, to keep the path for the checks and for the second attempt.
  const PresetRecord listed = ReadBack("Echo.qmdpreset");

  delay.Presets().DeleteUserPresetByName("Echo");
  EXPECT_FALSE(fs::exists(listed.path));
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Echo");
  EXPECT_TRUE(instance.TakeShown().empty());

  // The record bypasses the lookup by name, which would do nothing here, and so reaches the
  // failing deletion and its message.
  delay.Presets().DeletePresetOrShowError(listed);
  EXPECT_EQ(
      instance.TakeShown(),
      std::vector<ShownMessage>{Ok("Could not delete the preset: could not delete Echo.qmdpreset", "Delete preset")});

  // Echo is still the current user preset, so saving needs no question and no tick even though its
  // file is gone.
  delay.Presets().SavePresetAsRequest("Echo");
  EXPECT_TRUE(fs::exists(listed.path)) << "saving it again recreates the file at once";
}

TEST_F(PresetActionsTest, WithoutAnEditorNothingIsShownAndNothingReplaced) {
  WriteUserPreset("Echo.qmdpreset", "Echo", UserState(10));
  // Removing the message box stands for closing the editor. A question that cannot be asked counts
  // as No: the scripted answer is still Yes, yet the file must stay unchanged after the tick.
  delay.Presets().SetMessageBox(nullptr);
  delay.Presets().SavePresetAsRequest("Echo");
  delay.OnIdle();
  EXPECT_EQ(ReadBack("Echo.qmdpreset").state, UserState(10));
  delay.Presets().LoadUserPresetByName("Missing");
  EXPECT_TRUE(instance.TakeShown().empty());
}

// The mark is worked out on the idle tick by comparing the parameters with the reference values,
// so each change below is followed by a tick before the check.
TEST_F(PresetActionsTest, ModifiedMarkFollowsEveryParameterButOutput) {
  delay.Presets().LoadFactoryPreset("Ping and pong");
  EXPECT_FALSE(delay.Presets().IsCurrentPresetModified());
  instance.Set(kMix, 50); // before the first tick: part of the reference
  delay.OnIdle();
  // Loading a preset leaves Output alone, so a change to it does not make the preset differ.
  instance.Set(kOutput, -12);
  delay.OnIdle();
  EXPECT_FALSE(delay.Presets().IsCurrentPresetModified()) << "Output never counts";
  instance.Set(kDrive, 5);
  delay.OnIdle();
  EXPECT_TRUE(delay.Presets().IsCurrentPresetModified());
}
