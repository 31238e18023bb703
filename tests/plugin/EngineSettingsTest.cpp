// Engine settings built from the parameters and a tempo.
#include "DelayFixture.h"

#include <cmath>
#include <limits>

// A synced time is a number of beats at the tempo: note 13 lasts one beat, so 90 BPM gives 60 / 90
// = 2/3 s, and note 18 lasts four, so 30 BPM gives 8 s. Tempos of 0, 1 and NaN all give the 0.5 s
// of 120 BPM, so an unusable tempo never reaches the division.
TEST_F(DelayTest, SyncedTimesFollowTheNoteAndTheTempo) {
  struct Case {
    double note, tempo, seconds;
  } cases[] = {
      {13, 120, 0.5},      {13, 0, 0.5},  {13, 1, 0.5},  {13, std::numeric_limits<double>::quiet_NaN(), 0.5},
      {13, 90, 2.0 / 3.0}, {18, 60, 4.0}, {18, 30, 8.0}, {0, 120, 1.0 / 48.0},
  };
  for (const auto& c : cases) {
    Set(kNoteL, c.note);
    EXPECT_DOUBLE_EQ(delay->GetEngineSettings(c.tempo).timeLeftSec, c.seconds) << c.note << " at " << c.tempo;
  }
}

TEST_F(DelayTest, UnsyncedTimesAreMillisecondsAndLinkCopiesTheLeftSide) {
  Set(kSync, 0);
  Set(kTimeL, 500);
  Set(kTimeR, 250);
  Set(kLink, 0);
  EngineSettings s = delay->GetEngineSettings(120);
  EXPECT_EQ(s.timeLeftSec, 0.5);
  EXPECT_EQ(s.timeRightSec, 0.25);
  Set(kLink, 1);
  s = delay->GetEngineSettings(120);
  EXPECT_EQ(s.timeRightSec, 0.5);
  Set(kTimeL, 1);
  EXPECT_EQ(delay->GetEngineSettings(120).timeLeftSec, 0.001);

  // Both notes are set while Link is still on, so turning it off must bring back the right side's
  // own value: note 18, four beats at 120 BPM, is 2 s.
  Set(kSync, 1);
  Set(kNoteL, 10);
  Set(kNoteR, 18);
  s = delay->GetEngineSettings(120);
  EXPECT_EQ(s.timeRightSec, s.timeLeftSec); // Link on: Note R has no effect
  Set(kLink, 0);
  EXPECT_EQ(delay->GetEngineSettings(120).timeRightSec, 2.0);
}

TEST_F(DelayTest, OtherFieldsAreTheParametersInEngineUnitsPlusFixedConstants) {
  Set(kFeedback, 95);
  Set(kWobble, 200);
  Set(kPingPong, 0.5); // a switch snaps: 0.5 rounds to on
  Set(kLowCut, 300);
  Set(kHighCut, 5000);
  const EngineSettings s = delay->GetEngineSettings(120);
  EXPECT_EQ(s.feedback, 0.95);
  EXPECT_EQ(s.wobble, 2.0);
  EXPECT_EQ(s.pingPong, EchoRouting::kPingPong);
  EXPECT_EQ(s.lowCutHz, 300);
  EXPECT_EQ(s.highCutHz, 5000);
  // No parameter set above feeds these three values.
  EXPECT_EQ(s.feedbackExponent, 0.5);
  EXPECT_EQ(s.feedbackCompress, 0.371);
  EXPECT_EQ(s.toneHz, 16000);
  EXPECT_EQ(delay->GetEngineSettings(120), s); // same inputs, same record
}
