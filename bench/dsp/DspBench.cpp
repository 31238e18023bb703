// Cost per stereo frame of each signal-processing class and of the whole chain, at 48 kHz (the chain and the
// drive stages in 64-frame blocks, the others frame by frame).
#include "DelayEngine.h"
#include "Ducker.h"
#include "EngineSettings.h"
#include "OutputGuard.h"
#include "Saturator.h"
#include "WidthProcessor.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
// 65536 frames, about 1.37 s at 48 kHz. This must stay a multiple of kBenchBlock: the block loops
// step by 64 and wrap by modulo, so the last block starts at 65472, ends exactly at the end of the
// signal, and the next one starts at 0.
constexpr std::size_t kInputFrames = 1 << 16;
// Also the capacity of the stack buffers in Chain::ProcessBlock, so no larger block may be passed
// there.
constexpr int kBenchBlock = 64;

// The block processing runs with flush-to-zero and denormals-are-zero on; so do the benchmarks.
class FlushDenormals {
public:
  // 0x8000 is the flush-to-zero bit and 0x0040 the denormals-are-zero bit of MXCSR; the other
  // bits, such as the rounding mode, stay as they were. The register belongs to the calling
  // thread, so the object must live on the thread that does the processing.
  FlushDenormals() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040); }
  ~FlushDenormals() { _mm_setcsr(mSaved); }
  // A copy would write the saved register back a second time, at the end of its own lifetime.
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
  unsigned mSaved;
};

// The chain's parameters as the plug-in hands them over.
struct ChainSettings {
  EngineSettings engine;
  double driveDb = 0.0;
  float width = 0.0f;
  double duckDb = 0.0;
  double duckReleaseMs = 400.0;
};

// Fields not assigned here, such as feedback and pingPong, keep what EngineSettings gives them.
ChainSettings DefaultSettings() {
  ChainSettings s;
  s.engine.feedbackExponent = 0.5;
  s.engine.feedbackCompress = 0.371;
  s.engine.lowCutHz = 20.0;
  s.engine.highCutHz = 20000.0;
  s.engine.toneHz = 16000.0;
  s.engine.wobble = 1.0;
  return s;
}

// Built on the defaults, so the filters, the compander and the duck release are the same in both
// variants.
ChainSettings HeavySettings() {
  ChainSettings s = DefaultSettings();
  s.driveDb = 12.0;
  s.engine.wobble = 2.0;
  s.engine.feedback = 0.9;
  s.engine.pingPong = EchoRouting::kPingPong;
  s.width = 1.0f;
  s.duckDb = 12.0;
  return s;
}

// Continuous noise whose level swells between -26 and -6 dBFS twice a second, so that envelopes,
// compander and ducker keep moving while every sample costs its full price.
const std::vector<double>& TestSignal() {
  // Built on the first call and kept for the whole process, so references to it stay valid. The
  // benchmarks fetch it before their timed loops, which keeps its generation out of the results.
  static const std::vector<double> signal = [] {
    std::vector<double> s(kInputFrames * 2);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < kInputFrames; ++i) {
      // The absolute value of a 1 Hz sine peaks every half second; the level runs from 0.05 to
      // 0.5.
      const double level = 0.05 + 0.45 * std::fabs(std::sin(2.0 * 3.141592653589793 * i / kSampleRate));
      for (int c = 0; c < 2; ++c) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed makes every run process the
        // same samples. Both channels draw from the one state, so left and right differ.
        state = state * 1664525u + 1013904223u;
        // Scales the 32-bit state to [0, 2) and shifts it to [-1, 1): a state of 0x80000000 gives
        // 0.
        s[2 * i + c] = level * (state * 0x1p-31 - 1.0);
      }
    }
    return s;
  }();
  return signal;
}

struct Chain {
  Saturator saturatorLeft;
  Saturator saturatorRight;
  DelayEngine engine;
  WidthProcessor width;
  Ducker ducker;

