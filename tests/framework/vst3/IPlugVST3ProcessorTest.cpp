// The audio road: set-up, parameter queues, both sample sizes, any block size, bypass and flushes.
#include "TestPlug.h"

#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Sends audio blocks through `process` and compares the output with what the test plug-in records
// in `blocks`, `changes` and `resets`. The plug-in doubles its input unless `factor` is changed,
// so a doubled output shows that it ran and an equal one shows bypass or pass-through.
// `AudioBlock` supplies the buffers, parameter queues and context of each call. Set-up and layout
// changes are accepted only while the component is inactive, which is why tests switch `setActive`
// off before them and on again afterwards.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each channel gets its own slope, so swapped channels or shifted frames change the numbers: frame
// 63 holds 0.064 on channel 0 and 0.128 on channel 1.
void FillRamp(vst3host::AudioBlock& block, int frames) {
  for (int c = 0; c < block.InputChannels(); ++c)
    for (int i = 0; i < frames; ++i) block.SetInput(c, i, 0.001 * (i + 1) * (c + 1));
}

} // namespace

TEST_F(WrapperTest, SetupAcceptsEveryFiniteRateFromOneHertzToTwoMegahertzAndRefusesTheRest) {
  component->initialize(host.Get());
  // 1e-320 is greater than zero but far below one hertz, so a mere test for a positive rate would
  // let it through. The last case has a good rate and fails on its sample size alone.
  struct Case {
    double rate;
    int32 sampleSize;
    tresult result;
  } cases[] = {
      {22050, kSample32, kResultOk},
      {384000, kSample64, kResultOk},
      {1234.5678, kSample32, kResultOk},
      {1234567.8, kSample32, kResultOk},
      {1, kSample32, kResultOk},
      {kNaN, kSample32, kResultFalse},
      {0, kSample32, kResultFalse},
      {1e-320, kSample64, kResultFalse},
      {0.999, kSample32, kResultFalse},
      {-48000, kSample32, kResultFalse},
      {std::numeric_limits<double>::infinity(), kSample32, kResultFalse},
      {3e6, kSample32, kResultFalse},
      {48000, 5, kResultFalse},
  };
  for (const auto& c : cases) {
    const int resetsBefore = plug->resets;
    ProcessSetup setup{kRealtime, c.sampleSize, 512, c.rate};
    EXPECT_EQ(processor->setupProcessing(setup), c.result) << c.rate;
    if (c.result == kResultOk) {
      // The comparison is exact: a fractional rate such as 1234.5678 must reach the plug-in
      // unrounded. Each accepted set-up resets the plug-in exactly once.
      EXPECT_EQ(plug->GetSampleRate(), c.rate);
      EXPECT_EQ(plug->resets, resetsBefore + 1);
    }
  }
  ProcessSetup offline{kOffline, kSample32, 64, 44100};
  processor->setupProcessing(offline);
  EXPECT_TRUE(plug->GetRenderingOffline());
  EXPECT_EQ(plug->GetBlockSize(), 64);
  component->setActive(true);
  EXPECT_EQ(processor->setupProcessing(offline), kResultFalse); // only while inactive
}

TEST_F(WrapperTest, ProcessesBothSampleSizesInDoublePrecisionLeavingSeparateInputsAlone) {
  for (int32 sampleSize : {kSample32, kSample64}) {
    plug->blocks.clear();
    // The instance is reused for the second sample size. Without `terminate` a new `initialize` is
    // refused, and without going inactive the new set-up is refused.
    component->terminate();
    component->setActive(false);
    StartProcessing(48000, 256, sampleSize);
    vst3host::AudioBlock block(2, 2, 256, sampleSize);
    FillRamp(block, 256);
    ASSERT_EQ(block.Process(*processor.Get(), 256), kResultOk);
    ASSERT_EQ(plug->blocks.size(), 1u);
    EXPECT_EQ(plug->blocks[0].frames, 256);
    for (int c = 0; c < 2; ++c) {
      for (int i : {0, 100, 255}) {
        // The tolerance covers 32-bit rounding, since the largest output here is 1.024. Checking
        // the input as well shows that the plug-in did not write into the host's input buffers.
        EXPECT_NEAR(block.Output(c, i), 2.0 * block.Input(c, i), 1e-7);
        EXPECT_NEAR(block.Input(c, i), 0.001 * (i + 1) * (c + 1), 1e-7);
      }
    }
  }
}

