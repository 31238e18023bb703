// Width processor: gains for each amount and mode, an exact pass-through at 0, and the mono detector.
#include "WidthProcessor.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kFs = 48000.0;
// Frames the detector needs before it gives a verdict: half a second at kFs.
constexpr std::int32_t kWindow = 24000;

// Reset must follow Configure, because it is what puts the gains on the targets just set;
// otherwise a test would begin in the middle of a glide.
WidthProcessor Prepared(float amount, WidthMode mode) {
  WidthProcessor w;
  w.Prepare(kFs);
  w.Configure({amount, mode});
  w.Reset(); // gains jump to their targets
  return w;
}

struct Stereo {
  std::vector<double> left, right;
};

// Runs the processor in place, with the same buffers as input and output. The argument is taken by
// value, so the caller's signal stays intact for comparison.
Stereo Process(WidthProcessor& w, Stereo in) {
  w.Process(in.left.data(), in.right.data(), in.left.data(), in.right.data(),
            static_cast<std::int32_t>(in.left.size()));
  return in;
}

// Builds repeatable noise from two generators with fixed seeds, so every call starts the same
// sequences again. A sideFraction of 0 makes the right channel a scaled copy of the left; 1 makes
// it independent.
Stereo Noise(std::size_t frames, double leftAmp, double rightAmp, double sideFraction = 1.0) {
  Stereo s{std::vector<double>(frames), std::vector<double>(frames)};
  std::uint32_t a = 3, b = 11;
  for (std::size_t i = 0; i < frames; ++i) {
    // The 32-bit state wraps on overflow and is scaled to the range -1 up to, but not including,
    // 1. The first step from 3 gives 1018897798, which becomes about -0.5255.
    const double common = (a = a * 1664525u + 1013904223u) * 0x1p-31 - 1.0;
    const double own = (b = b * 1664525u + 1013904223u) * 0x1p-31 - 1.0;
    s.left[i] = leftAmp * common;
    s.right[i] = rightAmp * ((1.0 - sideFraction) * common + sideFraction * own);
  }
  return s;
}

TEST(WidthProcessor, GainsForEachAmountAndMode) {
  struct Case {
    float amount;
    WidthMode mode;
    float sideGain, decorGain;
  };
  // Amounts are limited to -1..1, so 1.5 acts as 1 and -2 as -1. In stereo the side gain is 1 +
  // amount and the decorrelated gain 0.375 * amount; in mono a positive amount leaves the side at
  // 1 and gives 0.75 * amount, hence 0.375 for 0.5. Negative amounts add no decorrelated part. NaN
  // and infinities count as 0 instead of being limited.
  const Case cases[] = {
      {0.5f, WidthMode::kMono, 1.0f, 0.375f},   {0.5f, WidthMode::kStereo, 1.5f, 0.1875f},
      {-1.0f, WidthMode::kStereo, 0.0f, 0.0f},  {1.5f, WidthMode::kStereo, 2.0f, 0.375f},
      {-2.0f, WidthMode::kMono, 0.0f, 0.0f},    {NAN, WidthMode::kStereo, 1.0f, 0.0f},
      {INFINITY, WidthMode::kMono, 1.0f, 0.0f}, {-INFINITY, WidthMode::kStereo, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " mode " << static_cast<int>(c.mode));
    const WidthProcessor w = Prepared(c.amount, c.mode);
    EXPECT_FLOAT_EQ(w.SideGain(), c.sideGain);
    EXPECT_FLOAT_EQ(w.DecorGain(), c.decorGain);
  }
}

TEST(WidthProcessor, AmountMinusOneGivesTheMidOnBothSides) {
  WidthProcessor w = Prepared(-1.0f, WidthMode::kStereo);
  const Stereo in = Noise(1000, 0.5, 0.3);
  const Stereo out = Process(w, in);
  for (std::size_t i = 0; i < in.left.size(); ++i) {
    const double mid = (in.left[i] + in.right[i]) * 0.5;
    EXPECT_NEAR(out.left[i], mid, 1e-15);
    EXPECT_NEAR(out.right[i], mid, 1e-15);
  }
}

TEST(WidthProcessor, BackAtZeroTheSignalPassesUnchanged) {
  for (WidthMode mode : {WidthMode::kStereo, WidthMode::kMono}) {
    SCOPED_TRACE(static_cast<int>(mode));
    WidthProcessor w = Prepared(1.0f, mode);
    // Running at full width first gives the decorrelator and the gains a history that the return
    // to 0 has to leave behind.
    Process(w, Noise(48000, 0.5, 0.4));
    w.Configure({0.0f, mode});
    Process(w, Noise(3 * 48000, 0.5, 0.4)); // the 50 ms glide back, long settled
    const Stereo in = Noise(2000, 0.7, 0.2);
    const Stereo out = Process(w, in);
    // The comparison is exact: going through mid and side and back could already round the last
    // bit.
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);
  }
}

