// Output guard: which samples trip it, what replaces the block, and when no copy exists.
#include "OutputGuard.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Keeps two channels with the pointer array the guard takes. The pointers refer to this object's
// own vectors, so they hold only while those vectors keep their buffers; a copied Block would
// still point into the one it was copied from.
struct Block {
  std::vector<double> left, right;
  double* channels[2];
  // The pointers are taken from the members in the body, after the move, because l and r no longer
  // own the samples by then.
  explicit Block(std::vector<double> l, std::vector<double> r) : left(std::move(l)), right(std::move(r)) {
    channels[0] = left.data();
    channels[1] = right.data();
  }
};

OutputGuard Prepared(int channels, int frames) {
  OutputGuard g;
  g.Prepare(channels, frames);
  return g;
}

TEST(OutputGuard, UnrepresentableOutputIsReplacedByTheDryInput) {
  // NaN and both infinities trip the guard, and so do finite doubles beyond the float range, which
  // ends near 3.4028e38: 1e39 is far outside it, -3.5e38 just outside on the negative side.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e39, -3.5e38}) {
    SCOPED_TRACE(bad);
    OutputGuard guard = Prepared(2, 8);
    Block io({1, 2, 3, 4}, {-1, -2, -3, -4});
    // The dry copy has to be taken before the samples are overwritten, since input and output
    // share the same buffers here.
    guard.Capture(io.channels, 2, 4);
    // Assigning four values to a vector that already holds four reuses its buffer, so io.channels
    // stays valid.
    io.left = {0.5, 0.5, 0.5, 0.5}; // processed in place
    // One bad sample in one channel is enough: both channels are replaced over the whole block, so
    // the two sides stay consistent.
    io.right = {0.5, bad, 0.5, 0.5};
    EXPECT_TRUE(guard.CheckAndReplace(io.channels, 2, 4));
    EXPECT_EQ(io.left, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(io.right, (std::vector<double>{-1, -2, -3, -4}));
  }
}

TEST(OutputGuard, LargestFloatStillPasses) {
  OutputGuard guard = Prepared(2, 4);
  Block in({0, 0}, {0, 0});
  guard.Capture(in.channels, 2, 2);
  // This is the largest finite float written as a double. The limit is inclusive for both signs,
  // and a passing block is left as it was.
  Block out({3.4028234663852886e38, -3.4028234663852886e38}, {0.0, 1.0});
  EXPECT_FALSE(guard.CheckAndReplace(out.channels, 2, 2));
  EXPECT_EQ(out.left[0], 3.4028234663852886e38);
}

// A single captured channel serves both outputs. The NaN in the dry input comes out as 0.0 while
// its neighbours 0.1 and 0.3 survive, so the replacement cannot bring back a bad value.
TEST(OutputGuard, MonoInputFillsBothOutputsAndBadDrySamplesBecomeZero) {
  OutputGuard guard = Prepared(2, 4);
  std::vector<double> mono{0.1, std::nan(""), 0.3};
  const double* inputs[1] = {mono.data()};
  guard.Capture(inputs, 1, 3);
  Block out({0, 0, 0}, {HUGE_VAL, 0, 0});
  EXPECT_TRUE(guard.CheckAndReplace(out.channels, 2, 3));
  EXPECT_EQ(out.left, (std::vector<double>{0.1, 0.0, 0.3}));
  EXPECT_EQ(out.right, (std::vector<double>{0.1, 0.0, 0.3}));
}

TEST(OutputGuard, WithoutACopyATripGivesSilence) {
  // There is room for 2 frames but 3 are captured. No partial copy is used: all three output
  // frames become zero.
  OutputGuard tooSmall = Prepared(2, 2);
  Block in({1, 1, 1}, {1, 1, 1});
  tooSmall.Capture(in.channels, 2, 3);
  Block out({std::nan(""), 1, 1}, {1, 1, 1});
  EXPECT_TRUE(tooSmall.CheckAndReplace(out.channels, 2, 3));
  EXPECT_EQ(out.left, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(out.right, (std::vector<double>{0, 0, 0}));

  // Without any Prepare the check still works; only the dry signal is unavailable, so the result
  // is again silence.
  OutputGuard unprepared;
  unprepared.Capture(in.channels, 2, 3);
  Block out2({1, 1, 1}, {1, std::nan(""), 1});
  EXPECT_TRUE(unprepared.CheckAndReplace(out2.channels, 2, 3));
  EXPECT_EQ(out2.right, (std::vector<double>{0, 0, 0}));
}

// A host announcing 2^26 or 2^31 - 1 frames per block must not cost gigabytes per instance: the copy
// holds kMaxFrames, and a block of that length is still guarded with its dry input.
TEST(OutputGuard, TheDryCopyIsCappedWhateverBlockSizeIsAnnounced) {
  for (const std::int32_t announced : {std::int32_t(1) << 26, std::numeric_limits<std::int32_t>::max()}) {
    OutputGuard guard = Prepared(2, announced);
    const auto frames = static_cast<std::size_t>(OutputGuard::kMaxFrames);
    Block io(std::vector<double>(frames, 0.25), std::vector<double>(frames, -0.25));
    guard.Capture(io.channels, 2, OutputGuard::kMaxFrames);
    // The bad value sits in the very last frame, so the expected -0.25 shows that the copy reaches
    // the full kMaxFrames.
    io.right.back() = std::nan("");
    EXPECT_TRUE(guard.CheckAndReplace(io.channels, 2, OutputGuard::kMaxFrames));
    EXPECT_EQ(io.right.back(), -0.25);
  }
}

TEST(OutputGuard, OnlyPrepareAllocates) {
  OutputGuard guard;
  EXPECT_GT(qm::test::AllocationsDuring([&] { guard.Prepare(2, 512); }), 0);
  // The right channel is infinite in the captured input too, so the counted section below runs
  // both the replacement and the zeroing of bad dry samples.
  std::vector<double> left(512, 0.1), right(512, HUGE_VAL);
  double* channels[2] = {left.data(), right.data()};
  EXPECT_EQ(qm::test::AllocationsDuring([&] {
              guard.Prepare(2, 512); // unchanged sizes
              guard.Capture(channels, 2, 512);
              EXPECT_TRUE(guard.CheckAndReplace(channels, 2, 512));
            }),
            0);
}

// When disabled, the guard reports no trip and leaves even a NaN in place.
TEST(OutputGuard, DisabledGuardLetsEverythingThrough) {
  OutputGuard guard = Prepared(2, 4);
  guard.SetEnabled(false);
  Block io({1, 2}, {3, 4});
  guard.Capture(io.channels, 2, 2);
  io.left[0] = std::nan("");
  EXPECT_FALSE(guard.CheckAndReplace(io.channels, 2, 2));
  EXPECT_TRUE(std::isnan(io.left[0]));
}

} // namespace
