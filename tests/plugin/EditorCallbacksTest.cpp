// The functions the layout hands to the editor's controls: the repeats display's snapshot, the DUCK
// ring's activity, the link copy, Sync for the TAP button and the TAPE meter's band.
#include "EditorCallbacks.h"

#include "PresetFixture.h"

#include <limits>

namespace {

using Edit = vst3host::ComponentHandler::Edit;
using EditKind = vst3host::ComponentHandler::EditKind;

// Calls the editor's helper functions directly, without opening an editor, and compares what they
// return or change. The fixture tests set parameters on a real plug-in instance, and Published
// gives them write access to the values the helpers read as coming from the audio thread. The
// other tests need no instance: the tempo check is a plain function, and the duck activity gets
// its own shared data and a clock that the test moves by hand, so nothing waits in real time.
class EditorCallbacksTest : public PresetTest {
protected:
  // What the block processing would publish; the test stands in for the audio thread.
  AudioThreadShared& Published() { return const_cast<AudioThreadShared&>(delay.GetAudioShared()); }
};

// A finite tempo above 1 is kept up to 999 and cut there. Anything else shows as 120, the value 1
// itself included, while 1.5 passes.
TEST(RepeatsDisplayTempo, IsTheHostTempoWithinReason) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double published, shown;
  } cases[] = {{140, 140}, {1, 120},    {0.5, 120}, {-3, 120},   {std::nan(""), 120},
               {inf, 120}, {-inf, 120}, {999, 999}, {5000, 999}, {1.5, 1.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RepeatsDisplayTempo(c.published), c.shown) << c.published;
}

TEST_F(EditorCallbacksTest, TheRepeatsSnapshotHoldsTheSettingsAndTimesWithinOneMsToSixSeconds) {
  instance.Set(kBypass, 1);
  instance.Set(kSync, 0);
  instance.Set(kLink, 0);
  instance.Set(kMix, 40);
  instance.Set(kWobble, 150);
  instance.Set(kTimeL, 1);
  instance.Set(kTimeR, 1500);
  RepeatsDisplayControl::Now now = MakeRepeatsNow(delay);
  EXPECT_FALSE(now.active);
  EXPECT_FALSE(now.sync);
  // No tempo has been published yet, so the fallback shows.
  EXPECT_DOUBLE_EQ(now.bpm, 120);
  EXPECT_DOUBLE_EQ(now.mixPercent, 40);
  // The knob is in percent and the display takes a factor: 150 becomes 1.5.
  EXPECT_DOUBLE_EQ(now.wobble, 1.5);
  EXPECT_DOUBLE_EQ(now.timeLms, 1);
  EXPECT_DOUBLE_EQ(now.timeRms, 1500);

  // A whole note at 1.5 bpm lasts 160 s; the display stops at 6 s. Link makes both sides the left one.
  instance.Set(kBypass, 0);
  instance.Set(kSync, 1);
  instance.Set(kLink, 1);
  instance.Set(kNoteL, 18); // "Whole"
  Published().publishedTempo = 1.5;
  now = MakeRepeatsNow(delay);
  EXPECT_TRUE(now.active);
  EXPECT_TRUE(now.sync);
  EXPECT_DOUBLE_EQ(now.bpm, 1.5);
  EXPECT_DOUBLE_EQ(now.timeLms, 6000);
  EXPECT_DOUBLE_EQ(now.timeRms, 6000);

  // An absurd tempo draws as 999 bpm: a quarter note of 60 ms, not a vanishing one.
  instance.Set(kNoteL, 13); // "1/4"
  Published().publishedTempo = std::numeric_limits<double>::infinity();
  EXPECT_DOUBLE_EQ(MakeRepeatsNow(delay).timeLms, 500) << "not finite: 120 bpm";
  // Finite but huge, so it is cut to 999 instead of falling back to 120.
  Published().publishedTempo = 1e9;
  now = MakeRepeatsNow(delay);
  EXPECT_DOUBLE_EQ(now.bpm, 999);
  EXPECT_NEAR(now.timeLms, 60000.0 / 999, 1e-9);
}

