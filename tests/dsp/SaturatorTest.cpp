// Drive stage: latency, half-band taps, clip curve, drive smoothing, and agreement with the direct algorithm.
#include "Saturator.h"

#include "ReferenceSaturator.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using dsptest::ReferenceSaturator;

constexpr double kFs = 48000.0;

// A linear congruential generator with a fixed seed, so every run sees the same samples and calls
// with different amplitudes give scaled copies of one sequence. The unsigned state wraps modulo
// 2^32; scaling by 2^-31 and subtracting 1 maps it to [-1, 1), so a state of 2^31 gives 0.
std::vector<double> Noise(std::size_t frames, double amplitude) {
  std::vector<double> s(frames);
  std::uint32_t state = 7;
  for (double& v : s) v = amplitude * ((state = state * 1664525u + 1013904223u) * 0x1p-31 - 1.0);
  return s;
}

dsp::BiquadCoefficients DesignAt48k(const BiquadSpec& s) { return dsptest::DesignSpec(s, kFs); }

Saturator Prepared(double driveDb, double sampleRate = kFs) {
  Saturator s;
  s.Prepare(sampleRate);
  // The first drive set after Prepare takes effect at once, so callers get a stage with no glide
  // in progress.
  s.SetDriveDb(driveDb);
  return s;
}

TEST(Saturator, MatchesTheDirectAlgorithmAtEveryDrive) {
  const std::vector<double> input = Noise(20000, 0.7);
  for (double driveDb : {-18.0, 0.0, 6.0, 18.0}) {
    SCOPED_TRACE(driveDb);
    Saturator saturator = Prepared(driveDb);
    ReferenceSaturator reference(driveDb, kFs);
    for (std::size_t n = 0; n < input.size(); ++n) {
      const double expected = reference.Process(input[n]);
      // Only rounding differs: the fast filters sum their taps in another order.
      ASSERT_NEAR(saturator.Process(input[n]), expected, 1e-10) << n;
    }
  }
}

TEST(Saturator, OversampledClipIsLinearPhaseWithLatency31) {
  Saturator saturator = Prepared(0.0);
  std::vector<double> response;
  // At 1e-6 the power term in the clip is about 4e-18 and vanishes when added to 1, so the clip is
  // exactly linear and this is the filters' own impulse response. 63 samples cover the peak at 31
  // and 31 samples on either side.
  for (int n = 0; n < 63; ++n) response.push_back(saturator.ProcessOversampled(n == 0 ? 1e-6 : 0.0));
  for (int k = 0; k <= 31; ++k) EXPECT_NEAR(response[31 - k], response[31 + k], 1e-20) << k;
  for (int n = 0; n < 63; ++n) {
    if (n != 31) {
      EXPECT_LT(std::fabs(response[n]), response[31]) << n;
    }
  }
}

TEST(Saturator, WholeStageLagsItsEqualisersBy31Samples) {
  // In the linear range the stage is its two equalisers around a 31-sample delay: the response correlates
  // best with the equalisers' own response at lag 31.
  Saturator saturator = Prepared(0.0);
  std::vector<BiquadSection> equalisers;
  for (const BiquadSpec& spec : PreEmphasisSpecs) equalisers.emplace_back().SetCoefficients(DesignAt48k(spec));
  for (const BiquadSpec& spec : DeEmphasisSpecs) equalisers.emplace_back().SetCoefficients(DesignAt48k(spec));
  std::vector<double> stage, eq;
  for (int n = 0; n < 4000; ++n) {
    const double x = n == 0 ? 1e-6 : 0.0;
    stage.push_back(saturator.Process(x));
    double y = x;
    // Iterates by reference because Step advances each section's state; copies would filter every
    // sample from the same state.
    for (BiquadSection& section : equalisers) y = section.Step(y);
    eq.push_back(y);
  }
  int bestLag = -1;
  double best = -1e300;
  for (int lag = 0; lag < 64; ++lag) {
    double c = 0.0;
    // Correlates the stage, shifted back by lag, with the equalisers alone. The peak marks the
    // delay that the oversampling adds.
    for (std::size_t n = 0; n + lag < stage.size(); ++n) c += stage[n + lag] * eq[n];
    if (c > best) {
      best = c;
      bestLag = lag;
    }
  }
  EXPECT_EQ(bestLag, static_cast<int>(Saturator::kLatency));
}

