// Echo filter: responses at the corners and in the stop band at the usual rates, switches and limits.
#include "ToneFilter.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qm::test::MeasureGainDb;

// The low cut sets the high-pass and the high cut sets the low-pass. A tone of 0 leaves the tone
// filter off.
ToneFilter Designed(double lowCutHz, double highCutHz, double toneHz, double sampleRate) {
  ToneFilter filter;
  filter.Design(lowCutHz, highCutHz, toneHz, sampleRate);
  return filter;
}

// Both filters are Butterworth prototypes taken through the prewarped bilinear transform, so with
// T = tan(pi f / fs) / tan(pi fc / fs) the high-pass has |H|^2 = T^4 / (1 + T^4) and the first-order
// low-pass |H|^2 = 1 / (1 + T^2): -3.01 dB at the corner, 12 and 6 dB per octave (steeper near Nyquist).
double ExpectedDb(bool highPass, double cutoffHz, double freqHz, double fs) {
  // Example: a 200 Hz high-pass measured at 50 Hz has t of about 0.25, so t^4 is about 0.0039 and
  // the result about -24.1 dB. At the corner t is 1 and both formulas give 10 log10(1/2) = -3.01
  // dB.
  const double t = std::tan(qm::test::kPi * freqHz / fs) / std::tan(qm::test::kPi * cutoffHz / fs);
  return highPass ? 10.0 * std::log10(std::pow(t, 4) / (1.0 + std::pow(t, 4))) : -10.0 * std::log10(1.0 + t * t);
}

TEST(ToneFilter, ResponsesAtCornerAndStopBand) {
  struct Case {
    bool highPass;
    double cutoffHz, freqHz;
  };
  // The highest cut-off, 19000 Hz, stays below 0.49 times even the lowest rate (21609 Hz at
  // 44100), so no case here is moved by that limit.
  const Case cases[] = {
      {true, 200.0, 4000.0},  {true, 200.0, 200.0},    {true, 200.0, 50.0},      {true, 2000.0, 2000.0},
      {false, 2000.0, 100.0}, {false, 2000.0, 2000.0}, {false, 2000.0, 16000.0}, {false, 19000.0, 19000.0},
  };
  for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (c.highPass ? "high-pass " : "low-pass ") << c.cutoffHz << " Hz at "
                                      << c.freqHz << " Hz, fs " << fs);
      // The filters not under test get settings that switch them off: 20 Hz for the high-pass,
      // 20000 Hz for the low-pass and 0 for the tone. The measured gain therefore belongs to one
      // filter alone.
      ToneFilter filter = c.highPass ? Designed(c.cutoffHz, 20000.0, 0.0, fs) : Designed(20.0, c.cutoffHz, 0.0, fs);
      // The lambda captures the filter by reference, so its state carries on from sample to sample
      // through the settling time and the measurement.
      const double measured = MeasureGainDb([&](double x) { return filter.Process(x); }, c.freqHz, fs);
      EXPECT_NEAR(measured, ExpectedDb(c.highPass, c.cutoffHz, c.freqHz, fs), 0.01);
      if (c.freqHz == c.cutoffHz) {
        EXPECT_NEAR(measured, -3.01, 0.01);
      }
    }
  }
}

TEST(ToneFilter, CutOffsAboveTheLimitAreDesignedAt049TimesTheRate) {
  const double fs = 48000.0;
  // 0.49 * 48000 = 23520 Hz, just under the Nyquist frequency of 24000 Hz, whereas the requested
  // 30000 Hz lies above it.
  const double limitHz = 0.49 * fs;
  ToneFilter beyond = Designed(30000.0, 0.0, 0.0, fs);
  ToneFilter atLimit = Designed(limitHz, 0.0, 0.0, fs);
  EXPECT_NEAR(MeasureGainDb([&](double x) { return beyond.Process(x); }, limitHz, fs), -3.01, 0.05);
  // 1000 Hz is far down in the stop band, about -107 dB, so agreement within 1e-9 dB there means
  // that both requests led to practically the same coefficients.
  EXPECT_NEAR(MeasureGainDb([&](double x) { return beyond.Process(x); }, 1000.0, fs),
              MeasureGainDb([&](double x) { return atLimit.Process(x); }, 1000.0, fs), 1e-9);
}

TEST(ToneFilter, ToneLowPassIsMatchedAt8kHz) {
  const ToneFilter designed = Designed(20.0, 20000.0, 16000.0, 48000.0);
  const BiquadSection& tone = designed.ToneLowPass();
  // With K = (16000 / 8000) * tan(pi * 8000 / 48000) = 1.1547, b0 and b1 are K / (1 + K) = 0.5359
  // and a1 is (K - 1) / (K + 1) = 0.0718. The gain at DC is then (b0 + b1) / (1 + a1) = 1.
  EXPECT_NEAR(tone.b0, 0.5358983848622454, 1e-15);
  EXPECT_NEAR(tone.b1, 0.5358983848622454, 1e-15);
  EXPECT_NEAR(tone.a1, 0.0717967697244908, 1e-15);
  for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
    ToneFilter filter = Designed(20.0, 20000.0, 16000.0, fs);
    EXPECT_NEAR(MeasureGainDb([&](double x) { return filter.Process(x); }, 100.0, fs), 0.0, 0.01) << fs;
  }
}

TEST(ToneFilter, SwitchesFollowTheCutOffs) {
  struct Case {
    double lowCutHz, highCutHz, toneHz;
    bool highPassOn, lowPassOn, toneOn;
  };
  // The rows sit on the switching points: the high-pass is off at 20 and on at 20.001, the
  // low-pass on at 19899 and off at 19900. The tone needs a value above 0, and NaN switches all
  // three off.
  const Case cases[] = {
      {20.0, 20000.0, 16000.0, false, false, true},
      {20.001, 19899.0, 0.0, true, true, false},
      {2000.0, 19900.0, -1.0, true, false, false},
      {0.0, 0.0, 1.0, false, false, true},
      {std::nan(""), std::nan(""), std::nan(""), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lowCutHz << " " << c.highCutHz << " " << c.toneHz);
    const ToneFilter filter = Designed(c.lowCutHz, c.highCutHz, c.toneHz, 48000.0);
    EXPECT_EQ(filter.IsHighPassOn(), c.highPassOn);
    EXPECT_EQ(filter.IsLowPassOn(), c.lowPassOn);
    EXPECT_EQ(filter.IsToneOn(), c.toneOn);
  }
}

TEST(ToneFilter, SwitchingTheToneOffKeepsItsCoefficients) {
  ToneFilter filter = Designed(20.0, 20000.0, 16000.0, 48000.0);
  const double b0 = filter.ToneLowPass().b0;
  filter.Design(20.0, 20000.0, 0.0, 48000.0);
  EXPECT_FALSE(filter.IsToneOn());
  EXPECT_EQ(filter.ToneLowPass().b0, b0);
  // With every filter off the sample comes back bit for bit, although the tone coefficients are
  // still stored.
  EXPECT_EQ(filter.Process(0.3), 0.3);
}

} // namespace
