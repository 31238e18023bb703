// The shipped bundle's audio as a host hears it: echo times from the parameters and the tempo,
// ping-pong on stereo and mono outputs, the dry path, channel layouts and the output-guard switch.
#include "BundleFixture.h"
#include "ScopedEnvironment.h"
#include "SignalMeasure.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using qm::test::BundleTest;
using vst3host::AudioBlock;

namespace {

using qm::test::Channels;
using qm::test::EchoOnset;
using qm::test::Impulse;
using qm::test::Peak;
using PlainValues = std::vector<std::pair<ParamID, double>>;

// Renders signals through fresh plug-in instances and compares the returned samples with values
// worked out from the parameters, the tempo and the input. Most tests go through Render, which
// sets channels, rate and activity in host order, queues the parameters once and then feeds the
// input block by block. EchoOnset and Peak reduce long outputs to one number, while exact checks
// compare sample by sample. The last test drives its own instance, because it needs new parameter
// points in the middle of a run.
constexpr ParamID kBypass = 0, kTimeL = 1, kTimeR = 2, kSync = 5, kLink = 6, kPingPong = 8, kDrive = 9, kWobble = 12,
                  kWidth = 13, kDuck = 15, kMix = 17, kOutput = 18;

struct Layout {
  int inputs;
  int outputs;
};

class BlockProcessingTest : public BundleTest {
protected:
  // Runs the input through a fresh instance in 512-frame blocks; the parameters arrive with the
  // first block as host automation, in their plain units.
  Channels Render(const Channels& input, int outputs, double sampleRate, const PlainValues& values,
                  double tempo = 120.0, int32 sampleSize = kSample64) {
    // The outer size of the input is the channel count, and input[0] gives the length below, so
    // the input needs at least one channel and all channels the same length.
    const int inputs = static_cast<int>(input.size());
    auto plugin = NewPlugin();
    // An empty result tells the caller that no instance came up. ASSERT macros cannot be used in
    // here, since they need a function that returns void.
    if (!plugin) return {};
    // Channels and set-up come before activation: VST3 allows a change of bus arrangement or
    // process set-up only while the component is inactive.
    EXPECT_EQ(plugin->SetChannels(inputs, outputs), kResultTrue);
    EXPECT_EQ(plugin->Setup(sampleRate, 512, sampleSize), kResultOk);
    EXPECT_EQ(plugin->SetActive(true), kResultOk);
    EXPECT_EQ(plugin->SetProcessing(true), kResultOk);

    AudioBlock block(inputs, outputs, 512, sampleSize);
    block.Context().sampleRate = sampleRate;
    block.Context().tempo = tempo;
    // Parameter queues carry normalized values from 0 to 1, so the controller converts the plain
    // ones. All points sit at offset 0 and are queued before the loop, so the first sample already
    // has them pending.
    for (const auto& [id, plain] : values)
      block.Changes().AddPoint(id, 0, plugin->Controller()->plainParamToNormalized(id, plain));

    const auto frames = static_cast<int>(input[0].size());
    Channels output(outputs, std::vector<double>(frames));
    // The last block may be short: 30000 frames make 58 full blocks and one of 304.
    for (int start = 0; start < frames; start += 512) {
      const int count = std::min(512, frames - start);
      for (int c = 0; c < inputs; ++c)
        for (int i = 0; i < count; ++i) block.SetInput(c, i, input[c][start + i]);
      EXPECT_EQ(block.Process(*plugin->Processor(), count), kResultOk);
      for (int c = 0; c < outputs; ++c)
        for (int i = 0; i < count; ++i) output[c][start + i] = block.Output(c, i);
    }
    // The output is exactly as long as the input and nothing is shifted, so an index in the result
    // is a frame counted from the start of the input.
    return output;
  }
};

// Fills whole channels from the per-sample generator of the same name. The qualified call is
// needed, because the plain name would find this function.
Channels TestSignal(int channels, int frames) {
  Channels signal(channels, std::vector<double>(frames));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) signal[c][i] = qm::test::TestSignal(c, i);
  return signal;
}