TEST_F(WrapperTest, AnyBlockSizeIsProcessedWholeWithLongBlocksInPieces) {
  StartProcessing(44100, 512, kSample32);
  vst3host::AudioBlock block(2, 2, 8192, kSample32);
  std::mt19937 random(7);
  // The sizes sit around the announced maximum of 512: one below it by a little, the limit itself,
  // one frame over, and sixteen times as much. Zero must also be accepted.
  std::vector<int> sizes = {0, 1, 509, 512, 513, 8192};
  for (int i = 0; i < 20; ++i) sizes.push_back(std::uniform_int_distribution<int>(0, 8192)(random));
  for (int frames : sizes) {
    plug->blocks.clear();
    FillRamp(block, frames);
    // The ramp is positive, so a frame left unwritten keeps -1 and cannot pass for a processed
    // one.
    block.FillOutput(-1.0);
    ASSERT_EQ(block.Process(*processor.Get(), frames), kResultOk);
    int total = 0;
    for (const auto& b : plug->blocks) {
      // The plug-in must not see more frames than the set-up announced, so 513 frames take at
      // least two calls, and the pieces must add up to the full block.
      EXPECT_LE(b.frames, 512);
      total += b.frames;
    }
    EXPECT_EQ(total, frames);
    if (frames > 0) {
      EXPECT_NEAR(block.Output(1, frames - 1), 2.0 * block.Input(1, frames - 1), 1e-6) << frames;
    }
  }
}

TEST_F(WrapperTest, AFlushWithoutBuffersStillAppliesTheLastPointOfEachQueue) {
  StartProcessing();
  // Removes the reports made during initialization, so only those caused by the flush remain.
  plug->changes.clear();
  vst3host::ParameterChanges changes;
  // Arguments are ID, sample offset and normalized value. Of the switch's three points only the
  // last, 0.0 at offset 20, is reported; the 1.0 in between is not.
  changes.AddPoint(TestPlug::kSwitch, 0, 0.0);
  changes.AddPoint(TestPlug::kSwitch, 10, 1.0);
  changes.AddPoint(TestPlug::kSwitch, 20, 0.0);
  changes.AddPoint(TestPlug::kGain, 100, 0.75);
  // A NaN point and a point for an unknown ID are both skipped without failing the call. The
  // choice therefore keeps its default of 1.
  changes.AddPoint(TestPlug::kChoice, 3, kNaN);
  changes.AddPoint(77, 3, 0.5);
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.inputParameterChanges = &changes;
  ASSERT_EQ(processor->process(data), kResultOk);
  // Each report carries the offset of its queue's last point, even though the block has no frames.
  EXPECT_EQ(plug->changes, (std::vector<std::string>{"change 1 src 1 @20", "change 0 src 1 @100"}));
  EXPECT_EQ(plug->GetParam(TestPlug::kSwitch)->Value(), 0.0);
  EXPECT_EQ(plug->GetParam(TestPlug::kGain)->Value(), 12.0);
  EXPECT_EQ(plug->GetParam(TestPlug::kChoice)->Value(), 1.0);
  // The plug-in is still called once, with zero frames and no connected inputs.
  ASSERT_EQ(plug->blocks.size(), 1u);
  EXPECT_EQ(plug->blocks[0].frames, 0);
  EXPECT_EQ(plug->blocks[0].connectedIn, 0);

  // Bus records with no channels behind them, and no parameter changes at all.
  AudioBusBuffers empty{};
  data = {};
  data.numInputs = data.numOutputs = 0;
  data.inputs = data.outputs = &empty;
  data.numSamples = 0;
  EXPECT_EQ(processor->process(data), kResultOk);
}

