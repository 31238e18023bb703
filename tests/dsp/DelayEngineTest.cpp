// Delay engine: echo timing and levels, ping-pong, compander, wow and flutter, clamps, and a bounded loop.
#include "DelayEngine.h"
#include "Saturator.h"

#include "AllocationCounter.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr double kFs = 48000.0;
constexpr double kLatency = 31.0;
// An impulse this small keeps the input envelope under the compander's floor, so every repeat is scaled
// by exactly feedback^0.5.
constexpr double kTiny = 1e-10;

EngineSettings Plain(double timeLeftSec, double timeRightSec, double feedback,
                     EchoRouting pingPong = EchoRouting::kSeparateLines) {
  EngineSettings s;
  s.timeLeftSec = timeLeftSec;
  s.timeRightSec = timeRightSec;
  s.feedback = feedback;
  s.pingPong = pingPong;
  s.feedbackExponent = 0.5;
  s.feedbackCompress = 0.371;
  s.lowCutHz = 20.0;
  s.highCutHz = 20000.0;
  s.toneHz = 0.0;
  s.wobble = 0.0;
  return s;
}

DelayEngine Prepared(const EngineSettings& settings, double sampleRate = kFs) {
  DelayEngine engine;
  engine.Prepare(sampleRate);
  engine.SetLatency(Saturator::kLatency);
  engine.SetParams(settings);
  return engine;
}

struct Output {
  std::vector<double> left, right;
};

Output RunFrames(DelayEngine& engine, const std::vector<double>& inL, const std::vector<double>& inR) {
  Output out;
  for (std::size_t n = 0; n < inL.size(); ++n) {
    const StereoSample s = engine.ProcessFrame(inL[n], inR[n]);
    out.left.push_back(s.left);
    out.right.push_back(s.right);
  }
  return out;
}

// Sum and centroid of the echo around `centre`: the Catmull-Rom kernel sums to 1 and reproduces linear
// functions, so a fractional echo keeps the impulse's area and sits exactly at its delay.
struct Echo {
  double area, position;
};
Echo EchoAround(const std::vector<double>& y, double centre) {
  double area = 0.0, moment = 0.0;
  const auto from = static_cast<std::size_t>(centre) - 8;
  for (std::size_t n = from; n < from + 17; ++n) {
    area += y[n];
    moment += y[n] * static_cast<double>(n);
  }
  return {area, moment / area};
}

TEST(DelayEngine, EchoesArriveAtTheDelayWithTheFeedbackLevel) {
  struct Case {
    double delaySamples, feedback;
  };
  for (const Case c : {Case{12000.0, 0.25}, Case{12000.5, 0.5}, Case{4321.25, 0.95}, Case{48.0, 0.81}}) {
    SCOPED_TRACE(testing::Message() << c.delaySamples << " samples, feedback " << c.feedback);
    DelayEngine engine = Prepared(Plain(c.delaySamples / kFs, c.delaySamples / kFs, c.feedback));
    // The drive stage delays the engine input by its latency; the engine takes that back.
    std::vector<double> in(static_cast<std::size_t>(3 * c.delaySamples + 100), 0.0);
    in[static_cast<std::size_t>(kLatency)] = kTiny;
    const Output out = RunFrames(engine, in, in);
    const double w = std::sqrt(c.feedback);
    for (int k = 1; k <= 3; ++k) {
      for (const std::vector<double>* side : {&out.left, &out.right}) {
        const Echo echo = EchoAround(*side, k * c.delaySamples);
        EXPECT_NEAR(echo.area / kTiny, std::pow(w, k - 1), 1e-6) << "echo " << k;
        EXPECT_NEAR(echo.position, k * c.delaySamples, 1e-6) << "echo " << k;
      }
    }
    if (c.delaySamples == std::floor(c.delaySamples)) {
      EXPECT_EQ(out.left[static_cast<std::size_t>(c.delaySamples)], static_cast<double>(static_cast<float>(kTiny)));
    }
  }
}

