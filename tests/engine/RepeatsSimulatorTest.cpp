// Tests of the repeats prediction: echo times and sides, stop rules, cut-off estimates, cancellation.
#include "RepeatsSimulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Every test starts from this request and changes only what it is about. Fields not set here, such
// as driveDb, keep the defaults of RepeatsRequest.
RepeatsRequest MakeRequest(double leftSec, double rightSec, double feedback, bool pingPong) {
  RepeatsRequest request;
  request.settings.timeLeftSec = leftSec;
  request.settings.timeRightSec = rightSec;
  request.settings.feedback = feedback;
  request.settings.pingPong = pingPong ? EchoRouting::kPingPong : EchoRouting::kSeparateLines;
  request.settings.feedbackExponent = 0.5;
  request.settings.feedbackCompress = 0.371;
  // These two cut values count as off: the tests expect no low cut at 20 Hz, and at 20000 Hz no
  // narrowing beyond that of the tone filter. Tests of either filter must set a value inside this
  // range.
  request.settings.lowCutHz = 20.0;
  request.settings.highCutHz = 20000.0;
  request.settings.toneHz = 16000.0;
  request.settings.wobble = 1.0;
  return request;
}

// Uses a new simulator for each call, so no state passes between predictions. The empty callback
// means the run can't be cancelled. A failed run is reported but doesn't stop the test, so callers
// check the size before they index.
std::vector<RepeatInfo> Simulate(const RepeatsRequest& request) {
  RepeatsSimulator simulator;
  std::vector<RepeatInfo> results;
  EXPECT_TRUE(simulator.Simulate(request, results, {}));
  return results;
}

struct ExpectedEcho {
  double timeSec;
  bool right;
  int32_t index;
};

// Compares only the first echoes, since the length of a run depends on its levels; tests that care
// about the end check the size themselves. The ASSERT leaves this helper only, and the calling
// test goes on.
void ExpectEchoesStartWith(const std::vector<RepeatInfo>& results, const std::vector<ExpectedEcho>& expected) {
  ASSERT_GE(results.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(results[i].timeSec, expected[i].timeSec, 1e-12);
    EXPECT_EQ(results[i].right, expected[i].right);
    EXPECT_EQ(results[i].index, expected[i].index);
  }
}

TEST(RepeatsSimulator, PingPongEchoesAlternateSidesAndSharePasses) {
  // The right echo comes 0.5 s after the left one that feeds it, and the loop takes 0.25 + 0.5 =
  // 0.75 s. So left falls at 0.25, 1.0 and 1.75, right at 0.75 and 1.5, and each left and right
  // pair shares one index.
  const auto results = Simulate(MakeRequest(0.25, 0.5, 0.5, true));
  ExpectEchoesStartWith(results,
                        {{0.25, false, 1}, {0.75, true, 1}, {1.0, false, 2}, {1.5, true, 2}, {1.75, false, 3}});
}

TEST(RepeatsSimulator, TwoLinesWithEqualTimesGiveLeftBeforeRight) {
  const auto results = Simulate(MakeRequest(0.2, 0.2, 0.5, false));
  ExpectEchoesStartWith(results, {{0.2, false, 1}, {0.2, true, 1}, {0.4, false, 2}, {0.4, true, 2}});
}

TEST(RepeatsSimulator, TwoLinesWithDifferentTimesComeInArrivalOrder) {
  const auto results = Simulate(MakeRequest(0.3, 0.2, 0.5, false));
  // At 0.6 s the second left echo (2 * 0.3) meets the third right echo (3 * 0.2). Left is listed
  // first although its index is lower, so index alone doesn't give the order.
  ExpectEchoesStartWith(results, {{0.2, true, 1}, {0.3, false, 1}, {0.4, true, 2}, {0.6, false, 2}, {0.6, true, 3}});
}

TEST(RepeatsSimulator, WithoutFeedbackTwoLinesStopAfterBothSecondEchoesAreQuiet) {
  const auto results = Simulate(MakeRequest(0.2, 0.2, 0.0, false));
  ASSERT_EQ(results.size(), 4u);
  EXPECT_GT(results[0].levelDb, -12.0);
  EXPECT_GT(results[1].levelDb, -12.0);
  EXPECT_LT(results[2].levelDb, -100.0);
  EXPECT_LT(results[3].levelDb, -100.0);
}