TEST(Saturator, HalfbandTapsHaveTheirKnownValues) {
  const HalfbandTapArray& h = HalfbandTaps();
  EXPECT_EQ(h[31], 0.5);
  EXPECT_NEAR(h[30], 0.31707289287227697, 1e-16);
  EXPECT_NEAR(h[28], -0.10244251549251897, 1e-16);
  EXPECT_NEAR(h[0], -2.4015254010042647e-05, 1e-19);
  double evenSum = 0.0;
  for (std::size_t n = 0; n < h.size(); ++n) {
    // Mirror pairs must be bit-identical, n = 0 with 62 and n = 30 with 32; that symmetry is what
    // makes the filter linear phase.
    EXPECT_EQ(h[n], h[62 - n]) << n;
    if (n % 2 == 0) evenSum += h[n];
  }
  EXPECT_NEAR(evenSum, 0.5000000655, 1e-10);
}

TEST(Saturator, ClipCurveValues) {
  struct Case {
    double v, expected;
  };
  for (const Case c : {Case{0.1, 0.0995969}, Case{0.41, 0.3278517}, Case{1.0, 0.4019937}, Case{10.0, 0.4099934}}) {
    EXPECT_NEAR(Saturator::ClipCurve(c.v), c.expected, 5e-8) << c.v;
    EXPECT_EQ(Saturator::ClipCurve(-c.v), -Saturator::ClipCurve(c.v)) << c.v;
  }
  // Quiet samples skip the powers; the result is exactly what the formula gives there.
  for (double v = 1e-12; v < 2e-6; v *= 1.37) EXPECT_EQ(Saturator::ClipCurve(v), ReferenceSaturator::Clip(v)) << v;
  // Elsewhere the fast evaluation agrees with the formula to a few units in the last place.
  for (double v = 1e-6; v < 1e8; v *= 1.0007) {
    // The tolerance scales with the value. ASSERT stops at the first mismatch, which matters in a
    // loop of some 46,000 points.
    ASSERT_NEAR(Saturator::ClipCurve(v), ReferenceSaturator::Clip(v), 5e-15 * ReferenceSaturator::Clip(v)) << v;
    ASSERT_EQ(Saturator::ClipCurve(-v), -Saturator::ClipCurve(v)) << v;
  }
  // Where the formula's power overflows it gives 0, and so does the curve; NaN stays NaN.
  EXPECT_EQ(Saturator::ClipCurve(1e300), ReferenceSaturator::Clip(1e300));
  EXPECT_TRUE(std::isnan(Saturator::ClipCurve(std::nan(""))));
}

TEST(Saturator, DriveIsClampedAndSnapsOnlyAfterPrepareOrReset) {
  struct Case {
    double driveDb, gain;
  };
  for (const Case c : {Case{-24.0, 0.12589254117941673}, Case{30.0, 7.943282347242815}, Case{std::nan(""), 1.0},
                       Case{HUGE_VAL, 1.0}, Case{6.0, 1.9952623149688795}}) {
    Saturator s = Prepared(c.driveDb);
    EXPECT_DOUBLE_EQ(s.Gain(), c.gain) << c.driveDb;
  }

  Saturator s = Prepared(0.0);
  s.SetDriveDb(6.0);
  s.Process(0.0);
  const double coef = 1.0 - std::exp(-1.0 / (0.02 * kFs));
  EXPECT_NEAR(s.Gain(), 1.0 + (1.9952623149688795 - 1.0) * coef, 1e-15);
  for (int i = 0; i < 100000; ++i) s.Process(0.0);
  EXPECT_EQ(s.Gain(), s.SetDriveDb(6.0)); // the glide lands exactly on its target
  s.Reset();
  s.SetDriveDb(-6.0);
  EXPECT_DOUBLE_EQ(s.Gain(), std::pow(10.0, -6.0 / 20.0));
}

