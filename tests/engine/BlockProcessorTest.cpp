// Tests of the block processing: echo timing, mix law, output gain, bypass crossfade, what clears
// the echoes, tap tempo, input modes, ping-pong on mono outputs, the output guard and the meters.
#include "BlockProcessor.h"
#include "DspCommon.h"
#include "FlushToZero.h"
#include "ReferenceSaturator.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <utility>

namespace {

using qm::test::Channels;
using qm::test::EchoOnset;
using qm::test::Impulse;
using qm::test::Peak;
using qm::test::Silence;

// At 48000 Hz this is about 10.7 ms. Run calls its hook at multiples of the block size, so the
// tests place their parameter changes on such multiples.
constexpr int32_t kBlock = 512;

// The host's clock, under the test's control: it moves by each block's duration.
int64_t gNowNs = 0;
// Passed to the processor as its clock, so pauses between blocks can be staged without waiting.
// The time is a global shared by all rigs, and constructing a Rig sets it back.
int64_t FakeNowNs() { return gNowNs; }

// The plug-in's constants with free-running times of 0.5 s, Mix 100 % and no wobble, so that
// echoes land on exact samples.
BlockParameters TestParameters() {
  BlockParameters parameters;
  parameters.sync = 0.0;
  parameters.mixPercent = 100.0;
  parameters.settings = {0.5, 0.5, 0.3, EchoRouting::kSeparateLines, 0.5, 0.371, 20.0, 20000.0, 16000.0, 0.0};
  return parameters;
}

// The same seed gives the same signal. The channels are filled one after the other from a single
// generator, so they differ from each other and count as true stereo.
Channels Noise(int channels, int64_t frames, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> sample(-0.25, 0.25);
  Channels signal = Silence(channels, frames);
  for (auto& channel : signal)
    for (double& x : channel) x = sample(random);
  return signal;
}

// Drives one processor as a host would: it hands over blocks, moves the fake clock and leaves the
// shared state and the parameters open to the tests. The processor is built on the shared state,
// so that member has to stay declared before it.
class Rig {
public:
  // The constructor resets with the default test parameters. A test that needs the processor to
  // start from other values sets them and calls Reset again.
  explicit Rig(double sampleRate = 48000.0, bool guardEnabled = true, int32_t maxBlock = 4096)
      : params(TestParameters()),
        processor(shared, guardEnabled, &FakeNowNs),
        mSampleRate(sampleRate),
        mMaxBlock(maxBlock) {
    gNowNs = 1'000'000'000;
    Reset();
  }

  // Prepares for two channels whatever the test then runs, so the mono cases also go through a
  // processor set up for stereo.
  void Reset() { processor.Reset(mSampleRate, 2, mMaxBlock, params); }

  // One host block of `frames` from `start`; in place when out is null.
  void Block(const Channels& in, Channels* out, int64_t start, int32_t frames, int32_t outChannels) {
    // In place, the output pointers are the input pointers with their const cast away. The
    // caller's signal must then be a non-const object and have at least as many channels as there
    // are outputs.
    std::vector<const double*> inputs;
    for (const auto& channel : in) inputs.push_back(channel.data() + start);
    std::vector<double*> outputs;
    for (int c = 0; c < outChannels; ++c)
      outputs.push_back(out ? (*out)[c].data() + start : const_cast<double*>(inputs[c]));
    processor.Process(inputs.data(), static_cast<int32_t>(in.size()), outputs.data(), outChannels, frames, params);
    // Follows the processor's own rule that a missing host rate counts as 48000 Hz, so clock and
    // audio stay in step.
    const double rate = mSampleRate > 0.0 ? mSampleRate : 48000.0;
    // The clock moves after the call, so the processor sees the time at which the block began. 512
    // frames at 48000 Hz add 10,666,667 ns.
    gNowNs += std::llround(frames / rate * 1e9);
  }

  // The whole signal in blocks; beforeBlock may change parameters or raise requests.
  Channels Run(const Channels& in, int outChannels, int32_t block = kBlock,
               const std::function<void(int64_t start)>& beforeBlock = {}) {
    // The length comes from the first channel, and the others must match it. The last block is cut
    // to what is left: 30000 frames in blocks of 512 end with one of 304.
    const auto frames = static_cast<int64_t>(in[0].size());
    Channels out = Silence(outChannels, frames);
    for (int64_t start = 0; start < frames; start += block) {
      // Called before the block is processed, so a change made here applies from frame `start` on.
      if (beforeBlock) beforeBlock(start);
      Block(in, &out, start, static_cast<int32_t>(std::min<int64_t>(block, frames - start)), outChannels);
    }
    return out;
  }

