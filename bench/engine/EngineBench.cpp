// Cost of the audio thread's block processing per stereo frame, and of the slowest repeats prediction.
#include "BlockProcessor.h"
#include "RepeatsSimulator.h"

#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using qm::bench::ResidentBytes;

constexpr double kSampleRate = 48000.0;
constexpr int32_t kBlockFrames = 512;
constexpr int kInputBlocks = 64; // a second and a half of distinct input, cycled

// The plug-in's parameter defaults: a quarter note at 120 bpm, Feedback 30 %, Wobble 100 %, Mix 100 %.
BlockParameters DefaultParameters() {
  BlockParameters parameters;
  parameters.settings = {0.5, 0.5, 0.3, EchoRouting::kSeparateLines, 0.5, 0.371, 20.0, 20000.0, 16000.0, 1.0};
  return parameters;
}

BlockParameters HeavyParameters() {
  BlockParameters parameters = DefaultParameters();
  parameters.driveDb = 12.0;
  parameters.widthPercent = 100.0;
  parameters.duckDb = 12.0;
  parameters.settings.feedback = 0.9;
  parameters.settings.pingPong = EchoRouting::kPingPong;
  parameters.settings.wobble = 2.0;
  return parameters;
}

// Silent input: the host's blocks between takes, once the echoes have died away.
void ProcessBlock(benchmark::State& state, BlockParameters parameters, bool editorOpen, bool silentInput = false,
                  int32_t blockFrames = kBlockFrames) {
  AudioThreadShared shared;
  shared.editorOpen = editorOpen;
  BlockProcessor processor(shared, true);
  processor.Reset(kSampleRate, 2, blockFrames, parameters);

  // Independent noise at about -12 dBFS on each side, so the input counts as stereo.
  std::mt19937 random(1);
  std::normal_distribution<double> noise(0.0, 0.25);
  std::vector<double> left(kInputBlocks * kBlockFrames), right(left.size()), outL(blockFrames), outR(blockFrames);
  for (size_t i = 0; i < left.size() && !silentInput; ++i) {
    left[i] = noise(random);
    right[i] = noise(random);
  }
  double* outputs[2] = {outL.data(), outR.data()};
  const int blocks = kInputBlocks * kBlockFrames / blockFrames;
  int block = 0;
  for (auto _ : state) {
    const double* inputs[2] = {left.data() + block * blockFrames, right.data() + block * blockFrames};
    processor.Process(inputs, 2, outputs, 2, blockFrames, parameters);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    block = (block + 1) % blocks;
    shared.meterPeak = 0.0f; // what the idle handler does, so the peak keeps moving
  }
  // An inverted rate of frames: seconds per frame, shown in ns.
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockFrames,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessBlockDefault(benchmark::State& state) { ProcessBlock(state, DefaultParameters(), false); }
void BM_ProcessBlockHeavy(benchmark::State& state) { ProcessBlock(state, HeavyParameters(), true); }
void BM_ProcessBlockSilentAfterTail(benchmark::State& state) { ProcessBlock(state, DefaultParameters(), true, true); }
// Small host blocks: the per-block work must stay small against the per-frame work.
void BM_ProcessBlockDefault32(benchmark::State& state) { ProcessBlock(state, DefaultParameters(), false, false, 32); }
void BM_ProcessBlockHeavy32(benchmark::State& state) { ProcessBlock(state, HeavyParameters(), true, false, 32); }
BENCHMARK(BM_ProcessBlockDefault);
BENCHMARK(BM_ProcessBlockHeavy);
BENCHMARK(BM_ProcessBlockSilentAfterTail);
BENCHMARK(BM_ProcessBlockDefault32);
BENCHMARK(BM_ProcessBlockHeavy32);

// The longest prediction found: the longest delays at full feedback and drive, which run for
// about 30 s of simulated audio before the echoes fall quiet.
void BM_RepeatsSimulationWorstCase(benchmark::State& state) {
  RepeatsRequest request;
  request.settings = {6.0, 6.0, 0.95, EchoRouting::kSeparateLines, 0.5, 0.371, 20.0, 20000.0, 16000.0, 2.0};
  request.driveDb = 18.0;
  std::vector<RepeatInfo> results;
  const double before = ResidentBytes();
  RepeatsSimulator simulator;
  simulator.Prepare();
  simulator.Simulate(request, results, {});
  // What a simulator keeps resident once it has run its longest simulation (the editor's share).
  state.counters["resident_MB"] = (ResidentBytes() - before) / 1e6;
  for (auto _ : state) {
    simulator.Simulate(request, results, {});
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["echoes"] = static_cast<double>(results.size());
  state.counters["simulated_s"] = results.empty() ? 0.0 : results.back().timeSec;
}
BENCHMARK(BM_RepeatsSimulationWorstCase)->Unit(benchmark::kMillisecond);

} // namespace