TEST(WidthProcessor, DetectorVerdicts) {
  struct Case {
    const char* what;
    double sideFraction; // share of independent noise on the right
    WidthVerdict decision;
  };
  const Case cases[] = {
      {"identical channels", 0.0, WidthVerdict::kMono},
      {"independent noise", 1.0, WidthVerdict::kStereo},
      {"side 25 dB under mid, nothing remembered", 0.11, WidthVerdict::kStereo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WidthProcessor w = Prepared(0.0f, WidthMode::kAuto);
    // One frame short of the window there must be no verdict yet; the single frame processed next
    // completes it.
    Process(w, Noise(kWindow - 1, 0.5, 0.5, c.sideFraction));
    EXPECT_EQ(w.Decision(), WidthVerdict::kNone);
    Process(w, Noise(1, 0.5, 0.5, c.sideFraction));
    EXPECT_EQ(w.Decision(), c.decision);
    EXPECT_EQ(w.IsMono(), c.decision == WidthVerdict::kMono);
  }
}

TEST(WidthProcessor, MiddleBandKeepsTheRememberedVerdict) {
  WidthProcessor w = Prepared(0.0f, WidthMode::kAuto);
  // Identical channels establish the mono verdict that the rest of the test relies on.
  Process(w, Noise(kWindow, 0.5, 0.5, 0.0));
  ASSERT_EQ(w.Decision(), WidthVerdict::kMono);
  Process(w, Noise(2 * 48000, 0.0, 0.0));       // 2 s of silence re-arm the detector
  EXPECT_EQ(w.Decision(), WidthVerdict::kMono); // the old verdict stays in force meanwhile
  // The same 0.11 mix gives kStereo in DetectorVerdicts, where nothing is remembered. Here the
  // earlier mono verdict decides, so a signal between the two clear cases does not flip the mode.
  Process(w, Noise(kWindow, 0.5, 0.5, 0.11));
  EXPECT_EQ(w.Decision(), WidthVerdict::kMono);
}

TEST(WidthProcessor, QuietInputGivesNoVerdict) {
  WidthProcessor w = Prepared(0.0f, WidthMode::kAuto);
  // Three windows' worth of frames pass at this level without a verdict, so quiet input does not
  // count as evidence for either side.
  Process(w, Noise(3 * kWindow, 0.0009, 0.0009));
  EXPECT_EQ(w.Decision(), WidthVerdict::kNone);
  EXPECT_FALSE(w.IsMono());
  // Declaring the input mono makes IsMono true without any verdict from the detector.
  w.SetMonoInput(true);
  EXPECT_TRUE(w.IsMono());
}

TEST(WidthProcessor, ChangingTheModeForgetsTheVerdict) {
  WidthProcessor w = Prepared(0.0f, WidthMode::kAuto);
  Process(w, Noise(kWindow, 0.5, 0.5, 0.0));
  // Changing only the amount keeps the verdict. Leaving kAuto and coming back drops it, even with
  // no audio processed in between.
  w.Configure({0.3f, WidthMode::kAuto});
  EXPECT_EQ(w.Decision(), WidthVerdict::kMono);
  w.Configure({0.3f, WidthMode::kStereo});
  w.Configure({0.3f, WidthMode::kAuto});
  EXPECT_EQ(w.Decision(), WidthVerdict::kNone);
}

TEST(WidthProcessor, DecorrelatorRestartsFromSilentRings) {
  const Stereo fadeOut = Noise(48000, 0.5, 0.5, 0.0);
  WidthProcessor used = Prepared(1.0f, WidthMode::kMono);
  Process(used, Noise(10000, 0.3, 0.3, 0.0)); // the all-pass rings fill
  used.Configure({0.0f, WidthMode::kMono});
  // The second processor never had a decorrelated part. Both then get the same input, so old
  // samples left in the rings of the first would show up as a difference at the end.
  WidthProcessor fresh = Prepared(0.0f, WidthMode::kMono);
  Process(used, fadeOut); // the decorrelated part fades to exactly 0 and the stage stops
  Process(fresh, fadeOut);

  used.Configure({1.0f, WidthMode::kMono});
  fresh.Configure({1.0f, WidthMode::kMono});
  const Stereo in = Noise(4000, 0.5, 0.5, 0.0);
  EXPECT_EQ(Process(used, in).left, Process(fresh, in).left);
}

TEST(WidthProcessor, BadRatesCountAs48k) {
  // 30000 frames run past the 24000-frame window, so the comparison covers output from before and
  // after the verdict.
  const Stereo in = Noise(30000, 0.5, 0.2, 0.3);
  WidthProcessor reference = Prepared(0.8f, WidthMode::kAuto);
  const Stereo expected = Process(reference, in);
  for (double rate : {0.0, -96000.0, std::nan("")}) {
    // Prepared always uses kFs, so the same three calls are written out here with the bad rate.
    WidthProcessor w;
    w.Prepare(rate);
    w.Configure({0.8f, WidthMode::kAuto});
    w.Reset();
    EXPECT_EQ(Process(w, in).left, expected.left) << rate;
  }
}

} // namespace