TEST(DelayEngine, TheLongestDelayEchoesOnTimeWhereTheLinesWrapAtTheRatesLength) {
  // The lines wrap at 6.05 s of the rate in use, not at their storage for 192 kHz: the second echo of a 6 s
  // delay comes after the write position went round.
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(rate);
    DelayEngine engine = Prepared(Plain(6.0, 6.0, 0.25), rate);
    const auto delay = static_cast<std::size_t>(6.0 * rate);
    std::vector<double> in(2 * delay + 10, 0.0);
    in[static_cast<std::size_t>(kLatency)] = kTiny;
    const Output out = RunFrames(engine, in, in);
    EXPECT_EQ(out.left[delay], static_cast<double>(static_cast<float>(kTiny)));
    EXPECT_EQ(out.right[2 * delay], static_cast<double>(static_cast<float>(static_cast<float>(kTiny) * 0.5)));
    EXPECT_EQ(out.left[delay - 1], 0.0);
    EXPECT_EQ(out.left[2 * delay + 1], 0.0);
  }
}

TEST(DelayEngine, DryImpulseThroughTheDriveStageEchoesExactlyOneDelayLater) {
  const std::size_t delay = 4800;
  DelayEngine engine = Prepared(Plain(delay / kFs, delay / kFs, 0.0));
  Saturator saturator;
  saturator.Prepare(kFs);
  saturator.SetDriveDb(0.0);
  std::vector<double> driven;
  for (std::size_t n = 0; n < delay + 400; ++n) driven.push_back(saturator.Process(n == 0 ? 1e-3 : 0.0));
  const Output out = RunFrames(engine, driven, driven);
  // The echo is the drive stage's response without its latency, one delay after the dry impulse.
  for (std::size_t m = 0; m < 300; ++m)
    EXPECT_NEAR(out.left[delay + m], driven[m + static_cast<std::size_t>(kLatency)], 1e-10) << m;
}

TEST(DelayEngine, PingPongAlternatesSidesAndScalesOncePerRoundTrip) {
  const double tL = 3000.0, tR = 5000.0, feedback = 0.5;
  DelayEngine engine = Prepared(Plain(tL / kFs, tR / kFs, feedback, EchoRouting::kPingPong));
  std::vector<double> inL(30000, 0.0), inR(30000, 0.0);
  inL[static_cast<std::size_t>(kLatency)] = kTiny; // the lines take the mono sum of the inputs
  const Output out = RunFrames(engine, inL, inR);

  struct Expected {
    bool right;
    double at, area;
  };
  const Expected echoes[] = {
      {false, tL, 0.5},
      {true, tL + tR, 0.5},
      {false, 2 * tL + tR, 0.5 * feedback},
      {true, 2 * tL + 2 * tR, 0.5 * feedback},
  };
  for (const Expected& e : echoes) {
    SCOPED_TRACE(e.at);
    const Echo echo = EchoAround(e.right ? out.right : out.left, e.at);
    EXPECT_NEAR(echo.area / kTiny, e.area, 1e-6);
    EXPECT_NEAR(echo.position, e.at, 1e-6);
    EXPECT_NEAR(EchoAround(e.right ? out.left : out.right, e.at).area, 0.0, 1e-20);
  }
}

TEST(DelayEngine, CompanderHoldsTheEchoesUnderTheInput) {
  // A steady tone in phase with its own echoes: at feedback 95 % a plain loop would build them up to
  // 1 / (1 - 0.95^0.5), about 40 times the input. The compander holds the recirculated part under the input
  // level, so the echo (the delayed input plus that part) stays within about twice the input.
  const double amplitude = 0.5;
  DelayEngine engine = Prepared(Plain(0.1, 0.1, 0.95));
  const std::vector<double> tone = qm::test::Sine(440.0, kFs, static_cast<std::size_t>(5 * kFs), amplitude);
  const Output out = RunFrames(engine, tone, tone);
  double lastSecondPeak = 0.0;
  for (std::size_t n = out.left.size() - static_cast<std::size_t>(kFs); n < out.left.size(); ++n)
    lastSecondPeak = std::max(lastSecondPeak, std::fabs(out.left[n]));
  EXPECT_GT(lastSecondPeak, amplitude);
  EXPECT_LT(lastSecondPeak, 2.1 * amplitude) << lastSecondPeak;
}

TEST(DelayEngine, WithoutCompressionALoudInputStillRepeats) {
  EngineSettings settings = Plain(0.01, 0.01, 0.5);
  settings.feedbackCompress = 0.0;
  DelayEngine engine = Prepared(settings);
  std::vector<double> in(1200, 0.0);
  in[static_cast<std::size_t>(kLatency)] = 1.0;
  const Output out = RunFrames(engine, in, in);
  EXPECT_GT(EchoAround(out.left, 960.0).area, 0.1);
}