// An impulse goes in and the first echo's frame is compared with seconds times sample rate. Sync
// makes the time follow the tempo: a quarter note at 90 bpm lasts 60 / 90 = 2/3 s, which is frame
// 32000 at 48 kHz.
TEST_F(BlockProcessingTest, FirstEchoArrivesAfterTheDelayTimeTheParametersGive) {
  struct Case {
    const char* name;
    double sampleRate;
    double tempo;
    PlainValues values;
    double leftSec;
    double rightSec;
  };
  // Wow bends the read position by up to a quarter sample; at the defaults' 0.5 s it is at a zero.
  const PlainValues noWow = {{kWobble, 0.0}};
  const PlainValues freeTimes = {{kWobble, 0.0}, {kSync, 0.0}, {kTimeL, 250.0}, {kTimeR, 400.0}};
  // Same times as above with Link off. Only then does the 400 ms of Time R count; with Link left
  // at its default both sides use the 250 ms of Time L.
  PlainValues unlinked = freeTimes;
  unlinked.push_back({kLink, 0.0});
  const Case cases[] = {
      {"defaults at 44.1 kHz: a quarter note at 120 bpm", 44100.0, 120.0, {}, 0.5, 0.5},
      {"defaults at 48 kHz", 48000.0, 120.0, {}, 0.5, 0.5},
      {"defaults at 96 kHz", 96000.0, 120.0, {}, 0.5, 0.5},
      {"a quarter note at 90 bpm", 48000.0, 90.0, noWow, 2.0 / 3.0, 2.0 / 3.0},
      {"Sync off, Link on: Time L for both", 48000.0, 120.0, freeTimes, 0.25, 0.25},
      {"Sync off, Link off", 48000.0, 120.0, unlinked, 0.25, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The right echo is never earlier than the left in these cases, so its time plus 0.1 s covers
    // both.
    const int frames = static_cast<int>(c.sampleRate * (c.rightSec + 0.1));
    // This test runs in 32-bit samples, unlike the other users of Render, which take its 64-bit
    // default.
    const Channels out = Render(Impulse(2, frames), 2, c.sampleRate, c.values, c.tempo, kSample32);
    ASSERT_EQ(out.size(), 2u);
    // The search starts at frame 1, past the impulse's own frame.
    EXPECT_EQ(EchoOnset(out[0], 1), std::lround(c.leftSec * c.sampleRate));
    EXPECT_EQ(EchoOnset(out[1], 1), std::lround(c.rightSec * c.sampleRate));
  }
}

// The right echo has gone through both delays: 100 ms is 4800 frames, and 150 ms more adds 7200,
// which gives 12000.
TEST_F(BlockProcessingTest, PingPongEchoesReachStereoAndMonoOutputs) {
  // Without wow the echoes start on exact frames.
  const PlainValues values = {{kSync, 0.0},    {kLink, 0.0},     {kTimeL, 100.0},
                              {kTimeR, 150.0}, {kPingPong, 1.0}, {kWobble, 0.0}};
  const Channels stereo = Render(Impulse(2, 16000), 2, 48000.0, values);
  ASSERT_EQ(stereo.size(), 2u);
  EXPECT_EQ(EchoOnset(stereo[0], 1), 4800);
  EXPECT_EQ(EchoOnset(stereo[1], 1), 12000);

  const Channels mono = Render(Impulse(1, 16000), 1, 48000.0, values);
  ASSERT_EQ(mono.size(), 1u);
  EXPECT_EQ(EchoOnset(mono[0], 1), 4800);
  // Searching from 6000 skips the left echo at 4800, so the next onset found is the right-hand
  // one.
  EXPECT_EQ(EchoOnset(mono[0], 6000), 12000) << "the right-hand echo is summed into the mono output";
}

// The default half second is 24000 frames at 48 kHz, so 26000 frames leave room for the echo to
// show.
TEST_F(BlockProcessingTest, EveryLayoutEchoesOnEveryOutput) {
  for (const Layout layout : {Layout{1, 1}, Layout{1, 2}, Layout{2, 2}}) {
    SCOPED_TRACE(testing::Message() << layout.inputs << "-" << layout.outputs);
    const Channels out = Render(Impulse(layout.inputs, 26000), layout.outputs, 48000.0, {});
    ASSERT_EQ(out.size(), static_cast<size_t>(layout.outputs));
    for (const auto& channel : out) EXPECT_EQ(EchoOnset(channel, 1), 24000);
    if (layout.outputs == 2) {
      // Compares both vectors bit for bit, so a mono input must reach the two outputs without any
      // difference.
      EXPECT_EQ(out[0], out[1]);
    }
  }
}

// Runs in 64-bit samples, so the doubles of the test signal can be compared without rounding. At
// Mix 50 the dry part must still pass at full level, which can be seen until the first echo at
// frame 24000.
TEST_F(BlockProcessingTest, TheDryPathIsBitExact) {
  const Channels in = TestSignal(2, 30000);
  const Channels dryOnly = Render(in, 2, 48000.0, {{kMix, 0.0}});
  EXPECT_EQ(dryOnly, in);

  const Channels half = Render(in, 2, 48000.0, {{kMix, 50.0}, {kWobble, 0.0}});
  ASSERT_EQ(half.size(), 2u);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 24000; ++i) ASSERT_EQ(half[c][i], in[c][i]) << "before the first echo, at " << i;
}

