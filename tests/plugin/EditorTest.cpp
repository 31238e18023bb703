// The plug-in's editor: the scale it opens at, the sizes states and presets bring (kept within the
// editor's range), the open flag, and the preset actions' messages in the editor's own message box.
#include "PresetFixture.h"

#include "StateChunk.h"

#include <cstring>
#include <limits>

namespace {

using iplug::igraphics::IGraphicsHeadless;
using iplug::igraphics::MessageBoxView;

// All fields but the size keep their defaults, so restoring this state also brings default values
// for the rest.
std::vector<uint8_t> StateWithEditorSize(int32_t width, int32_t height) {
  StateChunkFields fields;
  fields.editorWidth = width;
  fields.editorHeight = height;
  std::vector<uint8_t> bytes;
  WriteStateChunk(fields, bytes);
  return bytes;
}

// Copying the bytes avoids a misaligned read. There is no bounds check: four bytes must follow the
// offset.
int32_t Int32At(const std::vector<char>& bytes, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The cast is unchecked and relies on the headless graphics being the ones in use. The reference
// is good only until CloseWindow, after which GetUI returns null.
IGraphicsHeadless& OpenEditorOf(Instance& instance) {
  instance.delay->OpenWindow(nullptr);
  return static_cast<IGraphicsHeadless&>(*instance.delay->GetUI());
}

void RestoreEditorSize(Instance& instance, int32_t width, int32_t height) {
  const std::vector<uint8_t> state = StateWithEditorSize(width, height);
  // A project state is the chunk plus four trailing bytes; resize fills them with zeros, so the
  // bypass is restored as off.
  std::vector<char> project(state.begin(), state.end());
  project.resize(project.size() + 4); // the host-bypass flag
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(instance.RestoreProject(project), Steinberg::kResultOk);
}

// The editor size in the state the host would save now.
std::pair<int32_t, int32_t> SavedEditorSize(Instance& instance) {
  const std::vector<char> project = instance.SaveProject();
  // Width and height are read at bytes 12 and 16, so a change to the start of the state's layout
  // has to be repeated here.
  return {Int32At(project, 12), Int32At(project, 16)};
}

class EditorTest : public PresetTest {
protected:
  IGraphicsHeadless& OpenEditor() { return OpenEditorOf(instance); }
  void ApplyUserPreset(int32_t width, int32_t height) {
    PresetRecord record;
    record.name = "Mine";
    record.state = StateWithEditorSize(width, height);
    delay.Presets().ApplyPresetState(record, false);
  }
};

TEST_F(EditorTest, OpensAtScaleOneAndTellsTheAudioSideWhileOpen) {
  EXPECT_FALSE(delay.GetAudioShared().editorOpen);
  IGraphicsHeadless& ui = OpenEditor();
  EXPECT_TRUE(delay.GetAudioShared().editorOpen);
  EXPECT_EQ(ui.Width(), 1000);
  EXPECT_EQ(ui.Height(), 456);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.f);
  EXPECT_EQ(ui.NControls(), 61); // the background and the layout's 60 controls
  EXPECT_EQ(delay.GetEditorWidth(), 1000);
  EXPECT_EQ(delay.GetEditorHeight(), 456);
  delay.CloseWindow();
  EXPECT_FALSE(delay.GetAudioShared().editorOpen);
  EXPECT_EQ(delay.GetUI(), nullptr);
}

TEST_F(EditorTest, AStoredSizeSetsTheScaleWithinTheRange) {
  const int32_t kHuge = std::numeric_limits<int32_t>::max();
  const struct {
    int32_t width, height;
    float scale;
    std::pair<int32_t, int32_t> saved;
  } cases[] = {
      {1500, 684, 1.5f, {1500, 684}},
      {1250, 570, 1.25f, {1250, 570}},
      {1500, 700, 1.f, {1000, 456}},                 // not the editor's aspect
      {kHuge, kHuge / 1000 * 456, 2.f, {2000, 912}}, // never past 2x, and no overflow on the way
      {300, 137, 0.75f, {750, 342}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Instance fresh; // a reopened editor would come back at its last scale instead
    RestoreEditorSize(fresh, c.width, c.height);
    EXPECT_EQ(SavedEditorSize(fresh), c.saved) << "closed";
    EXPECT_FLOAT_EQ(OpenEditorOf(fresh).GetDrawScale(), c.scale);
    EXPECT_EQ(SavedEditorSize(fresh), c.saved) << "open";
    fresh.delay->CloseWindow();
  }
}

// The host asks what size its proposal becomes, then sets that size: editor and host frame must agree,
// also where the proposal in host pixels equals the logical size.
TEST_F(EditorTest, TheHostsSizeCheckAnswersTheSizeTheEditorTakes) {
  IGraphicsHeadless& ui = OpenEditor();
  for (const float screenScale : {1.f, 1.5f, 2.f, 3.f}) {
    ui.SetScreenScale(screenScale);
    for (const std::pair<int, int>& proposal : {std::pair{1000, 456}, {1250, 570}, {2000, 2000}, {10, 10}}) {
      SCOPED_TRACE(std::to_string(proposal.first) + "x" + std::to_string(proposal.second) + " @" +
                   std::to_string(screenScale));
      auto [width, height] = proposal;
      delay.ConstrainHostViewSize(width, height);
      delay.OnParentWindowResize(width, height);
      EXPECT_EQ(delay.GetEditorWidth(), width);
      EXPECT_EQ(delay.GetEditorHeight(), height);
      int again = width, againHeight = height;
      EXPECT_TRUE(delay.ConstrainHostViewSize(again, againHeight));
    }
  }
  // IGraphics::Resize passes the logical size through the other hook, at every scale.
  int width = 1000, height = 456;
  EXPECT_TRUE(delay.ConstrainEditorResize(width, height));
  EXPECT_EQ(width, 1000);
}

TEST_F(EditorTest, AHostStateLeavesAnOpenEditorAlone) {
  IGraphicsHeadless& ui = OpenEditor();
  RestoreEditorSize(instance, 1500, 684);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.f);
  EXPECT_EQ(delay.GetEditorWidth(), 1000);
  EXPECT_EQ(delay.GetStoredEditorSize().width, 1500);
}

TEST_F(EditorTest, AUserPresetBringsItsScaleWithinTheRange) {
  IGraphicsHeadless& ui = OpenEditor();
  ApplyUserPreset(1500, 684);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.5f);
  EXPECT_EQ(delay.GetEditorWidth(), 1500);
  EXPECT_EQ(delay.GetEditorHeight(), 684);
  ApplyUserPreset(1495, 682); // within 0.01 of the current scale
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.5f);
  ApplyUserPreset(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() / 1000 * 456);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 2.f);
  EXPECT_EQ(delay.GetEditorWidth(), 2000);
  delay.Presets().LoadFactoryPreset("Warm and wide delay");
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 2.f) << "factory presets keep the scale";
}

