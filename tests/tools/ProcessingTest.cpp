// The processor as hosts drive it: buses and arrangements, state transitions, both sample sizes,
// parameter flushes, varying blocks and rates, silence flags, automation and the host bypass.
// The tests hold for any real processing: they compare the plug-in with itself, not with its input.
#include "BundleFixture.h"

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using qm::test::BundleTest;
using qm::test::FillInput;
using vst3host::AudioBlock;

namespace {

// Tests that compare two instances render offline: in real time a plug-in may treat a stall between
// blocks (a loaded test machine) as a transport gap and clear its state.
constexpr int32 kCompareMode = kOffline;

// Runs the test signal through the plug-in in blocks of the given sizes (cycled) and returns the left
// and right outputs one after the other.
std::vector<double> RenderInBlocks(vst3host::Plugin& plugin, int totalFrames, const std::vector<int>& blockSizes,
                                   int32 sampleSize, int maxBlock, double sampleRate = 48000.0,
                                   int32 processMode = kRealtime) {
  // The buffers hold maxBlock frames, so no entry of blockSizes may exceed it. The rate and
  // process mode should match those the plug-in was set up with.
  AudioBlock block(2, 2, maxBlock, sampleSize);
  block.Context().sampleRate = sampleRate;
  block.SetProcessMode(processMode);
  // The left channel fills the first totalFrames entries and the right one the rest, so index
  // totalFrames + i is frame i on the right.
  std::vector<double> out(2 * static_cast<std::size_t>(totalFrames));
  int done = 0;
  for (std::size_t n = 0; done < totalFrames; ++n) {
    // The last block is cut to what remains: 48000 frames in blocks of 8192 make five full ones
    // and one of 7040. A size of 0 still makes a process call without advancing, so the list needs
    // at least one size above 0 or the loop never ends; an empty list would divide by zero.
    const int frames = std::min(blockSizes[n % blockSizes.size()], totalFrames - done);
    // The signal is generated from the absolute position, so the input is the same however the
    // frames are split.
    FillInput(block, frames, done);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed call is
    // recorded and rendering goes on.
    EXPECT_EQ(block.Process(*plugin.Processor(), frames), kResultOk);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < frames; ++i) out[c * totalFrames + done + i] = block.Output(c, i);
    done += frames;
  }
  return out;
}

bool AllFinite(const std::vector<double>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](double s) { return std::isfinite(s); });
}

} // namespace

// Describes the layout before any arrangement is negotiated: one audio bus in each direction, no
// event buses, and support for both sample sizes.
TEST_F(BundleTest, OneStereoMainBusEachWay) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  IComponent* component = plugin->Component();
  EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);
  for (BusDirection direction : {kInput, kOutput}) {
    BusInfo info{};
    ASSERT_EQ(component->getBusInfo(kAudio, direction, 0, info), kResultOk);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, direction);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_NE(info.name[0], 0) << "hosts reject unnamed buses";
    EXPECT_EQ(info.busType, kMain);
    EXPECT_TRUE(info.flags & BusInfo::kDefaultActive);
    // One past the only bus must be reported as an invalid argument, not merely as some failure.
    EXPECT_EQ(component->getBusInfo(kAudio, direction, 1, info), kInvalidArgument);
  }
  EXPECT_EQ(plugin->Processor()->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(plugin->Processor()->canProcessSampleSize(kSample64), kResultTrue);
}