  AudioThreadShared shared;
  BlockParameters params;
  BlockProcessor processor;

private:
  double mSampleRate;
  int32_t mMaxBlock;
};

// The expected onset is the time multiplied by the rate, for example 0.4 s * 48000 = 19200. With
// Mix at 100 % the dry impulse is absent, and with no feedback each side has a single echo.
TEST(BlockProcessor, FirstEchoArrivesOneDelayTimeLater) {
  struct Case {
    double sampleRate;
    double leftSec;
    double rightSec;
    int64_t expectedLeft;
    int64_t expectedRight;
  };
  for (const Case& c : {Case{44100.0, 0.5, 0.5, 22050, 22050}, Case{48000.0, 0.5, 0.5, 24000, 24000},
                        Case{96000.0, 0.5, 0.5, 48000, 48000}, Case{48000.0, 0.25, 0.4, 12000, 19200},
                        Case{0.0, 0.5, 0.5, 24000, 24000}}) { // no host rate: 48000
    SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, " << c.leftSec << " s / " << c.rightSec << " s");
    Rig rig(c.sampleRate);
    // The rig has already been reset with 0.5 s on both sides. The exact onsets at 0.25 s and 0.4
    // s therefore also show that the first block takes new times at once instead of gliding to
    // them.
    rig.params.settings.timeLeftSec = c.leftSec;
    rig.params.settings.timeRightSec = c.rightSec;
    rig.params.settings.feedback = 0.0;
    // The right echo is never the earlier one in these cases, so its onset plus a margin is long
    // enough for both sides.
    const Channels out = rig.Run(Impulse(2, c.expectedRight + 4000), 2);
    EXPECT_EQ(EchoOnset(out[0], 1), c.expectedLeft);
    EXPECT_EQ(EchoOnset(out[1], 1), c.expectedRight);
  }
}

// The left line feeds the right one, so the delays add up: 0.1 s gives 4800 frames on the left,
// and another 0.15 s or 7200 frames bring the right echo to 12000.
TEST(BlockProcessor, PingPongBouncesTheEchoToTheRight) {
  Rig rig;
  rig.params.settings.timeLeftSec = 0.1;
  rig.params.settings.timeRightSec = 0.15;
  rig.params.settings.pingPong = EchoRouting::kPingPong;
  const Channels out = rig.Run(Impulse(2, 20000), 2);
  EXPECT_EQ(EchoOnset(out[0], 1), 4800);
  EXPECT_EQ(EchoOnset(out[1], 1), 12000);
  EXPECT_NEAR(Peak(out[1], 12000, 13000), Peak(out[0], 4800, 5800), 0.05) << "the same level on the other side";
}

// With one output the two sides fall on the same channel, so both onsets of the stereo case, 4800
// and 12000, have to appear there.
TEST(BlockProcessor, PingPongOnAMonoOutputKeepsTheRightEchoes) {
  Rig rig;
  rig.params.settings.timeLeftSec = 0.1;
  rig.params.settings.timeRightSec = 0.15;
  rig.params.settings.pingPong = EchoRouting::kPingPong;
  const Channels out = rig.Run(Impulse(1, 20000), 1);
  EXPECT_EQ(EchoOnset(out[0], 1), 4800);
  // Searching from 6000 passes over the left side's echo at 4800.
  EXPECT_EQ(EchoOnset(out[0], 6000), 12000);
  EXPECT_GT(Peak(out[0], 12000, 13000), 0.05);
}

// The run at 100 % supplies the pure wet signal, and each other setting must be a weighted sum of
// that and the input. This works because the wet path does not depend on Mix and the output gain
// is 0 dB.
TEST(BlockProcessor, MixLawBlendsDryAndWet) {
  const Channels in = Noise(2, 30000, 7);
  Rig wetOnly;
  wetOnly.params.settings.timeLeftSec = wetOnly.params.settings.timeRightSec = 0.1;
  const Channels wet = wetOnly.Run(in, 2);

  struct Case {
    double mixPercent;
    double dryGain;
    double wetGain;
  };
  // Up to 50 % the dry part stays at full level while the wet part rises as 2 * mix; above that
  // the wet part stays full and the dry part falls as 2 * (1 - mix). So 25 % gives a wet gain of
  // 0.5 and 75 % a dry gain of 0.5.
  for (const Case& c : {Case{0, 1, 0}, Case{25, 1, 0.5}, Case{50, 1, 1}, Case{75, 0.5, 1}, Case{100, 0, 1}}) {
    SCOPED_TRACE(c.mixPercent);
    Rig rig;
    rig.params.settings = wetOnly.params.settings;
    rig.params.mixPercent = c.mixPercent;
    const Channels out = rig.Run(in, 2);
    for (int ch = 0; ch < 2; ++ch)
      for (size_t i = 0; i < in[ch].size(); ++i)
        ASSERT_NEAR(out[ch][i], c.dryGain * in[ch][i] + c.wetGain * wet[ch][i], 1e-12) << ch << " " << i;
  }
}

TEST(BlockProcessor, DryOnlyAtZeroDecibelsIsBitExact) {
  const Channels in = Noise(2, 5000, 3);
  Rig rig;
  rig.params.mixPercent = 0.0;
  const Channels out = rig.Run(in, 2);
  // Compared without a tolerance: a dry gain of exactly 1 and a wet gain of exactly 0 must leave
  // each sample's value unchanged.
  EXPECT_EQ(out, in);
}

TEST(BlockProcessor, OutputGainJumpsAfterAResetAndGlidesAfterwards) {
  const Channels in = Noise(2, 6000, 5);
  Rig rig;
  rig.params.mixPercent = 0.0;
  rig.params.outputDb = 6.0;
  // The constructor reset with 0 dB. This second reset makes 6 dB the starting value, so the very
  // first sample has to carry the full gain of about 1.995.
  rig.Reset();
  const double gain = std::pow(10.0, 6.0 / 20.0);
  const Channels out = rig.Run(in, 2, kBlock, [&](int64_t start) {
    // 2048 is 4 * 512 and therefore a block start; for a frame inside a block this comparison
    // would never be true.
    if (start == 2048) rig.params.outputDb = 0.0;
  });
  EXPECT_NEAR(out[0][0], in[0][0] * gain, 1e-12);
  EXPECT_NEAR(out[1][2047], in[1][2047] * gain, 1e-12);
  // The noise is scaled by its own input sample to recover the gain, which must still be close to
  // 1.995 right after the change rather than 1.
  EXPECT_GT(std::abs(out[0][2048] / in[0][2048]), 1.5) << "a parameter change glides";
  EXPECT_EQ(out[0][5999], in[0][5999]) << "back at exactly 0 dB";
}

TEST(BlockProcessor, BypassCrossfadesOverTwentyMilliseconds) {
  const int64_t frames = 20 * kBlock;
  // With a constant input each output sample shows the position of the crossfade directly.
  const Channels in(2, std::vector<double>(frames, 0.5));
  Rig rig;
  rig.params.mixPercent = 0.0;
  rig.params.outputDb = 6.0; // the processed signal is the input times this gain
  rig.Reset();
  const double gain = std::pow(10.0, 6.0 / 20.0);
  // The switches lie 6 blocks or 3072 frames apart, so the first fade of 960 frames is over long
  // before the second begins.
  const int64_t bypassOn = 4 * kBlock;
  const int64_t bypassOff = 10 * kBlock;
  const Channels out = rig.Run(in, 2, kBlock, [&](int64_t start) {
    if (start == bypassOn) rig.params.bypass = 1.0;
    if (start == bypassOff) rig.params.bypass = 0.0;
  });

  // A fade of 1 is the processed signal, about 0.998 here, and 0 is the plain input of 0.5.
  // Halfway, at j = 479, the fade is 0.5 and the output about 0.749.
  const auto expected = [&](double fade) { return 0.5 + (0.5 * gain - 0.5) * fade; };
  for (int c = 0; c < 2; ++c) {
    EXPECT_NEAR(out[c][bypassOn - 1], 0.5 * gain, 1e-12);
    for (int64_t j = 0; j < 960; ++j) {
      // The first faded frame has already moved one step, and frame 959 reaches 0, so the 20 ms at
      // 48000 Hz take exactly 960 frames.
      ASSERT_NEAR(out[c][bypassOn + j], expected(1.0 - (j + 1) / 960.0), 1e-9) << j;
      ASSERT_NEAR(out[c][bypassOff + j], expected((j + 1) / 960.0), 1e-9) << j;
    }
    // Strict equality, because a finished bypass must hand the input through without arithmetic
    // residue.
    for (int64_t i = bypassOn + 961; i < bypassOff; ++i) ASSERT_EQ(out[c][i], 0.5) << "plain copy at " << i;
    EXPECT_NEAR(out[c][bypassOff + 960], 0.5 * gain, 1e-12);
  }
}

// An impulse goes into the lines and one event happens before its echo is due. Whether the echo
// still arrives at 0.5 s tells whether that event cleared the lines.
TEST(BlockProcessor, WhatClearsTheEchoes) {
  enum class Event { kNone, kPause, kResetRequest, kFullBypass, kShortBypass, kHostReset };
  struct Case {
    const char* name;
    int32_t blockFrames;
    Event event;
    bool offline;
    bool echoSurvives;
  };
  // Blocks of 16384 frames start 341 ms apart and must keep their echoes although the 301 ms pause
  // between short blocks clears them, so the time between calls alone cannot be what decides.
  const Case cases[] = {
      {"steady playback", kBlock, Event::kNone, false, true},
      {"a 300 ms pause between blocks", kBlock, Event::kPause, false, false},
      {"the same pause while rendering offline", kBlock, Event::kPause, true, true},
      {"blocks of 16384 frames, 341 ms apart", 16384, Event::kNone, false, true},
      {"a reset request", kBlock, Event::kResetRequest, false, false},
      {"a full bypass and back", kBlock, Event::kFullBypass, false, false},
      {"a bypass shorter than its crossfade", kBlock, Event::kShortBypass, false, true},
      {"the host setting up processing again", kBlock, Event::kHostReset, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The announced maximum has to cover the case with 16384 frames, since blocks beyond it may be
    // treated differently.
    Rig rig(48000.0, true, 16384);
    rig.params.settings.feedback = 0.0;
    rig.params.renderingOffline = c.offline;
    const int64_t eventFrame = 4800; // 0.1 s, before the echo at 0.5 s
    int64_t eventBlock = -1;         // start of the first block at or after it
    const Channels out = rig.Run(Impulse(2, 30000), 2, c.blockFrames, [&](int64_t start) {
      // Blocks of 512 give 5120, the first multiple at or after 4800. It is recorded once, so the
      // single events below happen a single time.
      if (start >= eventFrame && eventBlock < 0) eventBlock = start;
      if (c.event == Event::kFullBypass)
        rig.params.bypass = (start >= eventFrame && start < 2 * eventFrame) ? 1.0 : 0.0;
      // One block of 512 frames ends before the crossfade is complete, so full bypass is never
      // reached and the lines must be kept.
      if (c.event == Event::kShortBypass) rig.params.bypass = start == eventBlock ? 1.0 : 0.0;
      if (start != eventBlock) return;
      // Moving the clock between two blocks looks to the processor like a host that stopped
      // calling for 301 ms.
      if (c.event == Event::kPause) gNowNs += 301'000'000;
      if (c.event == Event::kResetRequest) rig.shared.resetRequest = true;
      if (c.event == Event::kHostReset) rig.Reset();
    });
    const double echo = std::max(Peak(out[0], 23990, 25000), Peak(out[1], 23990, 25000));
    if (c.echoSurvives)
      EXPECT_GT(echo, 0.05);
    else
      EXPECT_EQ(echo, 0.0);
  }
}

TEST(BlockProcessor, APendingResetRequestSurvivesTheBlockThatLeavesBypass) {
  Rig rig;
  rig.params.bypass = 1.0;
  // Resetting while Bypass is set starts the processor fully bypassed, without a crossfade in the
  // first block.
  rig.Reset();
  const Channels in = Impulse(2, 30000);
  Channels out = Silence(2, 30000);
  rig.Block(in, &out, 0, kBlock, 2); // fully bypassed
  rig.params.bypass = 0.0;
  // Leaving bypass and the request coincide on purpose. The block clears the lines for the bypass,
  // and the flag must remain set until the next block takes it.
  rig.shared.resetRequest = true;
  rig.Block(in, &out, kBlock, kBlock, 2); // just started: clears, the request waits
  EXPECT_TRUE(rig.shared.resetRequest);
  rig.Block(in, &out, 2 * kBlock, kBlock, 2);
  EXPECT_FALSE(rig.shared.resetRequest);
}

// One press in the form the processor receives it: the block it falls into and its place there.
struct TapPress {
  int32_t block;
  int32_t offset; // as the plug-in stores it: a frame of the block, or -1 from the editor
};

// Splits a time at 48000 Hz into block and frame: 0.5 s is frame 24000, which is block 46
// (starting at 23552) plus 448.
TapPress At(double seconds) {
  const auto frame = static_cast<int32_t>(std::lround(seconds * 48000.0));
  return {frame / kBlock, frame % kBlock};
}

TEST(BlockProcessor, TapTempoMeasuresTheIntervalBetweenPresses) {
  struct Case {
    const char* name;
    std::vector<TapPress> presses;
    double expectedInterval; // the last one reported, -1 = none
    double sync = 0.0;
    double sampleRate = 48000.0;
  };
  // In the ignored-press case the interval still counts from the first press, which gives 0.5 s
  // and not 0.46 s. In the six-press case the intervals are 0.3 s and four times 0.5 s; the mean
  // of the last four is 0.5 s, while all five would give 0.46 s. The press at 3.0 s comes 2.5 s
  // after the previous one and reports nothing, so the earlier 0.5 s remains the last result.
  const Case cases[] = {
      {"two presses 500 ms apart", {At(0.0), At(0.5)}, 0.5},
      {"a press 40 ms after the previous one is ignored", {At(0.0), At(0.04), At(0.5)}, 0.5},
      {"more than 2 s later a new sequence starts", {At(0.0), At(0.5), At(3.0)}, 0.5},
      {"the new sequence measures from its first press", {At(0.0), At(0.5), At(3.0), At(3.4)}, 0.4},
      {"six presses: the mean of the last four intervals", {At(0), At(0.3), At(0.8), At(1.3), At(1.8), At(2.3)}, 0.5},
      {"presses while Sync is on are dropped", {At(0.0), At(0.5)}, -1.0, 1.0},
      {"an editor press is timed at the start of its block", {{0, -1}, {47, -1}}, 47.0 * kBlock / 48000.0},
      {"a host press beyond the block is timed at its last frame",
       {{0, 0}, {46, 1000}},
       (46.0 * kBlock + 511) / 48000.0},
      {"no host rate counts as 48000 Hz", {At(0.0), At(0.5)}, 0.5, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.sampleRate);
    rig.params.sync = c.sync;
    double reported = -1.0;
    // One block more than the last press needs, so that its effect has been processed by the end.
    const int32_t blocks = c.presses.back().block + 2;
    const Channels in = Silence(2, static_cast<int64_t>(blocks) * kBlock);
    Channels out = Silence(2, in[0].size());
    for (int32_t block = 0; block < blocks; ++block) {
      for (const TapPress& press : c.presses) {
        if (press.block != block) continue;
        // There is one slot for a pending press, so a case may have at most one press per block.
        rig.shared.tapOffset = press.offset;
        rig.shared.tapPending = true;
      }
      rig.Block(in, &out, static_cast<int64_t>(block) * kBlock, kBlock, 2);
      const double interval = rig.shared.tappedInterval.exchange(-1.0); // as the idle handler takes it
      // An exchanged value of -1 means nothing new was reported and must not overwrite the last
      // interval.
      if (interval > 0.0) reported = interval;
    }
    EXPECT_NEAR(reported, c.expectedInterval, 1e-12);
    // Holds for the Sync case too: the press is consumed and dropped, not kept until Sync is
    // switched off.
    EXPECT_FALSE(rig.shared.tapPending);
  }
}

TEST(BlockProcessor, MonoInputFeedsBothOutputs) {
  Rig rig;
  // At 50 % both dry and wet have a gain of 1, so the input itself is heard unchanged until the
  // first echo at 0.05 s or frame 2400.
  rig.params.mixPercent = 50.0;
  rig.params.settings.timeLeftSec = rig.params.settings.timeRightSec = 0.05;
  const Channels in = Noise(1, 10000, 11);
  const Channels out = rig.Run(in, 2);
  EXPECT_TRUE(rig.shared.monoDetected);
  for (size_t i = 0; i < in[0].size(); ++i) {
    // Equal times on both sides make the two outputs identical, dry and wet, when they share one
    // input.
    ASSERT_EQ(out[0][i], out[1][i]) << i;
    if (i < 2400) {
      ASSERT_EQ(out[0][i], in[0][i]) << "dry only before the first echo";
    }
  }
}

// The impulses sit at different frames so that their echoes can be told apart: the left one
// returns at 4800, and one from the right input would appear at 6800.
TEST(BlockProcessor, LeftChannelOnlyIgnoresTheRightInputOnTheWetSide) {
  Channels in = Silence(2, 20000);
  in[0][0] = 0.5;
  in[1][2000] = 0.5;
  for (const double mixPercent : {0.0, 100.0}) {
    SCOPED_TRACE(mixPercent);
    Rig rig;
    rig.shared.inputMode = InputMode::kLeftOnly;
    rig.params.mixPercent = mixPercent;
    rig.params.settings.timeLeftSec = rig.params.settings.timeRightSec = 0.1;
    const Channels out = rig.Run(in, 2);
    EXPECT_TRUE(rig.shared.monoDetected);
    if (mixPercent == 0.0) {
      // Left-only mode changes what enters the echo path and leaves the dry path alone.
      EXPECT_EQ(out, in) << "the dry signal keeps both channels";
    } else {
      EXPECT_EQ(EchoOnset(out[1], 1), 4800) << "the right output echoes the left input";
      EXPECT_EQ(out[1], out[0]) << "and nothing of the right input";
    }
  }
}

TEST(BlockProcessor, AutoModeDetectsAMonoSignalOnTwoChannels) {
  struct Case {
    InputMode mode;
    bool identicalChannels;
    bool expectMono;
  };
  // Identical channels count as mono in auto mode alone; in stereo mode the same signal must not
  // be reported as mono.
  for (const Case& c : {Case{InputMode::kAuto, true, true}, Case{InputMode::kAuto, false, false},
                        Case{InputMode::kStereo, true, false}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.identicalChannels);
    Rig rig;
    rig.shared.inputMode = c.mode;
    Channels in = Noise(2, 36000, 13); // 0.75 s: the detector measures 0.5 s
    if (c.identicalChannels) in[1] = in[0];
    rig.Run(in, 2);
    EXPECT_EQ(rig.shared.monoDetected, c.expectMono);
  }
}

// The left channel is silent, so the meters can show a level only if the right stage runs. In
// left-only mode they must still count all 4096 frames while reading zero.
TEST(BlockProcessor, TheRightDriveStageRestsInLeftOnlyMode) {
  Channels in = Silence(2, 4096);
  for (double& x : in[1]) x = 0.5;
  for (const auto& [mode, expectLevel] :
       {std::pair{InputMode::kLeftOnly, false}, std::pair{InputMode::kStereo, true}}) {
    Rig rig;
    rig.shared.editorOpen = true;
    rig.shared.inputMode = mode;
    rig.Run(in, 2);
    EXPECT_EQ(rig.shared.meterFrames, 4096);
    EXPECT_EQ(rig.shared.meterPeak > 0.0f, expectLevel);
    EXPECT_EQ(rig.shared.meterSumSquares > 0.0, expectLevel);
  }
}

TEST(BlockProcessor, TheRightDriveStageResumesFromSilenceAfterLeftOnlyMode) {
  Rig rig;
  rig.shared.editorOpen = true;
  Channels loudRight = Silence(2, kBlock);
  for (double& x : loudRight[1]) x = 0.5;
  const Channels silence = Silence(2, kBlock);
  Channels out = Silence(2, kBlock);
  rig.shared.inputMode = InputMode::kStereo;
  // The three blocks reuse frames 0 to 511 of the buffers, yet to the processor they follow each
  // other without a pause, because the clock advances with each call.
  rig.Block(loudRight, &out, 0, kBlock, 2); // leaves the right stage's filters ringing
  rig.shared.inputMode = InputMode::kLeftOnly;
  rig.Block(silence, &out, 0, kBlock, 2);
  rig.shared.inputMode = InputMode::kStereo;
  // The peak never falls by itself, so the value left by the loud first block has to be cleared
  // before the last one is judged.
  rig.shared.meterPeak = 0.0f;
  rig.Block(silence, &out, 0, kBlock, 2);
  // Exactly zero is expected: if the right stage had merely been paused with its old filter state,
  // the remains of 0.5 would show up here.
  EXPECT_EQ(rig.shared.meterPeak, 0.0f) << "nothing of the input from before left-only mode";
}

TEST(BlockProcessor, MetersRunOnlyWhileTheEditorIsOpen) {
  const Channels in = Noise(2, 3000, 17);
  Rig rig;
  rig.Run(in, 2);
  // The noise ran through the processor, so zeros here come from the closed editor and not from a
  // silent signal.
  EXPECT_EQ(rig.shared.meterFrames, 0);
  EXPECT_EQ(rig.shared.meterPeak, 0.0f);

  rig.shared.editorOpen = true;
  rig.Run(in, 2);
  // 3000 and not 6000: the frames of the first run were not counted afterwards either.
  EXPECT_EQ(rig.shared.meterFrames, 3000);
  EXPECT_GT(rig.shared.meterPeak, 0.1f);
  const float peak = rig.shared.meterPeak;
  rig.Run(Silence(2, 512), 2);
  EXPECT_EQ(rig.shared.meterPeak, peak) << "the peak only grows until the idle handler takes it";
}

TEST(BlockProcessor, PublishesTempoDuckingAndBlockCount) {
  Rig rig;
  rig.params.duckDb = 12.0;
  const Channels loud = Noise(2, 4096, 19);
  rig.Run(loud, 2);
  EXPECT_EQ(rig.shared.publishedTempo, 120.0) << "no host tempo";
  EXPECT_GT(rig.shared.duckReductionDb, 6.0f);
  // 4096 frames in blocks of 512 make eight calls.
  EXPECT_EQ(rig.shared.audioBlockCounter, 8);

  rig.params.hostTempo = 90.0;
  rig.params.bypass = 1.0;
  // The second run is as long as the first, so its 4096 frames outlast the bypass crossfade of 960
  // before the reduction is read.
  rig.Run(loud, 2);
  EXPECT_EQ(rig.shared.publishedTempo, 90.0);
  EXPECT_EQ(rig.shared.duckReductionDb, 0.0f) << "nothing is ducked while bypassing";
}

TEST(BlockProcessor, AnEmptyBlockOnlyCounts) {
  Rig rig;
  rig.shared.editorOpen = true;
  const Channels in = Silence(2, 1);
  // The value 7.0 is a marker: if the processor wrote to the output despite the length of 0, it
  // would be gone.
  Channels out = {{7.0}, {7.0}};
  rig.Block(in, &out, 0, 0, 2);
  EXPECT_EQ(out, (Channels{{7.0}, {7.0}}));
  EXPECT_EQ(rig.shared.audioBlockCounter, 1);
  EXPECT_EQ(rig.shared.meterFrames, 0);
}

// Feedback, wobble, width and ducking all carry state from frame to frame. Exact equality requires
// that state to advance by frames and never by calls, so that block sizes of 1, 37 and 4096 give
// the same samples.
TEST(BlockProcessor, OutputDoesNotDependOnHowTheHostSplitsBlocks) {
  Rig reference;
  reference.params.settings.feedback = 0.7;
  reference.params.settings.wobble = 1.0;
  reference.params.mixPercent = 60.0;
  reference.params.widthPercent = 60.0;
  reference.params.duckDb = 6.0;
  const Channels in = Noise(2, 40000, 23);
  const Channels expected = reference.Run(in, 2);

  for (const int32_t block : {1, 37, 4096}) {
    SCOPED_TRACE(block);
    Rig rig;
    // Set after construction, just as in the reference, so both processors meet these values in
    // their first block.
    rig.params = reference.params;
    EXPECT_EQ(rig.Run(in, 2, block), expected);
  }
  {
    SCOPED_TRACE("ragged blocks, in place");
    Rig rig;
    rig.params = reference.params;
    Channels inPlace = in;
    std::mt19937 random(29);
    for (int64_t start = 0; start < 40000;) {
      // A draw can be 0, which mixes empty blocks into the sequence; they must change neither the
      // position nor the sound. The minimum keeps the last block within the signal.
      const auto frames = static_cast<int32_t>(std::min<int64_t>(random() % 700, 40000 - start));
      // No output is passed, so each block overwrites its own input and the processor must not
      // read a frame after writing it.
      rig.Block(inPlace, nullptr, start, frames, 2);
      start += frames;
    }
    EXPECT_EQ(inPlace, expected);
  }
}

TEST(BlockProcessor, FlushesDenormalsDuringTheBlockAndRestoresTheHostsMode) {
  const unsigned hostMode =
      _mm_getcsr() & ~(iplug::ScopedFlushToZero::kFlushToZero | iplug::ScopedFlushToZero::kDenormalsAreZero);
  // Both bits are cleared first, so a flushed sample can only come from the processor's own
  // setting during the block.
  _mm_setcsr(hostMode);
  Rig rig;
  rig.params.mixPercent = 0.0;
  // 1e-310 lies below the smallest normal double, about 2.2e-308. At Mix 0 the input would
  // otherwise pass through unchanged.
  const Channels in(2, std::vector<double>(64, 1e-310));
  const Channels out = rig.Run(in, 2);
  EXPECT_EQ(out[0][10], 0.0) << "a denormal input is read as zero";
  EXPECT_EQ(_mm_getcsr(), hostMode);
}

// A single NaN in the left input must cost both outputs that block. What replaces it depends on
// whether the block fits the announced maximum, and the echo lines must come out of it empty.
TEST(BlockProcessor, OutputGuardReplacesAFaultyBlockWithItsDryInput) {
  struct Case {
    const char* name;
    bool guardEnabled;
    bool bypassed;
    int32_t announcedMaxBlock;
    enum { kDryInput, kSilence, kNaNPasses } expected;
  };
  // The rig sends blocks of 512 frames, so an announced maximum of 256 makes each of them too
  // long. The bypassed case matters because a plain copy would carry the NaN straight to the
  // output.
  const Case cases[] = {
      {"guard on", true, false, 4096, Case::kDryInput},
      {"guard on, fully bypassed", true, true, 4096, Case::kDryInput},
      {"guard on, block beyond the announced maximum", true, false, 256, Case::kSilence},
      {"guard off", false, false, 4096, Case::kNaNPasses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(48000.0, c.guardEnabled, c.announcedMaxBlock);
    rig.params.mixPercent = 50.0;
    rig.params.bypass = c.bypassed ? 1.0 : 0.0;
    rig.params.settings.timeLeftSec = rig.params.settings.timeRightSec = 0.3;
    rig.Reset();
    Channels in = Noise(2, 20480, 31);
    const int64_t faultyBlock = 10 * kBlock;
    in[0][faultyBlock + 100] = std::numeric_limits<double>::quiet_NaN();
    const Channels out = rig.Run(in, 2);

    for (int ch = 0; ch < 2; ++ch) {
      for (int64_t i = faultyBlock; i < faultyBlock + kBlock; ++i) {
        // The dry replacement is itself cleared of the NaN: the faulty frame is expected as 0 and
        // its neighbours unchanged.
        const double dry = std::isnan(in[ch][i]) ? 0.0 : in[ch][i];
        switch (c.expected) {
          case Case::kDryInput:
            ASSERT_EQ(out[ch][i], dry) << ch << " " << i;
            break;
          case Case::kSilence:
            ASSERT_EQ(out[ch][i], 0.0) << ch << " " << i;
            break;
          case Case::kNaNPasses:
            break;
        }
      }
    }
    if (c.expected == Case::kNaNPasses) {
      EXPECT_TRUE(std::isnan(out[0][faultyBlock + 100]));
    } else if (!c.bypassed) {
      // The echoes of everything before the fault are gone: 0.3 s later only dry input is heard.
      const int64_t echoOfOldInput = faultyBlock - 2000 + 14400;
      // At 50 % the dry gain is 1, so the output must equal the input once the old echo is gone.
      EXPECT_NEAR(out[0][echoOfOldInput], in[0][echoOfOldInput], 1e-12);
    }
  }
}

// Once the echoes have died away, silent blocks are plain silence (nothing below the smallest normal
// float leaks out), and later input echoes as it would in a fresh processor.
TEST(BlockProcessor, SilenceAfterTheTailIsExactAndLaterInputEchoesAsUsual) {
  Rig rig;
  const auto second = static_cast<int64_t>(48000);
  Channels out = rig.Run(Impulse(2, 12 * second), 2);
  // The last of the twelve seconds must be exactly zero, not just very quiet.
  for (int c = 0; c < 2; ++c) EXPECT_EQ(Peak(out[c], 11 * second, 12 * second), 0.0) << c;

  // The impulse a little into the block, so that a fresh processor's lines already hold the drive
  // stage's lead-in too.
  Channels later = Silence(2, second);
  // The echo of this impulse is due at 100 + 24000 = 24100, in the middle of the window checked at
  // the end.
  later[0][100] = later[1][100] = 0.5;
  Rig fresh;
  const Channels again = rig.Run(later, 2);
  const Channels expected = fresh.Run(later, 2);
  for (int c = 0; c < 2; ++c)
    for (int64_t i = 0; i < second; ++i) ASSERT_NEAR(again[c][i], expected[c][i], 1e-12) << c << " " << i;
  EXPECT_GT(Peak(again[0], 24050, 24150), 0.1) << "the echo";
}

} // namespace

namespace {

// The whole chain for one stereo input on two outputs, written out frame by frame in its straightforward
// form: the drive stage by its direct algorithm, wow and flutter from library sines, every power by pow, the
// input analyser and width stage one frame at a time, and the output gain by pow on every sample. Parameters
// stay as the first block set them, so every glide is already settled.
class ReferenceChain {
public:
  // Derives all constants from the sample rate and the parameters once, which is enough because
  // the parameters stay fixed.
  ReferenceChain(const BlockParameters& p, double fs)
      : mParams(p), mFs(fs), mDriveL(p.driveDb, fs), mDriveR(p.driveDb, fs) {
    const auto capacity = static_cast<uint64_t>(std::ceil(std::max(192000.0, fs) * 6.05)) + 8;
    const auto length = static_cast<uint64_t>(std::ceil(fs * 6.05)) + 8;
    const EngineSettings& s = p.settings;
    for (DelayLine* line : {&mLeft, &mRight}) {
      line->Allocate(capacity, length);
      line->Tone().Design(s.lowCutHz, s.highCutHz, s.toneHz, fs);
    }
    mLeft.SetDelay(fs * s.timeLeftSec, fs, Saturator::kLatency + 4.0, true);
    mRight.SetDelay(fs * s.timeRightSec, fs, Saturator::kLatency + 4.0, true);
    mFeedback = std::clamp(s.feedback, 0.0, 0.95);
    // The exponent that weakens echoes quieter than the input. A feedback of 0.1 gives log10 = -1
    // and thus twice feedbackCompress; a feedback near 0 is left out because its logarithm has no
    // finite value.
    mCompressPower = mFeedback > 1e-6 ? std::log10(mFeedback) * (-20.0 * s.feedbackCompress) / 10.0 : 0.0;
    // The swing of the delay, in frames, whose steepest point shifts the pitch by 1.1 cents. A
    // sine of amplitude A at 19 Hz changes by at most A * 2 * pi * 19 / fs per frame, and solving
    // for A gives about 0.26 frames at 48000 Hz.
    mWowDepth = (std::pow(2.0, 1.1 / 1200.0) - 1.0) * fs / (2.0 * dsp::kPi * 19.0);
    // One-pole coefficients for time constants of 2 ms, 0.15 s and 3 s. The input level falls much
    // more slowly than the echo level, so an echo is still compared with the sound that caused it.
    mEnvRise = 1.0 - std::exp(-1.0 / (0.002 * fs));
    mEchoFall = std::exp(-1.0 / (0.15 * fs));
    mInputFall = std::exp(-1.0 / (3.0 * fs));
    mAnalyser.Prepare(fs);
    // This instance is used for its mono verdict alone; the copies it processes are thrown away.
    mAnalyser.Configure({0.0f, WidthMode::kAuto});
    mWidth.Prepare(fs);
    mDucker.Prepare(fs);
    mDucker.SetParams(p.duckDb, p.duckReleaseMs);
  }

  void Process(double inL, double inR, double& outL, double& outR) {
    double left = inL, right = inR;
    mAnalyser.Process(&left, &right, &left, &right, 1);
    // The width stage works on the echoes, whose channels can differ even for a mono input. It is
    // therefore told the mode found on the input and does not judge for itself.
    mWidth.Configure(
        {static_cast<float>(mParams.widthPercent / 100.0), mAnalyser.IsMono() ? WidthMode::kMono : WidthMode::kStereo});
    // The pair is held by value and not const, so the width stage can then work on both values in
    // place.
    auto [wetL, wetR] = Echo(mDriveL.Process(inL), mDriveR.Process(inR));
    mWidth.Process(&wetL, &wetR, &wetL, &wetR, 1);
    // Ducking follows the peak of the raw input, before the drive stage, and acts on the wet part
    // alone.
    const double duck = mDucker.Process(std::max(std::abs(inL), std::abs(inR)));
    const double mix = std::clamp(mParams.mixPercent / 100.0, 0.0, 1.0);
    const double dryGain = mix <= 0.5 ? 1.0 : 2.0 * (1.0 - mix);
    const double wetGain = duck * (mix < 0.5 ? 2.0 * mix : 1.0);
    const double gain = std::pow(10.0, std::clamp(mParams.outputDb, -24.0, 24.0) / 20.0);
    outL = (dryGain * inL + wetGain * wetL) * gain;
    outR = (dryGain * inR + wetGain * wetR) * gain;
  }

private:
  // Reads both lines, derives the feedback factor from the two levels and only then writes, so a
  // frame never hears what it has just stored. It returns the line outputs before width, ducking
  // and mix.
  std::pair<double, double> Echo(double inL, double inR) {
    const EngineSettings& s = mParams.settings;
    const double wobble = std::clamp(s.wobble, 0.0, 2.0);
    // The phase is computed from the frame number each time, so no rounding error builds up as it
    // would in a running oscillator.
    const double mod = std::sin(2.0 * dsp::kPi * 19.0 * mFrame / mFs) * wobble * mWowDepth;
    // The flutter is a change of level: at a wobble of 1 it swings by 0.52 dB either way, a factor
    // of about 1.06 at the top.
    const double flutter = std::pow(10.0, std::sin(2.0 * dsp::kPi * 18.88 * mFrame / mFs) * wobble * 0.52 / 20.0);
    ++mFrame;
    const bool pingPong = s.pingPong == EchoRouting::kPingPong;
    const double u = mLeft.Tone().Process(mLeft.ReadCubic(mod) * flutter);
    double v = mRight.ReadCubic(mod);
    // In ping-pong the right line holds what already went through tone and flutter on the left, so
    // applying them again would colour the right echo twice.
    if (!pingPong) v = mRight.Tone().Process(v * flutter);
    const double m = std::max(std::abs(inL), std::abs(inR));
    // Rises towards the peak with the short time constant and otherwise decays by a fixed factor;
    // the echo level below works the same way with its own decay.
    mInputEnv = m > mInputEnv ? mInputEnv + (m - mInputEnv) * mEnvRise : mInputEnv * mInputFall;
    const double e = std::max(std::abs(u), std::abs(v));
    mEchoEnv = e > mEchoEnv ? mEchoEnv + (e - mEchoEnv) * mEnvRise : mEchoEnv * mEchoFall;
    double w = mFeedback <= 1e-9 ? 0.0 : std::pow(mFeedback, s.feedbackExponent);
    if (mInputEnv > 1e-9) {
      // Echoes louder than the input are turned down by the ratio, so twice the level halves the
      // factor. Quieter ones shrink by a power of their ratio, and at equal levels both branches
      // give 1.
      w *= mEchoEnv >= mInputEnv ? mInputEnv / mEchoEnv : std::pow(mEchoEnv / mInputEnv, mCompressPower);
    } else if (wobble != 0.0) {
      // Without input there is no level to compare with, so the factor is limited to cancel the
      // flutter's highest gain. At a wobble of 2 that is 1.04 dB or about 0.887; in ping-pong the
      // factor is applied twice, so each time takes half the decibels, about 0.942.
      w = std::min(w, std::pow(10.0, -wobble * 0.52 / (pingPong ? 2.0 : 1.0) / 20.0));
    }
    // The drive stage delivers its signal late by its latency. It is therefore added to a frame
    // that is already in the line, behind the newest one, and the echo still lands on the exact
    // delay time.
    const uint64_t age = Saturator::kLatency + 1;
    if (pingPong) {
      // The full loss of a round trip is taken here, because the right line receives the left
      // output unreduced. That is why an echo and its bounce on the other side have the same
      // level.
      mLeft.Push(w * w * v);
      // Half the sum keeps the level of a signal that is the same on both inputs, while one
      // present on a single side enters at half.
      mLeft.AddAt(age, (inL + inR) * 0.5);
      mRight.Push(u);
    } else {
      mLeft.Push(w * u);
      mLeft.AddAt(age, inL);
      mRight.Push(w * v);
      mRight.AddAt(age, inR);
    }
    return {u, v};
  }

  BlockParameters mParams;
  double mFs;
  dsptest::ReferenceSaturator mDriveL, mDriveR;
  DelayLine mLeft, mRight;
  double mFeedback, mCompressPower, mWowDepth, mEnvRise, mEchoFall, mInputFall;
  double mInputEnv = 0.0, mEchoEnv = 0.0;
  int64_t mFrame = 0;
  WidthProcessor mAnalyser, mWidth;
  Ducker mDucker;
};

// Checks the block processor against the plain form frame by frame, for two parameter sets, three
// rates and three signals. The bound of 1e-6 leaves room for rounding and for faster
// approximations, but not for a different algorithm.
TEST(BlockProcessor, TheWholeChainMatchesItsStraightforwardForm) {
  BlockParameters defaults = TestParameters();
  defaults.settings.timeLeftSec = 0.05;
  // Gives 3508.8 frames at 48000 Hz, so the delay falls between two samples and interpolation is
  // tested even before the wobble moves it.
  defaults.settings.timeRightSec = 0.0731;
  defaults.settings.wobble = 1.0;
  BlockParameters heavy = defaults;
  heavy.driveDb = 12.0;
  heavy.widthPercent = 100.0;
  heavy.duckDb = 12.0;
  heavy.outputDb = -3.0;
  heavy.settings.feedback = 0.9;
  heavy.settings.pingPong = EchoRouting::kPingPong;
  heavy.settings.wobble = 2.0;
  constexpr int64_t kFrames = 30000; // past the mono detector's half-second window, where the impulse counts as mono
  Channels sine = Silence(2, kFrames);
  // Different frequencies, levels and phases keep the two sides from passing as one mono signal.
  for (int64_t i = 0; i < kFrames; ++i) {
    sine[0][i] = 0.6 * std::sin(0.031 * i);
    sine[1][i] = 0.4 * std::sin(0.0047 * i + 1.0);
  }
  const std::pair<const char*, Channels> signals[] = {
      {"noise", Noise(2, kFrames, 5)}, {"sine", sine}, {"impulse", Impulse(2, kFrames)}};
  for (const auto& [name, params] : {std::pair{"defaults", defaults}, std::pair{"heavy", heavy}}) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
      for (const auto& [signalName, in] : signals) {
        SCOPED_TRACE(testing::Message() << name << " at " << rate << ", " << signalName);
        Rig rig(rate);
        rig.params = params;
        // Makes these parameters the starting values, since the reference has no glides and would
        // differ while one was running.
        rig.Reset();
        // 333 divides neither 512 nor the signal length, so the comparison covers odd block
        // borders and a last block of 30 frames.
        const Channels out = rig.Run(in, 2, 333);
        ReferenceChain reference(params, rate);
        // The processor flushes denormals within its own call and then restores the mode. The
        // reference needs the same arithmetic here, or the fading tails of the two could part.
        const iplug::ScopedFlushToZero flushToZero;
        for (int64_t i = 0; i < kFrames; ++i) {
          double l = 0.0, r = 0.0;
          reference.Process(in[0][i], in[1][i], l, r);
          ASSERT_NEAR(out[0][i], l, 1e-6) << i;
          ASSERT_NEAR(out[1][i], r, 1e-6) << i;
        }
      }
    }
  }
}

} // namespace
