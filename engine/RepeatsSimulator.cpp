// Offline prediction of the echo train: expected echo times, the test burst, and the energy
// measured in a window around each echo.
#include "RepeatsSimulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr double kSampleRate = RepeatsSimulator::kSampleRate;
constexpr int kPingPongTaps = 24;
constexpr int kEchoesPerSide = 24;
constexpr int64_t kCancelCheckInterval = 4096; // about 85 ms of simulated audio
constexpr int32_t kEngineBlock = 256;          // a whole number of them between cancel checks
constexpr int64_t kDriveTailSamples = 2400;    // the drive stage runs 50 ms past the burst
constexpr int64_t kMaxSamples = 2880000;       // 60 s
constexpr double kQuietDb = -48.0;
constexpr double kBurstRms = 0.12589254117941673; // 10^-0.9, about -18 dBFS
constexpr double kLn2 = 0.69314718055994531;

// One expected echo: when it arrives, on which side, and how often it passed the echo filter.
struct RepeatTap {
  double timeSec;
  bool right;
  int32_t index;
};

std::vector<RepeatTap> ExpectedTaps(double leftSec, double rightSec, bool pingPong) {
  std::vector<RepeatTap> taps;
  if (pingPong) {
    // Echoes alternate sides: left after tL, right tR later, left again tL after that, ...
    double timeSec = 0.0;
    for (int k = 0; k < kPingPongTaps; ++k) {
      const bool right = k % 2 == 1;
      timeSec += right ? rightSec : leftSec;
      taps.push_back({timeSec, right, k / 2 + 1});
    }
    return taps;
  }
  for (int k = 1; k <= kEchoesPerSide; ++k) {
    taps.push_back({k * leftSec, false, k});
    taps.push_back({k * rightSec, true, k});
  }
  // Stable, so that a left and a right echo at the same time keep left first.
  std::stable_sort(taps.begin(), taps.end(),
                   [](const RepeatTap& a, const RepeatTap& b) { return a.timeSec < b.timeSec; });
  return taps;
}

// Cookbook second-order high- or low-pass at 48000 Hz with Q 0.7071.
BiquadSection BurstFilter(double cutoffHz, bool highPass) {
  const double w0 = 2.0 * std::numbers::pi * cutoffHz / kSampleRate;
  const double cosW0 = std::cos(w0);
  const double alpha = std::sin(w0) / 1.4142;
  const double a0 = 1.0 + alpha;
  const double outer = (highPass ? 1.0 + cosW0 : 1.0 - cosW0) / 2.0 / a0;
  const double middle = (highPass ? -(1.0 + cosW0) : 1.0 - cosW0) / a0;
  BiquadSection section;
  section.SetCoefficients({outer, middle, outer, -2.0 * cosW0 / a0, (1.0 - alpha) / a0});
  return section;
}

// Deterministic noise between 200 Hz and 3 kHz, scaled to an RMS of 10^-0.9: the same for every n.
std::vector<double> MakeBurst(int64_t length) {
  std::vector<double> burst(static_cast<size_t>(length));
  BiquadSection highPass = BurstFilter(200.0, true);
  BiquadSection lowPass = BurstFilter(3000.0, false);
  uint32_t state = 19088743u;
  double sumSquares = 0.0;
  for (double& sample : burst) {
    state = state * 1664525u + 1013904223u;
    const double noise = state * 0x1p-31 - 1.0;
    sample = lowPass.Step(highPass.Step(noise));
    sumSquares += sample * sample;
  }
  const double scale = kBurstRms / std::sqrt(sumSquares / static_cast<double>(length));
  for (double& sample : burst) sample *= scale;
  return burst;
}

// -3 dB point of `passes` trips through the first-order high-cut and tone low-passes: solves
// passes * sum(ln(1 + (f / fc)^2)) = ln 2 by bisection on a logarithmic scale.
double AccumulatedHighCutHz(const EngineSettings& settings, int32_t passes) {
  const bool highCutActs = settings.highCutHz > 0.0 && settings.highCutHz < 19900.0;
  const bool toneActs = settings.toneHz > 0.0;
  if (!highCutActs && !toneActs) return std::numeric_limits<double>::infinity();
  const double k = std::max(passes, 1);
  const auto attenuation = [&](double hz) {
    double sum = 0.0;
    if (highCutActs) sum += std::log1p((hz / settings.highCutHz) * (hz / settings.highCutHz));
    if (toneActs) sum += std::log1p((hz / settings.toneHz) * (hz / settings.toneHz));
    return k * sum;
  };
  double lo = 1.0;
  double hi = 1e6;
  for (int step = 0; step < 60; ++step) {
    const double mid = std::sqrt(lo * hi);
    if (attenuation(mid) < kLn2)
      lo = mid;
    else
      hi = mid;
  }
  return std::sqrt(lo * hi);
}

