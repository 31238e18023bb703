// Delay line: cubic reads at whole and fractional delays, history rules, clamping and sample sanitising.
#include "DelayLine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr double kFs = 48000.0;
constexpr std::uint64_t kLength = 4096;

DelayLine MakeLine(double delaySamples, double sampleRate = kFs) {
  DelayLine line;
  line.Allocate(kLength, kLength);
  line.SetDelay(delaySamples, sampleRate, 0.0, true);
  return line;
}

// The engine's order per sample: read, then push.
std::vector<double> ReadThenPush(DelayLine& line, const std::vector<double>& input) {
  std::vector<double> out;
  for (double x : input) {
    out.push_back(line.ReadCubic(0.0));
    line.Push(x);
  }
  return out;
}

// Catmull-Rom weights of the taps y-1, y0, y1, y2 at fraction t.
std::array<double, 4> CatmullRomWeights(double t) {
  return {-0.5 * t * t * t + t * t - 0.5 * t, 1.5 * t * t * t - 2.5 * t * t + 1.0,
          -1.5 * t * t * t + 2.0 * t * t + 0.5 * t, 0.5 * t * t * t - 0.5 * t * t};
}

TEST(DelayLine, ImpulseArrivesAtTheDelayWithCatmullRomWeights) {
  for (double delay : {100.0, 100.25, 100.5, 1000.75}) {
    SCOPED_TRACE(delay);
    DelayLine line = MakeLine(delay);
    std::vector<double> input(1100, 0.0);
    input[0] = 1.0;
    const std::vector<double> out = ReadThenPush(line, input);

    const double whole = std::floor(delay);
    const double t = std::ceil(delay) - delay; // the read sits delay samples back: 1 - frac(delay)
    std::vector<double> expected(out.size(), 0.0);
    if (t == 0.0) {
      expected[static_cast<std::size_t>(whole)] = 1.0;
    } else {
      // The impulse is the tap y2, y1, y0, y-1 on the four reads around the delay.
      const auto w = CatmullRomWeights(t);
      const auto first = static_cast<std::size_t>(whole) - 1;
      for (int k = 0; k < 4; ++k) expected[first + k] = w[3 - k];
    }
    for (std::size_t n = 0; n < out.size(); ++n) ASSERT_NEAR(out[n], expected[n], 1e-15) << "sample " << n;
  }
}

TEST(DelayLine, FractionalReadOfARampIsExact) {
  for (double delay : {48.0, 100.25, 333.5, 1000.9}) {
    SCOPED_TRACE(delay);
    DelayLine line = MakeLine(delay);
    std::vector<double> ramp(2000);
    for (std::size_t n = 0; n < ramp.size(); ++n) ramp[n] = static_cast<double>(n);
    const std::vector<double> out = ReadThenPush(line, ramp);
    for (std::size_t n = static_cast<std::size_t>(delay) + 3; n < out.size(); ++n)
      ASSERT_NEAR(out[n], n - delay, 1e-9) << "sample " << n;
  }
}

TEST(DelayLine, ClearedHistoryReadsSilenceAndOnlyFreshSlotsCount) {
  DelayLine line = MakeLine(1.5, 1000.0); // 1 ms at 1 kHz is one sample, so 1.5 is kept
  for (int i = 0; i < 5000; ++i) line.Push(0.7);
  line.ClearHistory();
  EXPECT_EQ(line.ReadCubic(0.0), 0.0);
  EXPECT_EQ(line.ReadCubic(123.0), 0.0);

  // One push: the read at 1.5 samples has taps of ages 3, 2, 1, 0 and only age 1 is readable.
  line.Push(1.0);
  EXPECT_NEAR(line.ReadCubic(0.0), CatmullRomWeights(0.5)[2], 1e-15);
}

TEST(DelayLine, StorageOnlyGrowsAndTheRingWrapsAtTheLengthInUse) {
  // A line wrapped at 1000 slots of larger storage echoes like a line of exactly 1000 slots, over many wraps.
  DelayLine wrapped;
  wrapped.Allocate(8192, 1000);
  DelayLine exact;
  exact.Allocate(1000, 1000);
  EXPECT_EQ(wrapped.Capacity(), 8192u);
  EXPECT_EQ(wrapped.Length(), 1000u);
  for (DelayLine* line : {&wrapped, &exact}) line->SetDelay(600.25, kFs, 0.0, true);
  for (int n = 0; n < 5000; ++n) {
    const double x = n % 997 == 0 ? 1.0 : 0.0;
    ASSERT_EQ(wrapped.ReadCubic(0.0), exact.ReadCubic(0.0)) << n;
    wrapped.Push(x);
    exact.Push(x);
    wrapped.AddAt(3, 0.25 * x);
    exact.AddAt(3, 0.25 * x);
  }

  // A smaller request keeps the storage; the new length forgets what was written at the old one.
  wrapped.Allocate(4096, 500);
  EXPECT_EQ(wrapped.Capacity(), 8192u);
  EXPECT_EQ(wrapped.Length(), 500u);
  wrapped.SetDelay(100.0, kFs, 0.0, true);
  EXPECT_EQ(wrapped.ReadCubic(0.0), 0.0);
  wrapped.Allocate(20000, 20000);
  EXPECT_EQ(wrapped.Capacity(), 20000u);
}