TEST_F(BundleTest, BusArrangementsAcceptsTheThreeLayoutsAndRefusesOthers) {
  constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
  constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;
  constexpr SpeakerArrangement kSurround51 = 0x3F;
  // Stereo to mono is the one pairing of mono and stereo that is refused. The remaining refusals
  // cover too many channels, a wrong number of buses and a bus without speakers.
  const struct {
    const char* what;
    std::vector<SpeakerArrangement> inputs, outputs;
    bool accepted;
  } cases[] = {
      {"1-1", {kMono}, {kMono}, true},
      {"1-2", {kMono}, {kStereo}, true},
      {"2-2", {kStereo}, {kStereo}, true},
      {"2-1", {kStereo}, {kMono}, false},
      {"5.1 in", {kSurround51}, {kStereo}, false},
      {"5.1 out", {kStereo}, {kSurround51}, false},
      {"no input bus", {}, {kStereo}, false},
      {"two input buses", {kStereo, kStereo}, {kStereo}, false},
      {"empty arrangements", {SpeakerArr::kEmpty}, {SpeakerArr::kEmpty}, false},
  };
  for (const auto& c : cases) {
    // A new instance per case keeps a layout accepted earlier from being read back as the result
    // of a later refusal.
    auto plugin = NewPlugin();
    ASSERT_TRUE(plugin);
    // setBusArrangements takes non-const arrays, so it gets copies and the table stays intact for
    // the comparisons below.
    auto inputs = c.inputs;
    auto outputs = c.outputs;
    const tresult result = plugin->Processor()->setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()),
                                                                   outputs.data(), static_cast<int32>(outputs.size()));
    EXPECT_EQ(result, c.accepted ? kResultTrue : kResultFalse) << c.what;
    SpeakerArrangement in = 0, out = 0;
    ASSERT_EQ(plugin->Processor()->getBusArrangement(kInput, 0, in), kResultOk) << c.what;
    ASSERT_EQ(plugin->Processor()->getBusArrangement(kOutput, 0, out), kResultOk) << c.what;
    if (c.accepted) {
      EXPECT_EQ(in, c.inputs[0]) << c.what;
      EXPECT_EQ(out, c.outputs[0]) << c.what;
    } else {
      // A refusal leaves (or offers) one of the supported layouts for the host to read back.
      const bool supported = (in == kMono && (out == kMono || out == kStereo)) || (in == kStereo && out == kStereo);
      EXPECT_TRUE(supported) << c.what << ": " << in << " -> " << out;
    }
    // The arrangement and the bus description agree.
    BusInfo inInfo{}, outInfo{};
    plugin->Component()->getBusInfo(kAudio, kInput, 0, inInfo);
    plugin->Component()->getBusInfo(kAudio, kOutput, 0, outInfo);
    // An arrangement has one bit per speaker, so its bit count is its channel count: 1 for mono, 2
    // for stereo. The infos start zeroed, so a getBusInfo call that fills in nothing fails here
    // too, as both supported layouts have at least one channel.
    EXPECT_EQ(inInfo.channelCount, std::popcount(in)) << c.what;
    EXPECT_EQ(outInfo.channelCount, std::popcount(out)) << c.what;
  }
}

TEST_F(BundleTest, MonoLayoutsProcess) {
  // Declared outside the loop, so it outlives every plug-in created there.
  const qm::test::OutputGuardOff guardOff;
  for (const auto& [inputs, outputs] : {std::pair{1, 1}, std::pair{1, 2}}) {
    auto plugin = NewPlugin();
    ASSERT_TRUE(plugin);
    // The order matters: the layout and the setup belong to the inactive state, so both come
    // before activation, and processing starts last.
    ASSERT_EQ(plugin->SetChannels(inputs, outputs), kResultTrue);
    ASSERT_EQ(plugin->Setup(48000.0, 512), kResultOk);
    ASSERT_EQ(plugin->SetActive(true), kResultOk);
    ASSERT_EQ(plugin->SetProcessing(true), kResultOk);
    AudioBlock block(inputs, outputs, 512);
    for (int n = 0; n < 8; ++n) {
      // The start position moves on by 512 frames per block, which makes the eight blocks one
      // continuous signal of 4096 frames.
      FillInput(block, 512, n * 512L);
      ASSERT_EQ(block.Process(*plugin->Processor(), 512), kResultOk);
      for (int c = 0; c < outputs; ++c)
        for (int i = 0; i < 512; ++i) ASSERT_TRUE(std::isfinite(block.Output(c, i))) << inputs << "-" << outputs;
    }
  }
}