TEST_F(EditorTest, PresetMessagesShowInTheEditorsMessageBox) {
  std::vector<std::string> shown;
  iplug::igraphics::EMsgBoxResult answer = iplug::igraphics::kNO;
  OpenEditor().SetMessageBoxScript([&](const MessageBoxView& box) {
    shown.push_back(box.Caption() + ": " + box.Text() + (box.Type() == iplug::igraphics::kMB_YESNO ? " [Yes/No]" : ""));
    return box.Type() == iplug::igraphics::kMB_YESNO ? answer : iplug::igraphics::kOK;
  });
  PresetRecord foreign;
  foreign.state = {1, 2, 3, 4};
  delay.Presets().ApplyPresetState(foreign, false);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Load preset: Could not load the preset: it does not hold an Quellmoor-delay state.");

  // The answer to a question reaches the action: "No" keeps the old file, "Yes" replaces it.
  delay.Presets().SavePreset("Echo", false);
  delay.Presets().CheckPresetModified(); // takes the saved preset as its reference
  instance.Set(kFeedback, 12);
  delay.Presets().CheckPresetModified();
  ASSERT_TRUE(delay.Presets().IsCurrentPresetModified());
  delay.Presets().SavePreset("Echo", true);
  EXPECT_TRUE(delay.Presets().IsCurrentPresetModified());
  answer = iplug::igraphics::kYES;
  delay.Presets().SavePreset("Echo", true);
  EXPECT_FALSE(delay.Presets().IsCurrentPresetModified());
  EXPECT_EQ(shown.back(), "Save preset: A preset named \"Echo\" already exists. Replace it? [Yes/No]");

  delay.CloseWindow();
  shown.clear();
  delay.Presets().ApplyPresetState(foreign, false);
  EXPECT_TRUE(shown.empty()) << "no editor, no message";
}

} // namespace
