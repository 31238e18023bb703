// The plug-in's state through the host's component state: what a new instance stores, round trips
// into a new instance, plain parameter lists, damaged chunks, and the controller's separate slots.
#include "PresetFixture.h"

#include "StateChunk.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// Reads two digits per byte, so "e8" becomes 232, stored in a char with the same bits. A single
// digit left at the end is ignored, and a pair that does not start with a hex digit makes
// std::stoi throw.
std::vector<char> FromHex(std::string_view hex) {
  std::vector<char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// Gives the plug-in's own part of a project only. The framework's bypass flag follows it in a real
// project, so tests that need the flag append it themselves. A lower version writes the older,
// shorter layout.
std::vector<char> Chunk(const StateChunkFields& fields, int32_t version = kStateVersion) {
  std::vector<uint8_t> bytes;
  WriteStateChunk(fields, bytes, version);
  return {bytes.begin(), bytes.end()};
}

// A state as another session of the plug-in would have saved it.
StateChunkFields SavedFields() {
  // Accent, size, preset and input mode differ from those of a new instance, so a field that was
  // not restored shows. The values stand in parameter order: 250 at index 1 is kTimeL, 55 at index
  // 7 is kFeedback.
  StateChunkFields fields;
  fields.accentIndex = 2;
  fields.editorWidth = 1500;
  fields.editorHeight = 684;
  fields.presetName = "Echo";
  fields.presetModified = true;
  fields.values = {1, 250, 750, 3, 5, 0, 0, 55, 1, 6, 100, 8000, 20, -40, 0, 6, 800, 60, -6};
  fields.hostBypass = true;
  fields.inputMode = 1;
  fields.presetIsFactory = true;
  return fields;
}

// Copies the value in memory order, which matches the chunk's little-endian numbers on a
// little-endian machine.
void AppendInt32(std::vector<char>& bytes, int32_t value) {
  const char* raw = reinterpret_cast<const char*>(&value);
  bytes.insert(bytes.end(), raw, raw + sizeof value);
}

} // namespace

class StateTest : public PresetTest {};

TEST_F(StateTest, NewInstanceStoresTheGoldenChunkAndTheBypassFlag) {
  // Accent "DAW color", editor 1000 x 456, no preset, the 19 defaults, bypass off, input auto.
  const std::vector<char> golden = FromHex(
      "31534d510300000005000000e8030000c8010000000000000000000013000000"
      "00000000000000000000000000407f400000000000407f400000000000002a40"
      "0000000000002a40000000000000f03f000000000000f03f0000000000003e40"
      "000000000000000000000000000000000000000000003440000000000088d340"
      "0000000000005940000000000000000000000000000000000000000000000000"
      "0000000000007940000000000000594000000000000000000000000000000000"
      "000000000000000000000000"
      "00000000"); // the host-bypass flag the framework appends
  // Compares byte for byte, so a changed default, field order or field width fails here even if
  // writer and reader still agree with each other.
  EXPECT_EQ(instance.SaveProject(), golden);
}

TEST_F(StateTest, ProjectRoundTripRestoresEverything) {
  const StateChunkFields saved = SavedFields();
  std::vector<char> project = Chunk(saved);
  AppendInt32(project, 1);
  ASSERT_EQ(instance.RestoreProject(project), Steinberg::kResultOk);

  // The second instance starts from defaults and sees only what the first one saved, so a field
  // lost on writing cannot hide behind a value that was already there.
  Instance restored;
  ASSERT_EQ(restored.RestoreProject(instance.SaveProject()), Steinberg::kResultOk);
  QuellmoorDelay& delay = *restored.delay;
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(restored.Value(i), saved.values[size_t(i)]) << "parameter " << i;
  EXPECT_EQ(delay.GetAccentIndex(), 2);
  EXPECT_EQ(delay.GetAudioShared().inputMode, InputMode::kStereo);
  EXPECT_EQ(delay.GetStoredEditorSize().width, 1500);
  EXPECT_EQ(delay.GetStoredEditorSize().height, 684);
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Echo");
  EXPECT_TRUE(delay.Presets().IsCurrentPresetFactory());
  EXPECT_TRUE(delay.GetBypassed());
  // Checked before and after a tick, because OnIdle compares the values with the preset again and
  // must not clear a mark that came with the project.
  EXPECT_TRUE(delay.Presets().IsCurrentPresetModified()) << "the mark shows at once";
  delay.OnIdle();
  EXPECT_TRUE(delay.Presets().IsCurrentPresetModified()) << "and stays after the first tick";
  // Saving again must give the same bytes, which also covers what is not compared one by one
  // above.
  EXPECT_EQ(restored.SaveProject(), instance.SaveProject());
}