TEST_F(BundleTest, StateTransitionsHostsMakeAllSucceed) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  AudioBlock block(2, 2, 1024);
  // Renders 256 frames although 1024 are announced; a host may always send fewer than the maximum.
  auto process = [&] {
    FillInput(block, 256, 0);
    return block.Process(*plugin->Processor(), 256);
  };
  ASSERT_EQ(plugin->Setup(44100.0, 1024), kResultOk);
  EXPECT_EQ(plugin->SetActive(true), kResultOk);
  EXPECT_EQ(plugin->SetProcessing(true), kResultOk);
  EXPECT_EQ(process(), kResultOk);
  // Hosts toggle processing repeatedly, with and without process calls in between.
  EXPECT_EQ(plugin->SetProcessing(false), kResultOk);
  // Stopping twice, and starting twice below, must succeed as if the call had been needed.
  EXPECT_EQ(plugin->SetProcessing(false), kResultOk);
  EXPECT_EQ(plugin->SetProcessing(true), kResultOk);
  EXPECT_EQ(plugin->SetProcessing(true), kResultOk);
  EXPECT_EQ(process(), kResultOk);
  // Reconfiguration: stop, deactivate, new rate and block size and layout, start again.
  EXPECT_EQ(plugin->SetProcessing(false), kResultOk);
  EXPECT_EQ(plugin->SetActive(false), kResultOk);
  EXPECT_EQ(plugin->SetChannels(1, 2), kResultTrue);
  // The second layout replaces the first before any setup, so the plug-in ends up with the 2-2
  // that the wide block below expects.
  EXPECT_EQ(plugin->SetChannels(2, 2), kResultTrue);
  EXPECT_EQ(plugin->Setup(96000.0, 1024, kSample64), kResultOk);
  EXPECT_EQ(plugin->SetActive(true), kResultOk);
  // Activating an active plug-in must succeed, like the second deactivation at the end of the
  // test.
  EXPECT_EQ(plugin->SetActive(true), kResultOk);
  EXPECT_EQ(plugin->SetProcessing(true), kResultOk);
  // A block is created for one sample size, so the switch to 64-bit samples needs a new one.
  AudioBlock wide(2, 2, 1024, kSample64);
  FillInput(wide, 1024, 0);
  EXPECT_EQ(wide.Process(*plugin->Processor(), 1024), kResultOk);
  EXPECT_EQ(plugin->SetProcessing(false), kResultOk);
  EXPECT_EQ(plugin->SetActive(false), kResultOk);
  EXPECT_EQ(plugin->SetActive(false), kResultOk);
}

// The output may depend only on the samples and their positions. Every split renders the same
// second of signal on a new instance and must match the first one bit for bit, so state that
// advances per process call instead of per sample shows up here.
TEST_F(BundleTest, OutputDoesNotDependOnHowTheHostSplitsBlocks) {
  constexpr int kFrames = 48000;
  const std::vector<int> wholeBlocks = {8192};
  // Includes empty blocks, single samples and sizes next to the maximum. One pass through the list
  // covers 22533 frames, so 48000 take two full passes and part of a third, whose final 4096 is
  // cut to 1218.
  const std::vector<int> ragged = {0, 1, 2, 3, 7, 64, 127, 0, 512, 1000, 4096, 8191, 8192, 5, 333};
  // The fixed seed makes a failure repeatable with the same standard library. Another library may
  // draw other sizes, since the standard does not fix how the distribution maps the engine's
  // numbers.
  std::mt19937 random(1234);
  std::vector<int> randomSizes;
  // Both bounds are included, so empty and full blocks can occur and none exceeds the announced
  // 8192.
  for (int i = 0; i < 64; ++i) randomSizes.push_back(std::uniform_int_distribution<int>(0, 8192)(random));

  for (int32 sampleSize : {kSample32, kSample64}) {
    // Starts empty for each sample size, because 32-bit and 64-bit output are not expected to be
    // equal.
    std::vector<double> reference;
    const std::vector<int>* splits[] = {&wholeBlocks, &ragged, &randomSizes};
    for (const std::vector<int>* sizes : splits) {
      // Effects with memory carry sound from one render into the next, so reusing an instance
      // would make the splits differ for that reason alone.
      auto plugin = NewProcessingPlugin(48000.0, 8192, sampleSize, kCompareMode);
      ASSERT_TRUE(plugin);
      const std::vector<double> out = RenderInBlocks(*plugin, kFrames, *sizes, sampleSize, 8192, 48000.0, kCompareMode);
      // Without this check a NaN would only appear below as a puzzling mismatch, as it never
      // equals itself.
      ASSERT_TRUE(AllFinite(out));
      // True for the whole-block split alone: after it the reference holds 96000 samples, 48000
      // per channel. The failure message can therefore choose between just two names.
      if (reference.empty()) {
        reference = out;
        continue;
      }
      for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], reference[i]) << "sample size " << sampleSize << ", split "
                                        << (sizes == &ragged ? "ragged" : "random") << ", sample " << i;
    }
  }
}

