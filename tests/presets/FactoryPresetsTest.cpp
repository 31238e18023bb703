// The factory presets: the shipped texts match their tables, and the list is built once, sorted.
#include "FactoryPresets.h"

#include "PresetText.h"
#include "StateChunk.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// One row holds the source values from which a shipped text is rebuilt.
struct FactoryTable {
  const char* name;
  std::vector<double> values; // parameters 0 to 17; "Output" is not stored
};

// Rows pair with kFactoryPresetTexts by index, so both keep the same order. The values need every
// digit: writing 500 for 500.0000000000001 changes the stored double and so the text.
const FactoryTable kTables[] = {
    {"Ping and pong",
     {0, 782, 500.0000000000001, 7, 13, 1, 1, 14.967077522514991, 1, 4.302003926967093, 432.80312154832836,
      5761.122526941207, 170.75991533673294, 0, 0, 2.020408007042514, 399.9999999999999, 100}},
    {"Warm and wide delay",
     {0, 782, 500.0000000000001, 13, 13, 1, 1, 27.106649434621357, 0, 12.001982620810388, 179.7070940229647,
      4500.000000000001, 122.48705363920654, 49.82457483318665, 0, 3.29320626172158, 399.9999999999999, 100}},
};

} // namespace

TEST(FactoryPresets, ShippedTextsAreBuiltFromTheirTables) {
  ASSERT_EQ(std::size(kTables), kFactoryPresetTexts.size());
  for (size_t i = 0; i < std::size(kTables); ++i) {
    SCOPED_TRACE(kTables[i].name);
    StateChunkFields fields;
    fields.accentIndex = 5;
    fields.presetName = kTables[i].name;
    fields.values = kTables[i].values;
    std::vector<uint8_t> state;
    // Version 2 has no factory flag, and the shipped texts hold that layout; another version gives
    // other bytes and the comparison fails.
    WriteStateChunk(fields, state, 2);
    // Prints the text to ship when a table changes.
    EXPECT_EQ(MakePresetText(kPresetFileFormat, kTables[i].name, state), kFactoryPresetTexts[i]);
  }
}

TEST(FactoryPresets, AreListedByNameWithTheirStates) {
  const std::vector<PresetRecord>& presets = FactoryPresets();
  EXPECT_EQ(FactoryPresetNames(), (std::vector<std::string>{"Ping and pong", "Warm and wide delay"}));
  ASSERT_EQ(presets.size(), 2u);
  // A version-2 chunk of 18 values takes 188 bytes plus the name: 188 + 13 = 201 here, 188 + 19 =
  // 207 below.
  EXPECT_EQ(presets[0].state.size(), 201u);
  EXPECT_EQ(presets[1].state.size(), 207u);

  const auto warm = ReadStateChunk(presets[1].state, 0);
  ASSERT_TRUE(warm);
  EXPECT_EQ(warm->version, 2);
  EXPECT_EQ(warm->values[13], 49.82457483318665); // Width
  // The values are optionals, so this also proves that a stored 0 is told apart from a missing
  // value.
  EXPECT_EQ(warm->values[8], 0.0);                // Ping Pong
  EXPECT_FALSE(warm->values[18]) << "Output is not held";
  EXPECT_EQ(warm->position, 184 + 19) << "18 values, then bypass and input mode";
  for (const PresetRecord& preset : presets) EXPECT_TRUE(preset.path.empty());
}

// Equal addresses show that both threads got the same object, not two equal lists. Each thread
// writes its own slot, and the joins come before the reads.
TEST(FactoryPresets, ConcurrentFirstCallersShareOneList) {
  const std::vector<PresetRecord>* seen[2] = {};
  std::thread first([&] { seen[0] = &FactoryPresets(); });
  std::thread second([&] { seen[1] = &FactoryPresets(); });
  first.join();
  second.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0]->size(), 2u);
}