// The activity is the reduction divided by 24 dB, so 12 gives 0.5 and 30 gives 1.25. It is not
// limited here.
TEST(DuckActivity, FollowsTheReductionAndFallsToZeroWhenBlocksStop) {
  AudioThreadShared shared;
  iplug::igraphics::SteadyTimePoint now{};
  // The clock lambda reads the local variable by reference, so adding to it moves time for the
  // activity object.
  DuckActivityValue activity(shared, [&] { return now; });
  shared.duckReductionDb = 12.f;
  EXPECT_FLOAT_EQ(activity(), 0.5f) << "right after the layout: the last report";
  now += std::chrono::milliseconds(250);
  EXPECT_FLOAT_EQ(activity(), 0.5f);
  now += std::chrono::milliseconds(1);
  EXPECT_FLOAT_EQ(activity(), 0.f) << "no block for more than 250 ms";
  // A changed block counter is what counts as a sign of life; a new reduction alone would not
  // restart the 250 ms.
  shared.audioBlockCounter = 1;
  shared.duckReductionDb = 30.f;
  EXPECT_FLOAT_EQ(activity(), 1.25f) << "the knob limits it to 1";
  now += std::chrono::milliseconds(200);
  shared.audioBlockCounter = 2;
  EXPECT_FLOAT_EQ(activity(), 1.25f);
  // This is 440 ms after counter 1 was seen but only 240 ms after counter 2, so the value must
  // hold.
  now += std::chrono::milliseconds(240);
  EXPECT_FLOAT_EQ(activity(), 1.25f) << "250 ms count from the last new block";
}

TEST_F(EditorCallbacksTest, LinkingCopiesTheLeftSideToTheRightAsTwoHostGestures) {
  instance.Set(kTimeL, 640);
  instance.Set(kTimeR, 120);
  instance.Set(kNoteL, 7);
  instance.Set(kNoteR, 15);
  // Empties the record, so that the list taken below holds only what the link copy sends.
  instance.handler->TakeEdits();
  LinkCopyLeftToRight(delay);
  EXPECT_DOUBLE_EQ(instance.Value(kTimeR),
                   delay.GetParam(kTimeR)->FromNormalized(delay.GetParam(kTimeL)->GetNormalized()));
  EXPECT_NEAR(instance.Value(kTimeR), 640, 1e-9);
  EXPECT_DOUBLE_EQ(instance.Value(kNoteR), 7);
  const std::vector<Edit> edits = instance.handler->TakeEdits();
  // Two complete gestures of begin, perform and end: entries 0 to 2 belong to the time and 3 to 5
  // to the note.
  ASSERT_EQ(edits.size(), 6u);
  const EditKind kinds[] = {EditKind::kBegin, EditKind::kPerform, EditKind::kEnd};
  for (size_t i = 0; i < edits.size(); ++i) {
    EXPECT_EQ(edits[i].kind, kinds[i % 3]) << i;
    EXPECT_EQ(edits[i].id, i < 3 ? kTimeR : kNoteR) << i;
  }
  // Entry 4 is the perform step of the note gesture, and it carries a normalized value.
  EXPECT_DOUBLE_EQ(edits[4].value, delay.GetParam(kNoteL)->GetNormalized());
}

TEST_F(EditorCallbacksTest, SyncDisablesTapAndTheTapeBandIsFixed) {
  // Just below one half must still read as off.
  instance.Set(kSync, 0.49);
  EXPECT_FALSE(IsSyncOn(delay));
  instance.Set(kSync, 1);
  EXPECT_TRUE(IsSyncOn(delay));
  const auto band = TapeMeterRange();
  ASSERT_TRUE(band);
  EXPECT_FLOAT_EQ(band->first, -8.88f);
  EXPECT_FLOAT_EQ(band->second, -0.39f);
}

} // namespace