// Some hosts (and validators' tough tests) send more samples than they announced.
TEST_F(BundleTest, BlocksLongerThanAnnouncedAreProcessedLikeShortOnes) {
  const qm::test::OutputGuardOff guardOff;
  for (int32 sampleSize : {kSample32, kSample64}) {
    // Both instances announce 256 frames; they differ only in the block sizes they are sent.
    auto announced = NewProcessingPlugin(48000.0, 256, sampleSize, kCompareMode);
    auto oversized = NewProcessingPlugin(48000.0, 256, sampleSize, kCompareMode);
    ASSERT_TRUE(announced && oversized);
    const std::vector<double> expected =
        RenderInBlocks(*announced, 8192, {256}, sampleSize, 256, 48000.0, kCompareMode);
    // The fourth argument sizes the test's own buffers, not the plug-in's, so it must cover the
    // 4096-frame block. The 8192 frames arrive as 1000, 256, 4096, 1000, 256 and a final 1584,
    // four of them multiples beyond or above the announced 256.
    const std::vector<double> out =
        RenderInBlocks(*oversized, 8192, {1000, 256, 4096}, sampleSize, 4096, 48000.0, kCompareMode);
    ASSERT_TRUE(AllFinite(out));
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], expected[i]) << "sample size " << sampleSize << " at " << i;
  }
}

TEST_F(BundleTest, ProcessesWhateverTransportTheHostReports) {
  const qm::test::OutputGuardOff guardOff;
  using State = ProcessContext::StatesAndFlags;
  // A tempo is meant to be used only when kTempoValid is set, but a host may set the flag and
  // still send zero, a negative number, infinity or NaN. Each must leave the result code and the
  // samples in order.
  const struct {
    const char* what;
    bool sendContext;
    uint32 state;
    double tempo;
  } cases[] = {
      {"no context", false, 0, 0.0},
      {"playing at 120", true, State::kPlaying | State::kTempoValid, 120.0},
      {"stopped at 90", true, State::kTempoValid, 90.0},
      {"tempo not marked valid", true, State::kPlaying, 0.0},
      {"tempo 0", true, State::kTempoValid, 0.0},
      {"tempo 1", true, State::kTempoValid, 1.0},
      {"tempo 999", true, State::kTempoValid, 999.0},
      {"tempo infinite", true, State::kTempoValid, HUGE_VAL},
      {"tempo NaN", true, State::kTempoValid, std::nan("")},
      {"negative tempo", true, State::kTempoValid, -120.0},
  };
  for (const auto& c : cases) {
    auto plugin = NewProcessingPlugin(48000.0, 512);
    ASSERT_TRUE(plugin);
    AudioBlock block(2, 2, 512);
    // When no context is sent, the state and tempo set below do not reach the plug-in.
    block.SendContext(c.sendContext);
    block.Context().state = c.state;
    block.Context().tempo = c.tempo;
    // Forty blocks are 20480 frames, about 0.43 s at 48 kHz, so a bad tempo has time to show in
    // later blocks and not just the first.
    for (int n = 0; n < 40; ++n) {
      FillInput(block, 512, n * 512L);
      ASSERT_EQ(block.Process(*plugin->Processor(), 512), kResultOk) << c.what;
      for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i) ASSERT_TRUE(std::isfinite(block.Output(ch, i))) << c.what;
    }
  }
}