TEST_F(WrapperTest, HostBypassCopiesInputToOutputWithoutProcessing) {
  StartProcessing();
  SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
  component->setActive(false);
  processor->setBusArrangements(&mono, 1, &stereo, 1);
  component->setActive(true);
  vst3host::AudioBlock block(1, 2, 64, kSample32);
  FillRamp(block, 64);
  // 0.9 counts as on. The point sits at offset 5, yet the plug-in is not called for any part of
  // the block, and the change handler is not told about the bypass.
  block.Changes().AddPoint(TestPlug::kBypassParamId, 5, 0.9);
  plug->changes.clear();
  ASSERT_EQ(block.Process(*processor.Get(), 64), kResultOk);
  EXPECT_TRUE(plug->GetBypassed());
  EXPECT_TRUE(plug->changes.empty());
  EXPECT_TRUE(plug->blocks.empty());
  for (int c = 0; c < 2; ++c) EXPECT_FLOAT_EQ(block.Output(c, 63), block.Input(0, 63)); // mono input feeds both outputs

  block.Changes().AddPoint(TestPlug::kBypassParamId, 0, 0.2);
  block.Process(*processor.Get(), 64);
  EXPECT_FALSE(plug->GetBypassed());
  EXPECT_EQ(plug->blocks.size(), 1u);
  EXPECT_EQ(plug->blocks[0].connectedIn, 1);
  EXPECT_EQ(plug->blocks[0].connectedOut, 2);
}

TEST_F(WrapperTest, InPlaceProcessing) {
  StartProcessing(48000, 128, kSample64);
  vst3host::AudioBlock block(2, 2, 128, kSample64);
  block.ProcessInPlace(true);
  FillRamp(block, 128);
  // Has to be read before the call, because output and input share memory and the result
  // overwrites it.
  const double before = block.Input(1, 50);
  ASSERT_EQ(block.Process(*processor.Get(), 128), kResultOk);
  EXPECT_DOUBLE_EQ(block.Output(1, 50), 2.0 * before);
}

// Whatever flags the host left on the output bus, each output channel is flagged exactly when the
// block left it all zero: processed, bypassed, in either sample size.
TEST_F(WrapperTest, OutputSilenceFlagsTellWhichChannelsAreAllZero) {
  for (int32 sampleSize : {kSample32, kSample64}) {
    component->terminate();
    component->setActive(false);
    StartProcessing(48000, 64, sampleSize);
    vst3host::AudioBlock block(2, 2, 64, sampleSize);
    // Bit 0 of `expected` stands for the left channel and bit 1 for the right: 0.5 on the left
    // with silence on the right gives 0b10.
    struct Case {
      double left, right; // every input sample of the channel
      bool bypass;
      uint64 expected;
    } cases[] = {
        {0.5, 0.0, false, 0b10}, {0.0, 0.25, false, 0b01}, {0.0, 0.0, false, 0b11},
        {0.5, 0.5, false, 0b00}, {0.0, 0.5, true, 0b01},   {0.0, 0.0, true, 0b11},
    };
    for (const Case& c : cases) {
      for (int i = 0; i < 64; ++i) {
        block.SetInput(0, i, c.left);
        block.SetInput(1, i, c.right);
      }
      block.SetInput(0, 63, c.left); // a non-zero sample at the very end counts too
      // Both bits start out wrong, for example 0b01 where 0b10 is expected, so flags that are not
      // rewritten fail in every case.
      block.SetOutputSilenceFlags(c.expected ^ 0b11);
      // The bypass persists between blocks, so each case sends its own value. The 0.0 also undoes
      // the bypass left on by the previous sample size.
      block.Changes().AddPoint(TestPlug::kBypassParamId, 0, c.bypass ? 1.0 : 0.0);
      ASSERT_EQ(block.Process(*processor.Get(), 64), kResultOk);
      EXPECT_EQ(block.OutputSilenceFlags(), c.expected)
          << sampleSize << " " << c.left << " " << c.right << " " << c.bypass;
    }
  }
}

// A double result below the smallest normal float reaches a 32-bit host as zero, and the host's own
// floating-point mode is left as it was.
TEST_F(WrapperTest, SinglePrecisionOutputHoldsNoSubnormals) {
  StartProcessing(48000, 64, kSample32);
  vst3host::AudioBlock block(2, 2, 64, kSample32);
  FillRamp(block, 64);
  // Frame 63 of channel 0 becomes 1e-39 and that of channel 1 becomes 2e-39, both below the
  // smallest normal float of about 1.18e-38. As doubles they are ordinary non-zero numbers.
  plug->factor = 1e-39 / 0.064; // the ramp's largest sample becomes 1e-39, a subnormal float
  const unsigned hostMode = _mm_getcsr();
  ASSERT_EQ(block.Process(*processor.Get(), 64), kResultOk);
  EXPECT_EQ(_mm_getcsr(), hostMode);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block.Output(c, i), 0.0) << c << " " << i;
  // The flags describe what the host receives, so both channels count as silent although the
  // double results were not zero.
  EXPECT_EQ(block.OutputSilenceFlags(), 0b11u);
}