// -3 dB point of `passes` trips through the second-order Butterworth low-cut; 0 when it is off.
double AccumulatedLowCutHz(const EngineSettings& settings, int32_t passes) {
  if (settings.lowCutHz <= 20.0) return 0.0;
  const double k = std::max(passes, 1);
  return settings.lowCutHz / std::pow(std::pow(2.0, 1.0 / k) - 1.0, 0.25);
}

} // namespace

void RepeatsSimulator::Prepare() {
  mEngine.Prepare(kSampleRate);
  mSaturator.Prepare(kSampleRate);
  mPrepared = true;
}

bool RepeatsSimulator::Simulate(const RepeatsRequest& request, std::vector<RepeatInfo>& results,
                                const std::function<bool()>& cancel) {
  if (!mPrepared) Prepare();
  results.clear();

  EngineSettings settings = request.settings;
  settings.wobble = 0.0;
  const bool pingPong = settings.pingPong == EchoRouting::kPingPong;

  mEngine.Reset();
  mSaturator.Reset();
  mSaturator.SetDriveDb(request.driveDb);
  mEngine.SetLatency(Saturator::kLatency);
  mEngine.SetParams(settings); // snaps, so the lines sit at their clamped delays

  const double leftSec = mEngine.GetDelaySeconds(false);
  const double rightSec = mEngine.GetDelaySeconds(true);
  const double shortestSec = std::min(leftSec, rightSec);
  const std::vector<RepeatTap> taps = ExpectedTaps(leftSec, rightSec, pingPong);

  const auto burstLength = static_cast<int64_t>(std::max(1.0, std::min(0.5 * shortestSec, 0.03) * kSampleRate));
  const std::vector<double> burst = MakeBurst(burstLength);
  double burstEnergy = 0.0;
  for (const double sample : burst) burstEnergy += sample * sample;

  const auto window =
      static_cast<int64_t>(static_cast<double>(burstLength) + std::min(0.25 * shortestSec, 0.005) * kSampleRate);
  std::vector<int64_t> windowStart;
  for (const RepeatTap& tap : taps)
    windowStart.push_back(static_cast<int64_t>(std::nearbyint(kSampleRate * tap.timeSec)));

  // The drive stage runs 50 ms past the burst; after that the engine input is silence.
  std::vector<double> driven(static_cast<size_t>(burstLength + kDriveTailSamples), 0.0);
  std::copy(burst.begin(), burst.end(), driven.begin());
  mSaturator.ProcessBlock(driven.data(), nullptr, static_cast<int32_t>(driven.size()));

  double energy[2] = {0.0, 0.0}; // per side: left, right
  bool lastQuiet[2] = {false, false};
  size_t next = 0; // first tap not yet measured
  // The engine runs a block ahead of the measurement; frames past the end of a run are never looked at.
  std::array<double, kEngineBlock> input{}, outputL{}, outputR{};
  for (int64_t i = 0;; ++i) {
    if (next == taps.size()) return true;
    if (i % kCancelCheckInterval == 0 && cancel && cancel()) return false;

    const int64_t inBlock = i % kEngineBlock;
    if (inBlock == 0) {
      for (int64_t n = 0; n < kEngineBlock; ++n) {
        const int64_t frame = i + n;
        input[n] = frame < static_cast<int64_t>(driven.size()) ? driven[static_cast<size_t>(frame)] : 0.0;
      }
      mEngine.ProcessBlock(input.data(), input.data(), outputL.data(), outputR.data(), kEngineBlock);
    }
    // Until the next window opens nothing is measured: on to it or to the end of the block, whichever is first.
    if (i < windowStart[next]) {
      i = std::min({windowStart[next], i - inBlock + kEngineBlock, kMaxSamples}) - 1;
      if (i + 1 >= kMaxSamples) return true;
      continue;
    }
    const double outL = outputL[inBlock];
    const double outR = outputR[inBlock];

    for (size_t t = next; t < taps.size() && windowStart[t] <= i; ++t) {
      if (i < windowStart[t] + window) energy[taps[t].right] += taps[t].right ? outR * outR : outL * outL;
    }

    while (next < taps.size() && i + 1 >= windowStart[next] + window) {
      const RepeatTap& tap = taps[next];
      const double levelDb = 10.0 * std::log10(std::max(energy[tap.right], 1e-30) / burstEnergy);
      results.push_back({tap.timeSec, tap.right, tap.index, levelDb, AccumulatedHighCutHz(settings, tap.index),
                         AccumulatedLowCutHz(settings, tap.index)});
      energy[tap.right] = 0.0;
      lastQuiet[tap.right] = levelDb < kQuietDb;
      ++next;
      if (pingPong ? lastQuiet[tap.right] : (lastQuiet[0] && lastQuiet[1])) return true;
    }

    if (i + 1 >= kMaxSamples) return true;
  }
}