TEST_F(BlockProcessingTest, EachParameterReachesTheProcessing) {
  // Echoes of the first 0.5 s of a steadily playing stereo input, at the defaults and changed.
  const Channels in = TestSignal(2, 28000);
  // The checks below capture the input and this render by reference and measure the changed output
  // against them.
  const Channels baseline = Render(in, 2, 48000.0, {});
  const int echoFrom = 24000, echoTo = 28000;
  struct Case {
    const char* name;
    PlainValues values;
    std::function<void(const Channels& out)> check;
  };
  // Every case changes only the listed values and leaves the rest at the defaults. For Output, +6
  // dB is a factor of 10^(6/20) = 10^0.3, about 1.995, and it is read at the very last frame.
  const Case cases[] = {
      {"Bypass: after the 20 ms crossfade the input passes unchanged",
       {{kBypass, 1.0}},
       [&](const Channels& out) {
         // The 20 ms crossfade is 960 frames at 48 kHz; 1024 is the next block boundary after it.
         for (int c = 0; c < 2; ++c)
           for (int i = 1024; i < echoTo; ++i) ASSERT_EQ(out[c][i], in[c][i]) << c << " " << i;
       }},
      {"Output +6 dB on the dry signal",
       {{kMix, 0.0}, {kOutput, 6.0}},
       [&](const Channels& out) { EXPECT_NEAR(out[0][echoTo - 1] / in[0][echoTo - 1], std::pow(10.0, 0.3), 1e-6); }},
      {"Width -100 makes the echoes mono",
       {{kWidth, -100.0}},
       [&](const Channels& out) {
         // The side gain glides to 0 with 50 ms: half a second in, 1e-4 of the way is left.
         double side = 0.0;
         double baselineSide = 0.0;
         for (int i = echoFrom; i < echoTo; ++i) {
           side = std::max(side, std::abs(out[0][i] - out[1][i]));
           baselineSide = std::max(baselineSide, std::abs(baseline[0][i] - baseline[1][i]));
         }
         // Makes sure the outputs differ at the default width. Without a side signal to remove,
         // the ratio below would prove nothing.
         EXPECT_GT(baselineSide, 0.01);
         EXPECT_LT(side, 1e-3 * baselineSide);
       }},
      {"Duck 24 dB holds the echoes down while the input plays",
       {{kDuck, 24.0}},
       [&](const Channels& out) {
         // A full 24 dB would be a factor of about 0.063. The limit of 0.2 is met from about 14 dB
         // on, so the exact depth is not pinned down.
         EXPECT_LT(Peak(out[0], echoFrom, echoTo), 0.2 * Peak(baseline[0], echoFrom, echoTo));
       }},
      {"Drive +18 dB saturates the echoes",
       {{kDrive, 18.0}},
       [&](const Channels& out) {
         double difference = 0.0;
         for (int i = echoFrom; i < echoTo; ++i)
           difference = std::max(difference, std::abs(out[0][i] - baseline[0][i]));
         // Shows only that Drive changes the output by more than 0.01 somewhere, not the shape of
         // the saturation.
         EXPECT_GT(difference, 0.01);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Channels out = Render(in, 2, 48000.0, c.values);
    ASSERT_EQ(out.size(), 2u);
    // A failed ASSERT inside a check returns from that lambda only, so the remaining cases still
    // run.
    c.check(out);
  }
}

TEST_F(BlockProcessingTest, OnlyTheWordOffSwitchesTheOutputGuardOff) {
  // The match is exact and case-sensitive: anything other than lower-case "off", or no variable at
  // all, leaves the guard on.
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, true}, {"off", false}, {"OFF", true}, {"0", true}, {"", true}};
  for (const auto& [value, guarded] : cases) {
    SCOPED_TRACE(value.value_or("(unset)"));
    // Set before Render creates the instance, and limited to this round of the loop so that the
    // next case starts from its own value.
    const qm::test::ScopedEnvironment environment("PELLOQUINE_OUTPUT_GUARD", value ? value->c_str() : nullptr);
    Channels in = TestSignal(2, 2048);
    // Frame 700 lies in the second block, frames 512 to 1023. The 2048 frames end long before the
    // first echo, so only the dry path is involved.
    in[0][700] = std::numeric_limits<double>::quiet_NaN();
    const Channels out = Render(in, 2, 48000.0, {{kMix, 50.0}});
    ASSERT_EQ(out.size(), 2u);
    if (guarded) {
      // That block is the dry input, the bad sample silenced.
      in[0][700] = 0.0;
      for (int c = 0; c < 2; ++c)
        for (int i = 512; i < 1024; ++i) ASSERT_EQ(out[c][i], in[c][i]) << c << " " << i;
    } else {
      // Without the guard the bad sample comes out at the frame where it went in.
      EXPECT_TRUE(std::isnan(out[0][700]));
    }
  }
}