// Feedback 0 and no tone filter, so the output is the flutter gain times the wow-modulated read of a 4.8 kHz
// tone. Demodulating it gives the amplitude swing (flutter) and the phase swing (wow).
struct Modulation {
  double amplitudeSwingDb, phaseSwingRad;
};
Modulation MeasureModulation(double wobble) {
  EngineSettings settings = Plain(0.1, 0.1, 0.0);
  settings.wobble = wobble;
  DelayEngine engine = Prepared(settings);
  const double freqHz = 4800.0; // 10 samples per period
  const std::vector<double> tone = qm::test::Sine(freqHz, kFs, static_cast<std::size_t>(1.5 * kFs), 0.5);
  const Output out = RunFrames(engine, tone, tone);

  double minDb = 1e9, maxDb = -1e9, minPhase = 1e9, maxPhase = -1e9;
  for (std::size_t n = static_cast<std::size_t>(0.2 * kFs); n + 10 < out.left.size(); ++n) {
    std::complex<double> z = 0.0;
    for (std::size_t k = n; k < n + 10; ++k)
      z += out.left[k] * std::polar(1.0, -2.0 * qm::test::kPi * freqHz * k / kFs);
    minDb = std::min(minDb, qm::test::Db(std::abs(z)));
    maxDb = std::max(maxDb, qm::test::Db(std::abs(z)));
    minPhase = std::min(minPhase, std::arg(z));
    maxPhase = std::max(maxPhase, std::arg(z));
  }
  return {(maxDb - minDb) / 2.0, (maxPhase - minPhase) / 2.0};
}

TEST(DelayEngine, WobbleSetsWowAndFlutterDepth) {
  const double wowDepthSamples = 0.2555539791509497;
  const double radiansPerSample = 2.0 * qm::test::kPi * 4800.0 / kFs;
  struct Case {
    double wobble, usedWobble;
  };
  for (const Case c :
       {Case{0.0, 0.0}, Case{1.0, 1.0}, Case{2.0, 2.0}, Case{3.0, 2.0}, Case{-1.0, 0.0}, Case{std::nan(""), 0.0}}) {
    SCOPED_TRACE(c.wobble);
    const Modulation m = MeasureModulation(c.wobble);
    EXPECT_NEAR(m.amplitudeSwingDb, 0.52 * c.usedWobble, 0.02);
    EXPECT_NEAR(m.phaseSwingRad, radiansPerSample * wowDepthSamples * c.usedWobble, 0.005);
  }
}

TEST(DelayEngine, WobbleTurnedBackToZeroLeavesPlainReads) {
  EngineSettings settings = Plain(0.01, 0.01, 0.0);
  settings.wobble = 1.0;
  DelayEngine engine = Prepared(settings);
  RunFrames(engine, std::vector<double>(48000, 0.1), std::vector<double>(48000, 0.1));
  settings.wobble = 0.0;
  engine.SetParams(settings);
  RunFrames(engine, std::vector<double>(96000, 0.1), std::vector<double>(96000, 0.1));
  // The smoothed wobble has reached exactly 0: no flutter gain, no wow offset, the echo is the input.
  const Output out = RunFrames(engine, std::vector<double>(1000, 0.1), std::vector<double>(1000, 0.1));
  for (double y : out.left) EXPECT_EQ(y, static_cast<double>(0.1f));
}

TEST(DelayEngine, FeedbackOutsideItsRangeIsClamped) {
  struct Case {
    double feedback, secondEchoArea;
  };
  for (const Case c :
       {Case{1.2, std::sqrt(0.95)}, Case{-0.1, 0.0}, Case{0.0, 0.0}, Case{std::nan(""), 0.0}, Case{HUGE_VAL, 0.0}}) {
    SCOPED_TRACE(c.feedback);
    DelayEngine engine = Prepared(Plain(0.01, 0.01, c.feedback));
    std::vector<double> in(1200, 0.0);
    in[static_cast<std::size_t>(kLatency)] = kTiny;
    const Output out = RunFrames(engine, in, in);
    EXPECT_NEAR(EchoAround(out.left, 960.0).area / kTiny, c.secondEchoArea, 1e-6);
  }
}