// A set-up whose allocation fails leaves the processor passing input through until a set-up succeeds;
// stopping processing meanwhile does not touch the plug-in's half-prepared state.
TEST_F(WrapperTest, AfterAFailedSetupProcessingPassesInputThrough) {
  StartProcessing(48000, 64, kSample32);
  component->setActive(false);
  plug->onReset = [] { throw std::bad_alloc(); };
  ProcessSetup setup{kRealtime, kSample32, std::numeric_limits<int32>::max(), 48000};
  // The exception thrown in the reset must not cross the interface; it comes back as a result
  // code.
  EXPECT_EQ(processor->setupProcessing(setup), kOutOfMemory);
  // Has to be cleared before the later set-up, which would otherwise fail in the same way.
  plug->onReset = nullptr;
  component->setActive(true);
  processor->setProcessing(true);
  vst3host::AudioBlock block(2, 2, 4096, kSample32);
  FillRamp(block, 4096);
  plug->blocks.clear();
  ASSERT_EQ(block.Process(*processor.Get(), 4096), kResultOk);
  EXPECT_TRUE(plug->blocks.empty());
  EXPECT_FLOAT_EQ(block.Output(1, 4095), block.Input(1, 4095));
  // Stopping normally resets the plug-in, so the count is taken first and must not move while no
  // set-up is in force.
  const int resets = plug->resets;
  processor->setProcessing(false);
  EXPECT_EQ(plug->resets, resets);

  component->setActive(false);
  setup.maxSamplesPerBlock = 4096;
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
  component->setActive(true);
  ASSERT_EQ(block.Process(*processor.Get(), 4096), kResultOk);
  // 4096 frames equal the new maximum, so the block arrives in one piece, and the doubled output
  // shows that processing has resumed.
  EXPECT_EQ(plug->blocks.size(), 1u);
  EXPECT_FLOAT_EQ(block.Output(1, 4095), 2.0f * static_cast<float>(block.Input(1, 4095)));
}

// A host may stop processing before it ever set processing up: there is nothing to reset yet.
TEST_F(WrapperTest, StoppingBeforeTheFirstSetupResetsNothing) {
  ASSERT_EQ(component->initialize(host.Get()), kResultOk);
  EXPECT_EQ(processor->setProcessing(false), kResultOk);
  EXPECT_EQ(plug->resets, 0);
}

TEST_F(WrapperTest, TempoIsReportedOnlyWhenTheHostMarksItValid) {
  StartProcessing();
  vst3host::AudioBlock block(2, 2, 32, kSample32);
  // A tempo of 0 means that none was reported. The cases share one instance, so the second also
  // shows that the 90 from the block before is not kept, and the last that an infinite tempo is
  // dropped even when marked valid.
  struct Case {
    bool send;
    uint32 state;
    double tempo;
    double expected;
  } cases[] = {
      {true, ProcessContext::kTempoValid, 90.0, 90.0},
      {true, 0, 90.0, 0.0},
      {false, ProcessContext::kTempoValid, 90.0, 0.0},
      {true, ProcessContext::kTempoValid, std::numeric_limits<double>::infinity(), 0.0},
  };
  for (const auto& c : cases) {
    block.SendContext(c.send);
    block.Context().state = c.state;
    block.Context().tempo = c.tempo;
    block.Process(*processor.Get(), 32);
    EXPECT_EQ(plug->GetTempo(), c.expected);
  }
}

TEST_F(WrapperTest, ProcessMayRunOnAnotherThreadThanTheSetUp) {
  StartProcessing(96000, 64, kSample32);
  vst3host::AudioBlock block(2, 2, 64, kSample32);
  FillRamp(block, 64);
  std::thread audio([&] {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(block.Process(*processor.Get(), 64), kResultOk);
  });
  // Joining first makes the reads of `blocks` and `resets` below follow all ten calls, with no
  // access from two threads at once.
  audio.join();
  EXPECT_EQ(plug->blocks.size(), 10u);
  EXPECT_EQ(processor->setProcessing(false), kResultOk);
  EXPECT_EQ(plug->resets, 2); // set-up and stop
}