// What a counting allocator handed out and got back, in slots.
struct RingLedger {
  std::vector<std::size_t> allocated;
  std::vector<std::size_t> released;
};
RingLedger gLedger;

float* CountedAllocate(std::size_t count) {
  gLedger.allocated.push_back(count);
  return static_cast<float*>(std::calloc(count, sizeof(float)));
}
void CountedRelease(float* ring, std::size_t count) noexcept {
  gLedger.released.push_back(count);
  std::free(ring);
}

TEST(DelayLine, RingsComeFromTheOwnersAllocatorAndGoBackWithTheirSize) {
  static constexpr RingAllocator counted{&CountedAllocate, &CountedRelease};
  gLedger = {};
  {
    DelayLine line(counted);
    line.Allocate(8192, 1000);
    line.Allocate(4096, 500); // fits: no new storage
    line.Allocate(20000, 20000);
    EXPECT_EQ(gLedger.allocated, (std::vector<std::size_t>{8192, 20000}));
    EXPECT_EQ(gLedger.released, (std::vector<std::size_t>{8192}));
  }
  EXPECT_EQ(gLedger.released, (std::vector<std::size_t>{8192, 20000}));
}

TEST(DelayLine, UnrepresentableSamplesNeverEnterTheRing) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {std::nan(""), inf, -inf, 1e39, -1e39}) {
    SCOPED_TRACE(bad);
    DelayLine line = MakeLine(100.0);
    std::vector<double> input(200, 0.25);
    input[10] = bad;
    const std::vector<double> out = ReadThenPush(line, input);
    EXPECT_EQ(out[110], 0.0);
    EXPECT_EQ(out[111], 0.25);

    line.AddAt(1, bad);
    line.AddAt(100, bad);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(line.ReadCubic(0.0), 0.25);
  }
}

TEST(DelayLine, AddAtOverflowLeavesTheSlot) {
  DelayLine line = MakeLine(100.0);
  line.Push(3.0e38);
  line.AddAt(1, 3.0e38); // the float sum would be infinite
  for (int i = 0; i < 99; ++i) line.Push(0.0);
  EXPECT_FLOAT_EQ(static_cast<float>(line.ReadCubic(0.0)), 3.0e38f);
}

TEST(DelayLine, AddAtAddressesSlotsByAge) {
  DelayLine line = MakeLine(100.0);
  line.Push(0.125);
  line.Push(0.0);
  line.AddAt(1, 0.5);            // the latest push
  line.AddAt(kLength + 1, 0.25); // the same slot, one lap further
  line.AddAt(2, 1.0);            // the push before
  for (int i = 0; i < 98; ++i) line.Push(0.0);
  const std::vector<double> out = ReadThenPush(line, std::vector<double>(2, 0.0));
  EXPECT_EQ(out[0], 1.125);
  EXPECT_EQ(out[1], 0.75);
}

TEST(DelayLine, SetDelayClampsToWhatTheLineCanHold) {
  struct Case {
    double delay, sampleRate, minDelay, length, expected;
  };
  const Case cases[] = {
      {0.0, kFs, 0.0, 1e6, 48.0},            // below 1 ms
      {10.0, kFs, 100.0, 1e6, 100.0},        // below the minimum
      {7.0 * kFs, kFs, 35.0, 1e6, 288000.0}, // above 6 s
      {5000.0, kFs, 35.0, 1000.0, 996.0},    // above what the ring holds
      {10.0, kFs, 2000.0, 1000.0, 996.0},    // minimum above the upper bound: the upper bound wins
      {std::nan(""), kFs, 35.0, 1e6, 48.0},  // not a number: the shortest delay
      {12345.5, kFs, 35.0, 1e6, 12345.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    DelayLine line;
    line.Allocate(static_cast<std::uint64_t>(c.length), static_cast<std::uint64_t>(c.length));
    EXPECT_EQ(line.SetDelay(c.delay, c.sampleRate, c.minDelay, true), c.expected);
    EXPECT_EQ(line.Delay(), c.expected);
  }
}

TEST(DelayLine, DelayGlidesWithATimeConstantOfTheNewDelayAndSettlesExactly) {
  DelayLine line;
  line.Allocate(100000, 100000);
  line.SetDelay(24000.0, kFs, 0.0, true);
  line.SetDelay(48000.0, kFs, 0.0, false);
  EXPECT_EQ(line.Delay(), 24000.0);
  for (int i = 0; i < 48000; ++i) line.ReadCubic(0.0);
  EXPECT_NEAR((line.Delay() - 24000.0) / 24000.0, 1.0 - std::exp(-1.0), 1e-3);

  line.SetDelay(100.0, kFs, 0.0, true);
  line.SetDelay(200.0, kFs, 0.0, false);
  for (int i = 0; i < 20000; ++i) line.ReadCubic(0.0);
  EXPECT_EQ(line.Delay(), 200.0);
}

} // namespace