TEST(DelayEngine, DelayTimesAreClampedToWhatTheLinesHold) {
  struct Case {
    double timeSec, sampleRate, expectedSec;
  };
  const Case cases[] = {
      {0.0, 48000.0, 0.001},        // 1 ms is above the latency + 4 samples
      {0.0, 8000.0, 35.0 / 8000.0}, // here latency + 4 samples is longer
      {7.0, 48000.0, 6.0},          {std::nan(""), 48000.0, 0.001}, {0.75, 96000.0, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeSec << " s at " << c.sampleRate);
    const DelayEngine engine = Prepared(Plain(c.timeSec, 0.5, 0.3), c.sampleRate);
    EXPECT_DOUBLE_EQ(engine.GetDelaySeconds(false), c.expectedSec);
    EXPECT_DOUBLE_EQ(engine.GetDelaySeconds(true), 0.5);
  }
}

TEST(DelayEngine, RingsAreSizedForTheHighestRateAndNeverShrink) {
  DelayEngine engine;
  engine.Prepare(44100.0);
  EXPECT_EQ(engine.LineLength(), 1161608u);
  engine.Prepare(96000.0);
  EXPECT_EQ(engine.LineLength(), 1161608u);
  engine.Prepare(384000.0);
  EXPECT_EQ(engine.LineLength(), 2323208u);
  engine.Prepare(48000.0);
  EXPECT_EQ(engine.LineLength(), 2323208u);
  for (double bad : {0.0, -44100.0, std::nan(""), HUGE_VAL}) {
    engine.Prepare(bad);
    EXPECT_EQ(engine.SampleRate(), 48000.0) << bad;
  }
}

TEST(DelayEngine, ResetForgetsTheEchoesAndBehavesLikeAFreshEngine) {
  const std::vector<double> noise = [] {
    std::vector<double> s(20000);
    std::uint32_t state = 1;
    for (double& v : s) v = (state = state * 1664525u + 1013904223u) * 0x1p-32 - 0.5;
    return s;
  }();
  EngineSettings settings = Plain(0.05, 0.07, 0.6);
  settings.toneHz = 16000.0;
  settings.lowCutHz = 300.0;
  settings.wobble = 1.5;

  DelayEngine used = Prepared(settings);
  RunFrames(used, noise, noise);
  used.Reset();
  EXPECT_EQ(RunFrames(used, std::vector<double>(2000, 0.0), std::vector<double>(2000, 0.0)).left,
            std::vector<double>(2000, 0.0));
  used.Reset();
  used.SetParams(settings);

  DelayEngine fresh = Prepared(settings);
  const Output a = RunFrames(used, noise, noise);
  const Output b = RunFrames(fresh, noise, noise);
  // Equal up to rounding: the fractional read position is taken from another write position, and the
  // difference can round to the neighbouring float in the ring.
  for (std::size_t n = 0; n < noise.size(); ++n) {
    ASSERT_NEAR(a.left[n], b.left[n], 1e-7) << n;
    ASSERT_NEAR(a.right[n], b.right[n], 1e-7) << n;
  }
}

TEST(DelayEngine, ProcessingAndSettingsChangesDoNotAllocate) {
  EngineSettings settings = Plain(0.3, 0.2, 0.7, EchoRouting::kPingPong);
  DelayEngine engine = Prepared(settings);
  Saturator left, right;
  left.Prepare(kFs);
  right.Prepare(kFs);
  const long allocations = qm::test::AllocationsDuring([&] {
    for (int block = 0; block < 20; ++block) {
      settings.timeLeftSec = 0.1 + 0.05 * block;
      settings.lowCutHz = 100.0 + block;
      settings.wobble = 0.1 * block;
      left.SetDriveDb(block);
      right.SetDriveDb(-block);
      engine.SetParams(settings);
      std::array<double, 512> l, r, driven;
      for (int n = 0; n < 512; ++n) {
        l[n] = 0.3 * std::sin(n * 0.01);
        r[n] = 0.2;
      }
      Saturator::ProcessPairBlock(left, right, l.data(), r.data(), driven.data(), nullptr, 512);
      for (int n = 0; n < 512; ++n) engine.ProcessFrame(l[n], r[n]);
      if (block == 10) engine.Reset();
    }
  });
  EXPECT_EQ(allocations, 0);
}