  explicit Chain(const ChainSettings& s) {
    saturatorLeft.Prepare(kSampleRate);
    saturatorRight.Prepare(kSampleRate);
    engine.Prepare(kSampleRate);
    width.Prepare(kSampleRate);
    ducker.Prepare(kSampleRate);
    saturatorLeft.SetDriveDb(s.driveDb);
    saturatorRight.SetDriveDb(s.driveDb);
    // The drive stages run ahead of the engine, so it is told their latency.
    engine.SetLatency(Saturator::kLatency);
    engine.SetParams(s.engine);
    width.Configure({s.width, WidthMode::kStereo});
    ducker.SetParams(s.duckDb, s.duckReleaseMs);
  }

  // `frames` interleaved stereo frames from in to out: the drive stages over the block, the rest per frame.
  void ProcessBlock(const double* in, double* out, int frames) {
    // Left uninitialised: only the first `frames` entries are written and read, and `frames` must
    // not exceed kBenchBlock.
    std::array<double, kBenchBlock> xL, xR;
    for (int n = 0; n < frames; ++n) {
      xL[n] = in[2 * n];
      xR[n] = in[2 * n + 1];
    }
    // Works in place on the copies, so `in` still holds the dry signal for the ducker and the
    // final sum.
    Saturator::ProcessPairBlock(saturatorLeft, saturatorRight, xL.data(), xR.data(), nullptr, nullptr, frames);
    for (int n = 0; n < frames; ++n) {
      StereoSample wet = engine.ProcessFrame(xL[n], xR[n]);
      width.Process(&wet.left, &wet.right, &wet.left, &wet.right, 1);
      // The louder side of the dry input drives the ducker, so one gain serves both channels:
      // inputs of -0.3 and 0.2 give 0.3.
      const double duck = ducker.Process(std::max(std::fabs(in[2 * n]), std::fabs(in[2 * n + 1])));
      out[2 * n] = in[2 * n] + duck * wet.left;
      out[2 * n + 1] = in[2 * n + 1] + duck * wet.right;
    }
  }
};

// Nanoseconds per frame for benchmarks whose iteration is one block of kBenchBlock frames.
void CountFrames(benchmark::State& state) {
  // Frames as an inverted rate give seconds per frame: 1000 iterations in 6.4 ms are 64000 frames,
  // or 100 ns each.
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBenchBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Chain(benchmark::State& state, ChainSettings (*settings)()) {
  const FlushDenormals flush;
  Chain chain(settings());
  const std::vector<double>& in = TestSignal();
  std::vector<double> out(2 * kBenchBlock);
  std::size_t i = 0;
  for (auto _ : state) {
    // `i` counts frames while the signal is interleaved, hence the factor 2. The chain is not
    // reset between iterations, so its state runs on as in continuous playback.
    chain.ProcessBlock(&in[2 * i], out.data(), kBenchBlock);
    benchmark::DoNotOptimize(out.data());
    i = (i + kBenchBlock) % kInputFrames;
  }
  CountFrames(state);
}

void BM_Saturator(benchmark::State& state, ChainSettings (*settings)()) {
  const FlushDenormals flush;
  Saturator saturator;
  saturator.Prepare(kSampleRate);
  saturator.SetDriveDb(settings().driveDb);
  const std::vector<double>& in = TestSignal();
  std::vector<double> x(kBenchBlock);
  std::size_t i = 0;
  for (auto _ : state) {
    // The saturator overwrites its buffer, so each iteration needs a fresh copy or it would drive
    // its own output again. The copy is part of the measured time.
    std::copy_n(&in[i], kBenchBlock, x.begin());
    saturator.ProcessBlock(x.data(), nullptr, kBenchBlock);
    benchmark::DoNotOptimize(x.data());
    // Here `i` counts samples: the single stage reads the interleaved signal as one stream of
    // 131072 values.
    i = (i + kBenchBlock) % in.size();
  }
  CountFrames(state);
}

void BM_SaturatorPair(benchmark::State& state, ChainSettings (*settings)()) {
  const FlushDenormals flush;
  Saturator left, right;
  for (Saturator* s : {&left, &right}) {
    s->Prepare(kSampleRate);
    s->SetDriveDb(settings().driveDb);
  }
  const std::vector<double>& in = TestSignal();
  std::vector<double> l(kBenchBlock), r(kBenchBlock);
  std::size_t i = 0;
  for (auto _ : state) {
    std::copy_n(&in[i], kBenchBlock, l.begin());
    // The right channel comes from the second half of the signal, so the two sides differ; the
    // last block ends exactly at its end.
    std::copy_n(&in[i + kInputFrames], kBenchBlock, r.begin());
    Saturator::ProcessPairBlock(left, right, l.data(), r.data(), nullptr, nullptr, kBenchBlock);
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
    i = (i + kBenchBlock) % kInputFrames;
  }
  CountFrames(state);
}

void BM_DelayEngine(benchmark::State& state, ChainSettings (*settings)()) {
  const FlushDenormals flush;
  DelayEngine engine;
  engine.Prepare(kSampleRate);
  engine.SetLatency(Saturator::kLatency);
  engine.SetParams(settings().engine);
  const std::vector<double>& in = TestSignal();
  std::size_t i = 0;
  for (auto _ : state) {
    // One iteration is one frame, so the reported time is already per frame and needs no counter.
    benchmark::DoNotOptimize(engine.ProcessFrame(in[2 * i], in[2 * i + 1]));
    i = (i + 1) % kInputFrames;
  }
}

void BM_Width(benchmark::State& state, ChainSettings (*settings)()) {
  const FlushDenormals flush;
  WidthProcessor width;
  width.Prepare(kSampleRate);
  width.Configure({settings().width, WidthMode::kStereo});
  const std::vector<double>& in = TestSignal();
  std::size_t i = 0;
  for (auto _ : state) {
    // Fresh copies, because Process writes its result back into them.
    double l = in[2 * i], r = in[2 * i + 1];
    width.Process(&l, &r, &l, &r, 1);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kInputFrames;
  }
}

void BM_Ducker(benchmark::State& state, ChainSettings (*settings)()) {
  const FlushDenormals flush;
  Ducker ducker;
  ducker.Prepare(kSampleRate);
  const ChainSettings s = settings();
  ducker.SetParams(s.duckDb, s.duckReleaseMs);
  const std::vector<double>& in = TestSignal();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ducker.Process(in[2 * i]));
    i = (i + 1) % kInputFrames;
  }
}