TEST_F(StateTest, OlderVersionsLeaveWhatTheyLackAtItsValue) {
  StateChunkFields saved = SavedFields();
  for (const int32_t version : {1, 2}) {
    SCOPED_TRACE("version " + std::to_string(version));
    Instance restored;
    std::vector<char> project = Chunk(saved, version);
    AppendInt32(project, 1);
    ASSERT_EQ(restored.RestoreProject(project), Steinberg::kResultOk);
    EXPECT_EQ(restored.Value(kFeedback), 55);
    // Version 1 has neither input mode nor factory flag, version 2 has the input mode only. What
    // is missing keeps the value of a new instance: auto, and not a factory preset.
    EXPECT_EQ(restored.delay->GetAudioShared().inputMode, version >= 2 ? InputMode::kStereo : InputMode::kAuto);
    EXPECT_FALSE(restored.delay->Presets().IsCurrentPresetFactory());
    // The flag's position depends on the version. A reader that expected the newest fields would
    // take the appended 1 for the input mode and find no flag behind it.
    EXPECT_TRUE(restored.delay->GetBypassed()) << "the flag behind the last field read";
  }
}

TEST_F(StateTest, PlainParameterListSetsEveryParameter) {
  std::vector<char> list;
  // One double per parameter in index order, 19 times 8 = 152 bytes, with no header and no bypass
  // flag. This too must be accepted as a project.
  std::vector<double> values{0, 100, 200, 1, 2, 0, 0, 10, 1, 3, 50, 5000, 10, 20, 0, 1, 100, 50, 6};
  for (const double value : values) {
    const char* raw = reinterpret_cast<const char*>(&value);
    list.insert(list.end(), raw, raw + sizeof value);
  }
  EXPECT_EQ(instance.RestoreProject(list), Steinberg::kResultOk);
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(instance.Value(i), values[size_t(i)]) << "parameter " << i;
}

// As in the plug-in's own chunk, a value that is not finite gives the parameter's default.
TEST_F(StateTest, NonFiniteValuesInAPlainListGiveTheDefault) {
  std::vector<double> values(kNumParams, 0.0);
  values[kTimeL] = std::numeric_limits<double>::quiet_NaN();
  values[kFeedback] = std::numeric_limits<double>::infinity();
  values[kMix] = -std::numeric_limits<double>::infinity();
  std::vector<char> list(values.size() * sizeof(double));
  std::memcpy(list.data(), values.data(), list.size());
  // Moves the left time off its default first. Otherwise skipping the bad value would look the
  // same as setting the default.
  instance.Set(kTimeL, 700);
  EXPECT_EQ(instance.RestoreProject(list), Steinberg::kResultOk);
  for (const int param : {kTimeL, kFeedback, kMix})
    EXPECT_EQ(instance.Value(param), delay.GetParam(param)->GetDefault()) << "parameter " << param;
}