// Peak magnitude of the left and right echoes over consecutive windows of `windowSec` of silence.
std::vector<double> SilentWindowPeaks(DelayEngine& engine, double seconds, double windowSec) {
  std::vector<double> peaks;
  const auto window = static_cast<std::size_t>(windowSec * kFs);
  const auto frames = static_cast<std::size_t>(seconds * kFs);
  double peak = 0.0;
  for (std::size_t n = 1; n <= frames; ++n) {
    const StereoSample s = engine.ProcessFrame(0.0, 0.0);
    peak = std::max({peak, std::fabs(s.left), std::fabs(s.right)});
    if (n % window == 0) {
      peaks.push_back(peak);
      peak = 0.0;
    }
  }
  return peaks;
}

TEST(DelayEngine, EchoesNeverGrowOutOfSilence) {
  // At a delay of five flutter periods the same part of the echo meets the flutter peak on every pass; once
  // the compander has let go (about a minute after the input stops) only the loop gain limit keeps it down.
  struct Case {
    double wobble;
    EchoRouting pingPong;
  };
  for (const Case c : {Case{2.0, EchoRouting::kSeparateLines}, Case{1.0, EchoRouting::kSeparateLines},
                       Case{2.0, EchoRouting::kPingPong}}) {
    SCOPED_TRACE(testing::Message() << "wobble " << c.wobble << ", ping-pong " << static_cast<int>(c.pingPong));
    EngineSettings settings = Plain(0.2648, 0.2648, 0.95, c.pingPong);
    settings.toneHz = 16000.0;
    settings.wobble = c.wobble;
    DelayEngine engine = Prepared(settings);
    const std::vector<double> burst = qm::test::Sine(300.0, kFs, static_cast<std::size_t>(kFs), 0.5);
    RunFrames(engine, burst, burst);

    const std::vector<double> peaks = SilentWindowPeaks(engine, 150.0, 10.0);
    const double atLetGo = peaks[6]; // the window after about 60 s of silence
    for (std::size_t i = 7; i < peaks.size(); ++i) EXPECT_LE(peaks[i], atLetGo) << "window " << i;
    EXPECT_LT(peaks.back(), 1e-6);
  }
}

TEST(DelayEngine, BlocksPassOverSilenceExactlyAsFrameByFrame) {
  // Bursts with long silences between them, so that whole stretches are passed over, while echoes, filter
  // tails, wow and glides go on; every output equals frame-by-frame processing.
  std::vector<double> inL(60000, 0.0), inR(60000, 0.0);
  std::uint32_t state = 3;
  for (std::size_t n = 0; n < inL.size(); ++n) {
    if (n % 601 < 20 && n < 50000) {
      inL[n] = (state = state * 1664525u + 1013904223u) * 0x1p-32 - 0.5;
      inR[n] = n % 2 == 0 ? 0.25 * inL[n] : 0.0;
    }
  }
  EngineSettings toned = Plain(0.0503, 0.0731, 0.0); // one echo per burst, read between samples
  toned.toneHz = 16000.0;
  toned.wobble = 1.5;
  EngineSettings pingPong = Plain(0.02, 0.03, 0.05, EchoRouting::kPingPong);
  pingPong.wobble = 1.5;
  pingPong.lowCutHz = 300.0;
  pingPong.highCutHz = 5000.0;
  EngineSettings shortest = Plain(0.0, 0.0, 0.3);
  shortest.wobble = 2.0;
  shortest.toneHz = 8000.0;
  for (const EngineSettings& settings : {toned, pingPong, shortest}) {
    for (double rate : {kFs, 192000.0}) {
      SCOPED_TRACE(testing::Message() << settings.timeLeftSec << " s, ping-pong "
                                      << (settings.pingPong == EchoRouting::kPingPong) << " at " << rate);
      DelayEngine frames = Prepared(settings, rate);
      DelayEngine blocks = Prepared(settings, rate);
      std::vector<double> outL(inL.size()), outR(inL.size()), expectedL, expectedR;
      for (std::size_t start = 0; start < inL.size(); start += 700) {
        const auto count = static_cast<std::int32_t>(std::min<std::size_t>(700, inL.size() - start));
        if (start == 21000) { // a glide of the wobble across silence
          EngineSettings changed = settings;
          changed.wobble = 0.5;
          frames.SetParams(changed);
          blocks.SetParams(changed);
        }
        blocks.ProcessBlock(&inL[start], &inR[start], &outL[start], &outR[start], count);
        for (std::size_t n = start; n < start + count; ++n) {
          const StereoSample s = frames.ProcessFrame(inL[n], inR[n]);
          expectedL.push_back(s.left);
          expectedR.push_back(s.right);
        }
      }
      for (std::size_t n = 0; n < inL.size(); ++n) {
        ASSERT_EQ(outL[n], expectedL[n]) << n;
        ASSERT_EQ(outR[n], expectedR[n]) << n;
      }
    }
  }
}

} // namespace