TEST_F(BundleTest, ProcessesAtEveryRateHostsUse) {
  const qm::test::OutputGuardOff guardOff;
  // The last rate is far below the others and not a whole number, which tests lengths and filters
  // derived from the rate at an extreme.
  for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0, 1234.5678}) {
    for (int32 sampleSize : {kSample32, kSample64}) {
      auto plugin = NewProcessingPlugin(rate, 1024, sampleSize);
      ASSERT_TRUE(plugin);
      // The rate is passed again for the process context, so that it agrees with the setup. The
      // frame count is fixed, so the time covered runs from about 21 ms at 384 kHz to 6.6 s at the
      // lowest rate.
      const std::vector<double> out = RenderInBlocks(*plugin, 8192, {1024, 100}, sampleSize, 1024, rate);
      EXPECT_TRUE(AllFinite(out)) << rate << " Hz, sample size " << sampleSize;
    }
  }
}

TEST_F(BundleTest, SeparateInputBuffersStayUntouchedAndInPlaceGivesTheSameOutput) {
  constexpr int kFrames = 4096;
  // The two instances get the same setup and the same signal; the buffer arrangement is the only
  // difference between them.
  auto separate = NewProcessingPlugin(48000.0, kFrames, kSample32, kCompareMode);
  auto inPlace = NewProcessingPlugin(48000.0, kFrames, kSample32, kCompareMode);
  ASSERT_TRUE(separate && inPlace);
  AudioBlock apart(2, 2, kFrames);
  AudioBlock shared(2, 2, kFrames);
  // The mode is given twice, to the instance at setup and to the block for each process call, and
  // both have to agree.
  apart.SetProcessMode(kCompareMode);
  shared.SetProcessMode(kCompareMode);
  // Input and output now share memory, so processing overwrites the input. That is why the loop
  // refills it each time and checks the input of the other block only.
  shared.ProcessInPlace(true);
  for (int n = 0; n < 4; ++n) {
    FillInput(apart, kFrames, n * kFrames);
    FillInput(shared, kFrames, n * kFrames);
    ASSERT_EQ(apart.Process(*separate->Processor(), kFrames), kResultOk);
    ASSERT_EQ(shared.Process(*inPlace->Processor(), kFrames), kResultOk);
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < kFrames; ++i) {
        // The expected input is computed again instead of saved. The cast rounds it to the 32-bit
        // precision in which the buffer holds it.
        ASSERT_EQ(apart.Input(c, i), static_cast<float>(qm::test::TestSignal(c, n * kFrames + i))) << c << "/" << i;
        ASSERT_EQ(shared.Output(c, i), apart.Output(c, i)) << c << "/" << i;
      }
    }
  }
}

TEST_F(BundleTest, ParameterFlushesWithoutAudioApplyTheChanges) {
  auto plugin = NewProcessingPlugin(48000.0, 512);
  ASSERT_TRUE(plugin);
  // Zeroed structures stand for buses that exist but have no channels and no buffers.
  AudioBusBuffers emptyIn{}, emptyOut{};
  vst3host::ParameterChanges changes;
  const struct {
    const char* what;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    bool withChanges;
  } cases[] = {
      {"null buses", nullptr, nullptr, true},
      {"buses with zero channels", &emptyIn, &emptyOut, true},
      {"no changes at all", nullptr, nullptr, false},
  };
  // Rises by 0.2 with each change, so the cases expect 0.3, 0.5 and, without a change, 0.5 again.
  // A flush that was ignored would leave the previous value and fail.
  double feedback = 0.1;
  for (const auto& c : cases) {
    // The number of samples stays at 0, which makes the process call a pure parameter flush.
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.inputs = c.inputs;
    data.outputs = c.outputs;
    // The list is reused, so the previous case's point has to go before a new one is added.
    changes.Clear();
    if (c.withChanges) {
      feedback += 0.2;
      changes.AddPoint(7, 0, feedback);
      data.inputParameterChanges = &changes;
    }
    EXPECT_EQ(plugin->Processor()->process(data), kResultOk) << c.what;
    // Read directly after process returns: the controller must already show the new value.
    EXPECT_NEAR(plugin->Controller()->getParamNormalized(7), feedback, 1e-12) << c.what;
  }
  // numSamples 0 with real buffers, no context.
  AudioBlock block(2, 2, 512);
  block.SendContext(false);
  // Drive starts at 0.5, so 0.75 can only come from this point.
  block.Changes().AddPoint(9, 0, 0.75);
  EXPECT_EQ(block.Process(*plugin->Processor(), 0), kResultOk);
  EXPECT_NEAR(plugin->Controller()->getParamNormalized(9), 0.75, 1e-12);
}