TEST(Saturator, ConstantInputDecaysToZero) {
  Saturator s = Prepared(0.0);
  double y = 1.0;
  for (int i = 0; i < 5 * 48000; ++i) y = s.Process(0.2);
  EXPECT_LT(std::fabs(y), 1e-6);
}

TEST(Saturator, DrivenSampleShowsTheRecordEqualisation) {
  auto drivenPeak = [](double freqHz) {
    Saturator s = Prepared(0.0);
    double peak = 0.0;
    for (double x : qm::test::Sine(freqHz, kFs, 24000, 0.1)) {
      s.Process(x);
      peak = std::max(peak, std::fabs(s.GetDrivenSample()));
    }
    return peak;
  };
  EXPECT_GT(drivenPeak(10000.0), drivenPeak(1000.0));
}

TEST(Saturator, BlocksOfAnySplitEqualSampleBySampleProcessing) {
  // Blocks run stage by stage in chunks of frames with wide vectors; every value must still come out bit for
  // bit as one sample at a time gives it, alone or as one of a pair, whatever the block lengths.
  const std::vector<double> left = Noise(5000, 0.8), right = Noise(5000, 0.3);
  Saturator a = Prepared(12.0), b = Prepared(-3.0);
  std::vector<double> expectedLeft, expectedRight;
  for (std::size_t n = 0; n < left.size(); ++n) {
    expectedLeft.push_back(a.Process(left[n]));
    expectedRight.push_back(b.Process(right[n]));
  }
  for (std::size_t blockFrames : {1u, 3u, 32u, 63u, 64u, 65u, 512u, 5000u}) {
    SCOPED_TRACE(blockFrames);
    Saturator pairA = Prepared(12.0), pairB = Prepared(-3.0), single = Prepared(12.0);
    std::vector<double> l = left, r = right, alone = left, drivenL(left.size()), drivenR(left.size());
    for (std::size_t start = 0; start < l.size(); start += blockFrames) {
      const auto count = static_cast<std::int32_t>(std::min(blockFrames, l.size() - start));
      Saturator::ProcessPairBlock(pairA, pairB, &l[start], &r[start], &drivenL[start], &drivenR[start], count);
      single.ProcessBlock(&alone[start], nullptr, count);
      ASSERT_EQ(pairA.GetDrivenSample(), drivenL[start + count - 1]);
    }
    for (std::size_t n = 0; n < left.size(); ++n) {
      ASSERT_EQ(l[n], expectedLeft[n]) << n;
      ASSERT_EQ(r[n], expectedRight[n]) << n;
      ASSERT_EQ(alone[n], expectedLeft[n]) << n;
    }
  }
}

TEST(Saturator, ResetBehavesLikeAFreshStageAndBadRatesCountAs48k) {
  const std::vector<double> input = Noise(3000, 0.9);
  Saturator used = Prepared(9.0);
  for (double x : input) used.Process(x);
  used.Reset();
  // The drive is set again after Reset, as in Prepared, so both stages start with the gain snapped
  // to 9 dB.
  used.SetDriveDb(9.0);
  for (double rate : {kFs, 0.0, -1.0, std::nan("")}) {
    Saturator fresh = Prepared(9.0, rate);
    // Each rate needs its own copy, since processing changes the state and the next rate must
    // start from the reset stage again.
    Saturator copy = used;
    for (double x : input) ASSERT_EQ(copy.Process(x), fresh.Process(x)) << rate;
  }
}

} // namespace
