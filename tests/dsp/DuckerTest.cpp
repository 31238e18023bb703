// Ducker: attack, hold and release times, the trigger level, clamps and the idle short-cut.
#include "Ducker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kFs = 48000.0;

Ducker Prepared(double depthDb, double releaseMs, double sampleRate = kFs) {
  Ducker d;
  d.Prepare(sampleRate);
  d.SetParams(depthDb, releaseMs);
  return d;
}

int SamplesUntil(Ducker& d, double key, bool (*done)(double gainDb), int limit) {
  for (int n = 1; n <= limit; ++n) {
    d.Process(key);
    if (done(d.GetGainDb())) return n;
  }
  return -1;
}

TEST(Ducker, AttackFallsWithA5msTimeConstant) {
  Ducker d = Prepared(12.0, 400.0);
  for (int n = 0; n < 240; ++n) d.Process(0.5);
  EXPECT_NEAR(d.GetGainDb(), -12.0 * (1.0 - std::exp(-1.0)), 0.05);
  for (int n = 0; n < 4800; ++n) d.Process(0.5);
  EXPECT_NEAR(d.GetGainDb(), -12.0, 1e-6);
  EXPECT_NEAR(d.Process(0.5), std::pow(10.0, -12.0 / 20.0), 1e-6);
}

TEST(Ducker, HoldsThenRecoversOverTheReleaseTime) {
  struct Case {
    double releaseMs, usedMs;
  };
  for (const Case c : {Case{400.0, 400.0}, Case{10.0, 50.0}, Case{5000.0, 2000.0}, Case{std::nan(""), 400.0}}) {
    SCOPED_TRACE(c.releaseMs);
    Ducker d = Prepared(12.0, c.releaseMs);
    for (int n = 0; n < 4800; ++n) d.Process(0.5);
    // The trigger lasts until the 50 ms peak decay falls under a tenth of the 3 s envelope,
    // ln 10 / (1/2400 - 1/144000) = 5620 samples, then the gain stays down for the 100 ms hold.
    const int held = SamplesUntil(
        d, 0.0, [](double g) { return g > -11.99; }, 48000);
    EXPECT_NEAR(held, 5620 + 4800, 40); // plus the first steps of the recovery
    // Recovery with a third of the release time: 95 % of the way back after the release time.
    const int recovered = SamplesUntil(
        d, 0.0, [](double g) { return g > -12.0 * std::exp(-3.0); }, 200000);
    EXPECT_NEAR(recovered, c.usedMs * 48.0, c.usedMs * 0.5);
    SamplesUntil(
        d, 0.0, [](double g) { return g == 0.0; }, 400000);
    EXPECT_EQ(d.Process(0.0), 1.0);
  }
}

TEST(Ducker, QuietKeysNeverTrigger) {
  Ducker d = Prepared(24.0, 400.0);
  for (int n = 0; n < 48000; ++n) EXPECT_EQ(d.Process(std::pow(10.0, -70.0 / 20.0) * (n % 2 ? 1 : -1)), 1.0);
  for (int n = 0; n < 1000; ++n) EXPECT_EQ(d.Process(std::nan("")), 1.0);
}

TEST(Ducker, DepthZeroIsIdleAndTurningItDownLetsTheGainRecover) {
  Ducker off = Prepared(0.0, 400.0);
  for (int n = 0; n < 1000; ++n) EXPECT_EQ(off.Process(1.0), 1.0);
  Ducker nan = Prepared(std::nan(""), 400.0);
  EXPECT_EQ(nan.Process(1.0), 1.0);

  Ducker d = Prepared(12.0, 50.0);
  for (int n = 0; n < 4800; ++n) d.Process(0.5);
  d.SetParams(0.0, 50.0);
  EXPECT_LT(d.Process(0.5), 1.0); // no new trigger, but the gain comes back gradually
  EXPECT_GT(SamplesUntil(
                d, 0.5, [](double g) { return g == 0.0; }, 96000),
            0);
  EXPECT_EQ(d.Process(0.5), 1.0);
}

TEST(Ducker, BadRatesCountAs48k) {
  for (double rate : {0.0, -1.0, std::nan("")}) {
    Ducker d = Prepared(12.0, 400.0, rate);
    Ducker reference = Prepared(12.0, 400.0);
    for (int n = 0; n < 20000; ++n) {
      const double key = n < 5000 ? 0.5 : 0.0;
      ASSERT_EQ(d.Process(key), reference.Process(key)) << rate;
    }
  }
}

} // namespace