TEST_F(StateTest, DamagedProjectsAreReadAsFarAsTheyGo) {
  StateChunkFields saved = SavedFields();
  // Indices 4 and 5 are kNoteR and kSync. Both lie before the cut, so they test the handling of
  // bad numbers and not of missing ones.
  saved.values[4] = std::numeric_limits<double>::quiet_NaN();
  saved.values[5] = std::numeric_limits<double>::infinity();
  std::vector<char> project = Chunk(saved);
  // 32 bytes of fixed fields, 4 for the name "Echo", ten whole values of 8 and three bytes of the
  // eleventh: 119 in all.
  project.resize(32 + 4 + 8 * 10 + 3); // cut inside value 10
  instance.Set(kMix, 10);
  // A failure result does not mean that nothing happened: the values before the cut are applied,
  // and the parameters behind it go to their defaults.
  EXPECT_EQ(instance.RestoreProject(project), Steinberg::kResultFalse);
  EXPECT_EQ(instance.Value(kTimeL), 250);
  EXPECT_EQ(instance.Value(kNoteR), 13) << "not a number: the default";
  EXPECT_EQ(instance.Value(kSync), 1) << "infinite: the default";
  EXPECT_EQ(instance.Value(kMix), 100) << "behind the cut: the default";
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "") << "preset bookkeeping untouched";
  EXPECT_EQ(delay.GetAudioShared().inputMode, InputMode::kAuto);
}

TEST_F(StateTest, RestoreRequestsRedetectionAndRestyle) {
  StateChunkFields saved = SavedFields();
  saved.inputMode = 1;
  ASSERT_EQ(instance.RestoreProject(Chunk(saved)), Steinberg::kResultOk);
  // Taking the request also clears it, so the check after the second restore sees only what that
  // restore raised.
  EXPECT_TRUE(delay.TakeRestyleRequest()) << "accent 5 became 2";
  EXPECT_FALSE(delay.GetAudioShared().redetectRequest) << "auto became stereo";

  // The same state except for the input mode, so only the change to auto can raise the detection
  // request, and the unchanged accent must not ask for a restyle.
  saved.inputMode = 0;
  ASSERT_EQ(instance.RestoreProject(Chunk(saved)), Steinberg::kResultOk);
  EXPECT_TRUE(delay.GetAudioShared().redetectRequest) << "stereo became auto";
  EXPECT_FALSE(delay.TakeRestyleRequest()) << "the accent stayed";
}

TEST_F(StateTest, ControllerStateSlotsLeaveTheComponentStateAlone) {
  ASSERT_EQ(instance.RestoreProject(Chunk(SavedFields())), Steinberg::kResultOk);
  const std::vector<char> before = instance.SaveProject();
  auto garbage = vst3host::MakeHostObject<vst3host::MemoryStream>(std::vector<char>(64, '\x7f'));
  // The controller accepts the bytes and reports success but uses none of them. Project data
  // travels through the component alone, so its saved state must be identical afterwards.
  EXPECT_EQ(instance.controller->setState(garbage.Get()), Steinberg::kResultOk);
  EXPECT_EQ(instance.controller->setComponentState(garbage.Get()), Steinberg::kResultOk);
  auto written = vst3host::MakeHostObject<vst3host::MemoryStream>();
  EXPECT_EQ(instance.controller->getState(written.Get()), Steinberg::kResultOk);
  EXPECT_TRUE(written->Bytes().empty());
  EXPECT_EQ(instance.SaveProject(), before);
}

TEST_F(StateTest, HostStateThreadAndUiThreadShareThePresetSafely) {
  delay.Presets().LoadFactoryPreset("Ping and pong");
  iplug::IByteChunk saved;
  // Saved while "Ping and pong" is loaded. Each restore brings back the same name, so the final
  // check holds in whatever order the two threads finish.
  ASSERT_TRUE(delay.SerializeState(saved));
  std::thread hostStateThread([&] {
    for (int i = 0; i < 200; ++i) {
      delay.UnserializeState(saved, 0);
      iplug::IByteChunk chunk;
      delay.SerializeState(chunk);
    }
  });
  // Runs at the same time as the restores: the tick and the two getters read the preset's name and
  // mark while the other thread replaces and saves them.
  for (int i = 0; i < 200; ++i) {
    delay.OnIdle();
    (void)delay.Presets().GetCurrentPresetName();
    (void)delay.Presets().IsCurrentPresetModified();
  }
  // The join comes before the last check, so the name is read when no restore can still be under
  // way.
  hostStateThread.join();
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Ping and pong");
}