TEST_F(BlockProcessingTest, OutputStaysFiniteAtExtremeSettingsWithTheGuardOff) {
  // Without the guard a fault in the processing shows as a sample that is not finite.
  const qm::test::OutputGuardOff guardOff;
  // Parameter ids run from 0 to kOutput without a gap, so this count covers them all, Bypass
  // included.
  constexpr int kParameters = kOutput + 1;
  constexpr int kBlock = 509; // prime: parameter points land anywhere in the engine's smoothing
  // A fixed seed repeats the same draws on every run with the same standard library, so a failing
  // case can be run again.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Each parameter at one of its ends or anywhere between, drawn afresh for every case.
  const auto extremeValue = [&] {
    // Two fifths of the draws give each end and one fifth a value between: 0.35 gives 0, 0.6 gives
    // 1, and 0.9 draws again. The results are already normalized and need no conversion.
    const double draw = unit(random);
    return draw < 0.4 ? 0.0 : draw < 0.8 ? 1.0 : unit(random);
  };
  // Loud inputs: a full-scale square, full-scale noise, DC and a train of clicks.
  const std::function<double(int channel, long frame)> inputs[] = {
      [](int channel, long frame) { return (frame / (240 + 60 * channel)) % 2 ? 1.0 : -1.0; },
      [&](int, long) { return 2.0 * unit(random) - 1.0; },
      [](int channel, long) { return channel ? -1.0 : 1.0; },
      [](int, long frame) { return frame % 4801 == 0 ? 1.0 : 0.0; },
  };
  const double rates[] = {22050.0, 48000.0, 192000.0};
  const double tempos[] = {1.0, 120.0, 999.0};
  // The case number picks every setting: case 13 runs at 48000 Hz in 32-bit samples at 120 bpm
  // with noise. Over 24 cases each rate meets each tempo.
  for (int n = 0; n < 24; ++n) {
    const double rate = rates[n % 3];
    const int32 sampleSize = n % 2 ? kSample32 : kSample64;
    SCOPED_TRACE(testing::Message() << "case " << n << " at " << rate << " Hz");
    auto plugin = NewPlugin();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->Setup(rate, kBlock, sampleSize), kResultOk);
    ASSERT_EQ(plugin->SetActive(true), kResultOk);
    ASSERT_EQ(plugin->SetProcessing(true), kResultOk);
    AudioBlock block(2, 2, kBlock, sampleSize);
    block.Context().sampleRate = rate;
    block.Context().tempo = tempos[(n / 3) % 3];
    const auto& input = inputs[n % 4];
    const long frames = static_cast<long>(1.5 * rate);
    // Blocks are always full, so the run may pass the 1.5 s a little: at 22050 Hz, 33075 frames
    // become 65 blocks, or 33085 frames.
    for (long start = 0; start < frames; start += kBlock) {
      // New extremes at the start and, every few blocks, again inside the block.
      if (start == 0 || (start / kBlock) % 7 == 0) {
        // The first points sit at offset 0 so that the extremes hold from the start. Later ones
        // land anywhere from 0 to 508, and all parameters jump at that same frame.
        const int32 offset = start == 0 ? 0 : static_cast<int32>(random() % kBlock);
        for (ParamID id = 0; id < kParameters; ++id) block.Changes().AddPoint(id, offset, extremeValue());
      }
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i) block.SetInput(c, i, input(c, start + i));
      ASSERT_EQ(block.Process(*plugin->Processor(), kBlock), kResultOk);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
          ASSERT_TRUE(std::isfinite(block.Output(c, i))) << "channel " << c << " at " << start + i;
    }
  }
}

} // namespace
