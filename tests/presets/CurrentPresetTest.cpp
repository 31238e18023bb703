// The current preset's name, kind and modified mark through apply, restore, save and idle ticks.
#include "CurrentPreset.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Stands in for the 18 parameters that count: index 0 is varied, the others stay put.
std::vector<double> Params(double first) { return {first, 500, 1000}; }

} // namespace

// The limit follows the size of the reference: at 1000 a change of 0.0009 passes and 0.0011 marks,
// about one millionth. NaN on either side never marks.
TEST(CurrentPreset, ModifiedOnlyBeyondTheRelativeTolerance) {
  const struct {
    double reference;
    double now;
    bool modified;
  } rows[] = {
      {0.5, 0.5 + 5e-7, false}, {0.5, 0.5 + 2e-6, true},   {0.5, 0.5 - 2e-6, true},    {1000, 1000.0009, false},
      {1000, 1000.0011, true},  {-1000, -1000.0011, true}, {0.5, std::nan(""), false}, {std::nan(""), 0.5, false},
  };
  // A fresh object for each row, because a mark once set stays and would leak into the next row.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.reference) + " -> " + std::to_string(row.now));
    CurrentPreset preset;
    preset.Applied("Echo", false);
    EXPECT_FALSE(preset.CheckModified(Params(row.reference))) << "the first tick takes the reference";
    EXPECT_EQ(preset.CheckModified(Params(row.now)), row.modified);
    EXPECT_EQ(preset.IsModified(), row.modified);
  }
}

// Applied() only notes the name and kind; the first CheckModified() after it stores the reference,
// here 2. The return value reports a mark newly set on that tick, so the step to 3 gives true and
// the step back to 2 gives false while IsModified() stays true.
TEST(CurrentPreset, ReferenceIsTakenOnTheTickAfterTheApply) {
  CurrentPreset preset;
  preset.Applied("Echo", true);
  EXPECT_EQ(preset.Name(), "Echo");
  EXPECT_TRUE(preset.IsFactory());
  preset.CheckModified(Params(2)); // a change before the tick becomes part of the reference
  EXPECT_FALSE(preset.CheckModified(Params(2)));

  EXPECT_TRUE(preset.CheckModified(Params(3)));
  EXPECT_FALSE(preset.CheckModified(Params(2))) << "moving back keeps the mark";
  EXPECT_TRUE(preset.IsModified());

  preset.Applied("Other", false);
  EXPECT_FALSE(preset.IsModified()) << "a new apply clears the mark at once";
}

// An empty name counts as no preset, the same as a new object, so even a jump from 1 to 99 sets no
// mark.
TEST(CurrentPreset, WithoutAPresetNothingIsMarked) {
  CurrentPreset preset;
  preset.CheckModified(Params(1));
  EXPECT_FALSE(preset.CheckModified(Params(99)));
  preset.Applied("", false);
  preset.CheckModified(Params(1));
  EXPECT_FALSE(preset.CheckModified(Params(99)));
  EXPECT_FALSE(preset.IsModified());
}

// The tick after a restore takes its reference without clearing the restored mark.
TEST(CurrentPreset, RestoredMarkShowsAtOnceAndStays) {
  CurrentPreset preset;
  preset.Restored("Echo", false, true);
  EXPECT_TRUE(preset.IsModified());
  preset.CheckModified(Params(1));
  EXPECT_TRUE(preset.IsModified());
  EXPECT_EQ(preset.Get().name, "Echo");
}

TEST(CurrentPreset, FailedSaveBringsBackThePresetAndItsMark) {
  CurrentPreset preset;
  preset.Applied("Ping and pong", true);
  preset.CheckModified(Params(1));
  preset.CheckModified(Params(2));
  ASSERT_TRUE(preset.IsModified());

  // SaveStarted() switches to the new name at once and hands out the old identity and mark;
  // SaveFailed() consumes that by move.
  CurrentPreset::SaveUndo undo = preset.SaveStarted("Mine");
  const CurrentPreset::Info saving = preset.Get();
  EXPECT_EQ(saving.name, "Mine");
  EXPECT_FALSE(saving.isFactory);
  EXPECT_FALSE(saving.modified) << "the state taken for the file carries no mark";

  preset.SaveFailed(std::move(undo));
  const CurrentPreset::Info after = preset.Get();
  EXPECT_EQ(after.name, "Ping and pong");
  EXPECT_TRUE(after.isFactory);
  EXPECT_TRUE(after.modified);
  preset.CheckModified(Params(2));
  EXPECT_TRUE(preset.IsModified()) << "the next tick takes the kept mark over";
}