// Hosts leave out trailing inactive buses and may pass null channels for an inactive one.
TEST_F(BundleTest, MissingBusesAndNullChannelsAreSurvived) {
  const qm::test::OutputGuardOff guardOff;
  constexpr int kFrames = 256;
  std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f);
  float* realChannels[2] = {left.data(), right.data()};
  float* nullChannels[2] = {nullptr, nullptr};
  std::vector<float> outLeft(kFrames), outRight(kFrames);
  float* outputChannels[2] = {outLeft.data(), outRight.data()};
  // In the two cases without a bus only the count is 0; the bus pointer and its channels stay set.
  // The null cases are the reverse: the count says 1 and the channel pointers are null.
  const struct {
    const char* what;
    int32 numInputs;
    float** inputChannels;
    int32 numOutputs;
    float** outChannels;
  } cases[] = {
      {"no input bus", 0, realChannels, 1, outputChannels},
      {"null input channels", 1, nullChannels, 1, outputChannels},
      {"null output channels", 1, realChannels, 1, nullChannels},
      {"no output bus", 1, realChannels, 0, outputChannels},
  };
  for (const auto& c : cases) {
    // Each case starts with a new instance, so what one of them leaves behind cannot affect the
    // next.
    auto plugin = NewProcessingPlugin(48000.0, kFrames);
    ASSERT_TRUE(plugin);
    AudioBusBuffers input{};
    input.numChannels = 2;
    input.channelBuffers32 = c.inputChannels;
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = c.outChannels;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = kFrames;
    data.numInputs = c.numInputs;
    data.numOutputs = c.numOutputs;
    data.inputs = &input;
    data.outputs = &output;
    // The same structures are sent four times, so the later calls also run on the state the first
    // one left.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(plugin->Processor()->process(data), kResultOk) << c.what;
    // The samples are checked only where the plug-in was really given the output buffers; in the
    // other two cases success of the call is all there is to test.
    if (c.outChannels == outputChannels && c.numOutputs == 1) {
      for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i])) << c.what;
    }
  }
}

TEST_F(BundleTest, SilenceFlagsNeverClaimSilenceForAChannelThatIsNot) {
  auto plugin = NewProcessingPlugin(48000.0, 512);
  ASSERT_TRUE(plugin);
  AudioBlock block(2, 2, 512);
  // Runs on across all flag combinations, so each starts with whatever the plug-in still holds
  // from the one before. Together they cover 300 blocks, 3.2 s at 48 kHz.
  long frame = 0;
  // Sound, then silence flagged per channel in every combination, as validators feed it.
  for (uint64 inputFlags : {0ull, 1ull, 2ull, 3ull, 0ull, 3ull}) {
    for (int n = 0; n < 50; ++n, frame += 512) {
      FillInput(block, 512, frame);
      // Bit c stands for channel c, so flags of 2 silence the right channel only. The samples are
      // zeroed to match, since a flag must be true of the data it describes.
      for (int c = 0; c < 2; ++c)
        if (inputFlags & (1ull << c))
          for (int i = 0; i < 512; ++i) block.SetInput(c, i, 0.0);
      block.SetInputSilenceFlags(inputFlags);
      // Leaves a non-zero value in the output, so a channel that is flagged silent but was never
      // written is caught.
      block.FillOutput(0.5);
      // Hosts may hand the input's flags over as the output's starting value.
      block.SetOutputSilenceFlags(inputFlags);
      ASSERT_EQ(block.Process(*plugin->Processor(), 512), kResultOk);
      for (int c = 0; c < 2; ++c) {
        // The check goes one way: silent output without a flag is allowed, a flag on a channel
        // with sound is not.
        if (!(block.OutputSilenceFlags() & (1ull << c))) continue;
        for (int i = 0; i < 512; ++i)
          ASSERT_EQ(block.Output(c, i), 0.0) << "channel " << c << " flagged silent, input flags " << inputFlags;
      }
    }
  }
}