TEST(RepeatsSimulator, WithoutFeedbackPingPongStopsAtTheQuietSecondLeftEcho) {
  const auto results = Simulate(MakeRequest(0.2, 0.2, 0.0, true));
  // The right echo comes at 0.2 + 0.2 = 0.4 s. With no feedback the next left echo is silent, and
  // that one quiet echo ends the run, so no second right echo is listed.
  ExpectEchoesStartWith(results, {{0.2, false, 1}, {0.4, true, 1}, {0.6, false, 2}});
  ASSERT_EQ(results.size(), 3u);
  // The left echo reaches the right line unchanged: both sides arrive at the same level.
  EXPECT_NEAR(results[1].levelDb, results[0].levelDb, 0.5);
  EXPECT_LT(results[2].levelDb, -100.0);
}

TEST(RepeatsSimulator, EchoesFadeWithFeedbackUntilQuiet) {
  const auto results = Simulate(MakeRequest(0.1, 0.1, 0.3, false));
  ASSERT_GE(results.size(), 6u);
  // Equal times make the list alternate left and right, so the entry two places back is the
  // previous echo of the same side.
  for (size_t i = 2; i < results.size(); ++i) EXPECT_LT(results[i].levelDb, results[i - 2].levelDb) << i;
  EXPECT_LT(results.back().levelDb, -48.0);
  EXPECT_GE(results[results.size() - 3].levelDb, -48.0); // the run ends at the first quiet pair
}

TEST(RepeatsSimulator, FiltersOffGiveNoCutOffs) {
  RepeatsRequest request = MakeRequest(0.1, 0.1, 0.5, false);
  // With the tone filter at 0 as well, nothing limits the band: the low estimate becomes 0 and the
  // high one infinity, rather than the outer values from MakeRequest.
  request.settings.toneHz = 0.0;
  for (const RepeatInfo& echo : Simulate(request)) {
    EXPECT_EQ(echo.lowCutHz, 0.0);
    EXPECT_EQ(echo.highCutHz, std::numeric_limits<double>::infinity());
  }
}

TEST(RepeatsSimulator, CutOffsNarrowWithEveryPass) {
  // k passes through a first-order low-pass at fc are 3 dB down at fc * sqrt(2^(1/k) - 1); through a
  // second-order Butterworth high-pass at fc at fc / (2^(1/k) - 1)^(1/4).
  RepeatsRequest request = MakeRequest(0.1, 0.1, 0.6, false);
  request.settings.lowCutHz = 200.0;
  const auto results = Simulate(request);
  ASSERT_GE(results.size(), 6u);
  for (const RepeatInfo& echo : results) {
    // One pass gives the filter's own frequency. For k = 2 the root is sqrt(0.4142) = 0.6436, so
    // the high estimate drops to about 10.3 kHz, while the low one rises to 200 / 0.802 = about
    // 249 Hz.
    const double k = echo.index;
    EXPECT_NEAR(echo.highCutHz, 16000.0 * std::sqrt(std::pow(2.0, 1.0 / k) - 1.0), 1e-6) << k;
    EXPECT_NEAR(echo.lowCutHz, 200.0 / std::pow(std::pow(2.0, 1.0 / k) - 1.0, 0.25), 1e-9) << k;
  }
  // Entries 0 and 2 are the first and second left echo, so this compares one pass with two.
  EXPECT_LT(results[2].highCutHz, results[0].highCutHz);
  EXPECT_GT(results[2].lowCutHz, results[0].lowCutHz);
}