// The guard works per block: one iteration is a 512-frame stereo block copied aside and scanned; the
// counter gives the cost per frame.
void BM_OutputGuard(benchmark::State& state) {
  constexpr int kBlock = 512;
  OutputGuard guard;
  guard.Prepare(2, kBlock);
  // Consecutive runs of the interleaved signal, not separated channels.
  std::vector<double> left(TestSignal().begin(), TestSignal().begin() + kBlock);
  std::vector<double> right(TestSignal().begin() + kBlock, TestSignal().begin() + 2 * kBlock);
  double* channels[2] = {left.data(), right.data()};
  for (auto _ : state) {
    guard.Capture(channels, 2, kBlock);
    benchmark::DoNotOptimize(guard.CheckAndReplace(channels, 2, kBlock));
  }
  // Not CountFrames, which assumes blocks of kBenchBlock frames.
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// The second argument only names the variant; the third is passed as `settings`.
BENCHMARK_CAPTURE(BM_Chain, Default, DefaultSettings);
BENCHMARK_CAPTURE(BM_Chain, Heavy, HeavySettings);
BENCHMARK_CAPTURE(BM_Saturator, Default, DefaultSettings);
BENCHMARK_CAPTURE(BM_Saturator, Heavy, HeavySettings);
BENCHMARK_CAPTURE(BM_SaturatorPair, Default, DefaultSettings);
BENCHMARK_CAPTURE(BM_SaturatorPair, Heavy, HeavySettings);
BENCHMARK_CAPTURE(BM_DelayEngine, Default, DefaultSettings);
BENCHMARK_CAPTURE(BM_DelayEngine, Heavy, HeavySettings);
BENCHMARK_CAPTURE(BM_Width, Default, DefaultSettings);
BENCHMARK_CAPTURE(BM_Width, Heavy, HeavySettings);
BENCHMARK_CAPTURE(BM_Ducker, Default, DefaultSettings);
BENCHMARK_CAPTURE(BM_Ducker, Heavy, HeavySettings);
BENCHMARK(BM_OutputGuard);