TEST_F(BundleTest, AutomationAppliesTheLastPointOfEachQueue) {
  // One instance serves all cases, so their order matters: the NaN case expects 0.6 because the
  // second case left Feedback there.
  auto plugin = NewProcessingPlugin(48000.0, 512);
  ASSERT_TRUE(plugin);
  AudioBlock block(2, 2, 512);
  IEditController* controller = plugin->Controller();
  // Offsets are sample positions within the 512-frame block. In the NaN case the finite 0.3 before
  // the last point must not be applied either: the last point decides for the whole queue.
  const struct {
    ParamID id;
    std::vector<std::pair<int32, double>> points;
    double expected;
  } cases[] = {
      {7, {{0, 0.1}, {100, 0.9}, {511, 0.4}}, 0.4},
      {7, {{0, 0.6}}, 0.6},
      {3, {{10, 0.0}, {20, 1.0}, {30, 5.0 / 18.0}}, 5.0 / 18.0},
      {14, {{0, 0.0}, {100, 1.0}, {200, 0.0}}, 0.0}, // a tap pressed and released within one block
      {7, {{0, 0.3}, {256, std::nan("")}}, 0.6},     // a non-finite last point changes nothing
      {qm::test::kHostBypassId, {{0, 1.0}, {300, 0.0}}, 0.0},
      {qm::test::kHostBypassId, {{0, 0.0}, {300, 1.0}}, 1.0},
      {12345, {{0, 0.5}}, -1.0}, // unknown id: ignored
  };
  long frame = 0;
  for (const auto& c : cases) {
    for (const auto& [offset, value] : c.points) block.Changes().AddPoint(c.id, offset, value);
    FillInput(block, 512, frame);
    ASSERT_EQ(block.Process(*plugin->Processor(), 512), kResultOk) << c.id;
    frame += 512;
    // A negative expectation marks the unknown id: processing has to succeed, but there is no
    // value to read back.
    if (c.expected >= 0.0) {
      EXPECT_NEAR(controller->getParamNormalized(c.id), c.expected, 1e-12) << c.id;
    }
  }
}

TEST_F(BundleTest, HostBypassPassesTheInputThroughUnchanged) {
  for (const auto& [inputs, outputs] : {std::pair{2, 2}, std::pair{1, 2}, std::pair{1, 1}}) {
    auto plugin = NewPlugin();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->SetChannels(inputs, outputs), kResultTrue);
    ASSERT_EQ(plugin->Setup(48000.0, 512), kResultOk);
    ASSERT_EQ(plugin->SetActive(true), kResultOk);
    ASSERT_EQ(plugin->SetProcessing(true), kResultOk);
    AudioBlock block(inputs, outputs, 512);
    // Added before the first block at offset 0, and not added again. The output must equal the
    // input from the very first sample, so there is no room for a fade, and the bypass has to last
    // through the remaining blocks.
    block.Changes().AddPoint(qm::test::kHostBypassId, 0, 1.0);
    for (int n = 0; n < 4; ++n) {
      FillInput(block, 512, n * 512L);
      ASSERT_EQ(block.Process(*plugin->Processor(), 512), kResultOk);
      // An output channel without an input of its own is compared with the last input: for 1-2,
      // min(1, 0) = 0, so both outputs must carry the mono input.
      for (int c = 0; c < outputs; ++c)
        for (int i = 0; i < 512; ++i)
          ASSERT_EQ(block.Output(c, i), block.Input(std::min(c, inputs - 1), i)) << inputs << "-" << outputs;
    }
  }
}