TEST(RepeatsSimulator, HighCutAndToneTogetherAreThreeDecibelsDownAtTheEstimate) {
  RepeatsRequest request = MakeRequest(0.1, 0.1, 0.6, false);
  request.settings.highCutHz = 5000.0;
  for (const RepeatInfo& echo : Simulate(request)) {
    // Checks the estimate by its definition instead of a formula: over all passes the two
    // low-passes together must halve the power, which is ln 2 here. For one pass that is at about
    // 4.6 kHz, below the 5 kHz of the high cut alone.
    const double f = echo.highCutHz;
    const double attenuation =
        echo.index * (std::log(1.0 + (f / 5000.0) * (f / 5000.0)) + std::log(1.0 + (f / 16000.0) * (f / 16000.0)));
    EXPECT_NEAR(attenuation, std::log(2.0), 1e-9) << echo.index;
  }
}

TEST(RepeatsSimulator, ShortestDelaysAreClampedToOneMillisecond) {
  // A time of 0 must behave like 1 ms. At 48 kHz the 1440 sample burst lasts 30 ms, so echoes this
  // close overlap heavily and the first must still get a usable level.
  for (const double timeSec : {0.001, 0.0}) {
    const auto results = Simulate(MakeRequest(timeSec, timeSec, 0.5, false));
    ASSERT_GE(results.size(), 2u) << timeSec;
    EXPECT_DOUBLE_EQ(results[0].timeSec, 0.001);
    EXPECT_GT(results[0].levelDb, -12.0);
  }
}

TEST(RepeatsSimulator, CancelAtOnceGivesFalseWithoutResults) {
  RepeatsSimulator simulator;
  // Starts with one entry, so the empty list at the end shows that a cancelled run clears what the
  // caller passed in.
  std::vector<RepeatInfo> results{RepeatInfo{}};
  int calls = 0;
  EXPECT_FALSE(simulator.Simulate(MakeRequest(0.5, 0.5, 0.5, false), results, [&] { return ++calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(results.empty());
}

TEST(RepeatsSimulator, CancelIsAskedEvery4096Samples) {
  RepeatsSimulator simulator;
  std::vector<RepeatInfo> results;
  // The callback counts but never cancels, because calls stays above zero.
  int calls = 0;
  // Burst 1440 samples, window 1680: the quiet third echo (0.3 s, sample 14400) closes at 16080.
  EXPECT_TRUE(simulator.Simulate(MakeRequest(0.1, 0.1, 0.0, true), results, [&] { return ++calls < 0; }));
  // A fifth call would come at sample 16384, after the run has closed at 16080. Changing the
  // burst, the window or the interval changes this count.
  EXPECT_EQ(calls, 4); // at samples 0, 4096, 8192 and 12288
}

TEST(RepeatsSimulator, EverySimulationStartsFromAClearedChain) {
  RepeatsSimulator simulator;
  const RepeatsRequest request = MakeRequest(0.15, 0.25, 0.7, false);
  std::vector<RepeatInfo> first;
  std::vector<RepeatInfo> between;
  std::vector<RepeatInfo> again;
  ASSERT_TRUE(simulator.Simulate(request, first, {}));
  // This run differs in times, routing and feedback, so anything it left in the delay lines or
  // filters would show up in the third run.
  ASSERT_TRUE(simulator.Simulate(MakeRequest(0.3, 0.3, 0.9, true), between, {}));
  ASSERT_TRUE(simulator.Simulate(request, again, {}));
  EXPECT_EQ(first, again);
}

TEST(RepeatsSimulator, WobbleDoesNotChangeThePrediction) {
  RepeatsRequest still = MakeRequest(0.2, 0.3, 0.5, false);
  still.settings.wobble = 0.0;
  RepeatsRequest wobbling = still;
  wobbling.settings.wobble = 2.0;
  // Exact equality is intended: the worker starts no simulation when only wobble changes, which is
  // right only while wobble has no effect at all.
  EXPECT_EQ(Simulate(still), Simulate(wobbling));
}

TEST(RepeatsSimulator, MoreDriveSaturatesTheFirstEcho) {
  RepeatsRequest clean = MakeRequest(0.2, 0.2, 0.0, false);
  RepeatsRequest driven = clean;
  driven.driveDb = 18.0;
  // The drive gain is divided out again after the clip: a hotter drive only compresses.
  EXPECT_LT(Simulate(driven)[0].levelDb, Simulate(clean)[0].levelDb);
}

} // namespace