// The tail counts as gone only after input and echoes have stayed quiet for the whole reachable span
// of the rings (6.05 s here); any audible frame starts the count again, and a reset clears it at once.
TEST(DelayEngine, TheTailDiesAwayOnlyAfterTheLongestReachOfQuiet) {
  DelayEngine engine = Prepared(Plain(0.5, 0.5, 0.0));
  EXPECT_TRUE(engine.TailDiedAway()) << "fresh";
  for (int n = 0; n < 100; ++n) engine.ProcessFrame(0.0, 0.0); // the lines take input from the latency on
  engine.ProcessFrame(0.5, 0.5);
  EXPECT_FALSE(engine.TailDiedAway());
  // The single echo and the filters' ring-out are over well within a second.
  int64_t lastLoud = 0;
  for (int64_t n = 1; n < static_cast<int64_t>(12 * kFs); ++n) {
    const StereoSample s = engine.ProcessFrame(0.0, 0.0);
    if (std::max(std::abs(s.left), std::abs(s.right)) >= DelayEngine::kQuietLevel) lastLoud = n;
    if (engine.TailDiedAway()) {
      EXPECT_EQ(n - lastLoud, static_cast<int64_t>(std::ceil(kFs * 6.05)) + 8);
      break;
    }
  }
  ASSERT_TRUE(engine.TailDiedAway());
  EXPECT_GT(lastLoud, static_cast<int64_t>(0.49 * kFs)) << "the echo restarted the count";
  engine.ProcessFrame(1e-6, 0.0);
  EXPECT_FALSE(engine.TailDiedAway()) << "new input";
  engine.Reset();
  EXPECT_TRUE(engine.TailDiedAway());
}

// Blocks, and their passes over silent stretches, count quiet frames as frame by frame does: the tail dies
// away on the very same frame, neither earlier nor never.
TEST(DelayEngine, BlocksLetTheTailDieAwayOnTheSameFrameAsFrameByFrame) {
  EngineSettings pingPong = Plain(0.05, 0.0731, 0.3, EchoRouting::kPingPong);
  pingPong.toneHz = 8000.0;
  pingPong.wobble = 1.0;
  for (const EngineSettings& settings : {Plain(0.5, 0.5, 0.0), pingPong}) {
    SCOPED_TRACE(testing::Message() << settings.timeLeftSec << " s");
    std::vector<double> in(static_cast<std::size_t>(12 * kFs), 0.0);
    in[100] = 0.5;
    DelayEngine frames = Prepared(settings);
    std::size_t framesToDie = 0; // frames processed when the tail has died away
    for (std::size_t n = 0; n < in.size() && framesToDie == 0; ++n) {
      frames.ProcessFrame(in[n], in[n]);
      if (n >= 100 && frames.TailDiedAway()) framesToDie = n + 1;
    }
    ASSERT_GT(framesToDie, 0u);

    DelayEngine blocks = Prepared(settings);
    std::vector<double> outL(in.size()), outR(in.size());
    for (std::size_t start = 0; start + 1 < framesToDie; start += 4096) {
      const auto count = static_cast<std::int32_t>(std::min<std::size_t>(4096, framesToDie - 1 - start));
      blocks.ProcessBlock(&in[start], &in[start], &outL[start], &outR[start], count);
      ASSERT_FALSE(blocks.TailDiedAway()) << start + count;
    }
    blocks.ProcessBlock(&in[framesToDie - 1], &in[framesToDie - 1], &outL[0], &outR[0], 1);
    EXPECT_TRUE(blocks.TailDiedAway());
  }
}
