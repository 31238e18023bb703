// Tape drive: equaliser designs, the half-band taps and the oversampled soft clip.
#include "Saturator.h"

#include "DspCommon.h"
#include "PairMath.h"

#include <cmath>

namespace {

constexpr double kMaxDriveDb = 18.0;
constexpr double kClipLevel = 0.41;
constexpr double kClipExponent = 3.1;
constexpr double kClipLinearBelow = 1e-6;
constexpr double kClipLaneLimit = 1e6;  // beyond it the lane math could overflow; the formula takes over
constexpr double kKaiserBeta = 8.0;

// Zeroth-order modified Bessel function by its power series, 39 terms.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int m = 1; m <= 39; ++m) {
    const double ratio = x / (2.0 * m);
    term *= ratio * ratio;
    sum += term;
  }
  return sum;
}

// The even-numbered taps are symmetric (h[2k] = h[62 - 2k]), so each of the 16 distinct taps weighs the sum of
// two history samples. Four partial sums break the chain of dependent additions; this changes rounding only.
// `newest` points at the latest sample of a contiguous history laid out `stride` doubles apart.
double SymmetricSum(const std::array<double, 32>& taps, const double* newest, std::ptrdiff_t stride) noexcept {
  std::array<double, 4> partial{};
  for (std::ptrdiff_t k = 0; k < 16; ++k) {
    partial[static_cast<std::size_t>(k % 4)] +=
        taps[static_cast<std::size_t>(k)] * (newest[-k * stride] + newest[-(31 - k) * stride]);
  }
  return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

// The clip curve by its formula, for the rare values the lane math does not take. Where the inner power
// overflows (|v| beyond about 1e99) it gives 0.
double ClipByFormula(double v) noexcept {
  return v / std::pow(1.0 + std::pow(std::fabs(v) / kClipLevel, kClipExponent), 1.0 / kClipExponent);
}

// The clip curve on two values. Below 1e-6, (|v| / 0.41)^3.1 is under 1e-17, so 1 + it rounds to exactly 1
// and the curve gives v itself. Up to 1e6 the two powers are taken with the lane exp and log, which agree
// with pow to a few units in the last place; beyond that, and for NaN, the formula decides.
dsp::Pair ClipPair(dsp::Pair v) noexcept {
  const dsp::Pair magnitude = v < 0.0 ? -v : v;
  const dsp::PairBits inLaneRange = (magnitude >= kClipLinearBelow) & (magnitude <= kClipLaneLimit);
  const dsp::Pair safe = inLaneRange ? magnitude : 1.0;  // keeps zeros, huge values and NaN out of the lanes
  const dsp::Pair power = dsp::ExpPair(kClipExponent * dsp::LogPair(safe / kClipLevel));
  dsp::Pair clipped = v * dsp::ExpPair(dsp::LogPair(1.0 + power) * (-1.0 / kClipExponent));
  for (int lane = 0; lane < 2; ++lane) {
    if (inLaneRange[lane] == 0) clipped[lane] = magnitude[lane] < kClipLinearBelow ? v[lane] : ClipByFormula(v[lane]);
  }
  return clipped;
}

}  // namespace

HalfbandTapArray MakeHalfbandTaps() noexcept {
  HalfbandTapArray h{};
  const double i0Beta = BesselI0(kKaiserBeta);
  for (int n = 0; n < static_cast<int>(h.size()); ++n) {
    const double f = n - 31;
    const double ideal = f == 0.0 ? 0.5 : std::sin(dsp::kPi * f / 2.0) / (dsp::kPi * f);
    const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - (f / 31.0) * (f / 31.0))) / i0Beta;
    h[static_cast<std::size_t>(n)] = ideal * window;
  }
  return h;
}

const HalfbandTapArray& HalfbandTaps() noexcept {
  static const HalfbandTapArray taps = MakeHalfbandTaps();
  return taps;
}

namespace {

// The polyphase filters use only the even-numbered taps h[0], h[2], ..., h[62] (and the centre tap).
const std::array<double, 32>& EvenHalfbandTaps() noexcept {
  static const std::array<double, 32> taps = [] {
    std::array<double, 32> even{};
    for (std::size_t k = 0; k < even.size(); ++k) even[k] = HalfbandTaps()[2 * k];
    return even;
  }();
  return taps;
}

}  // namespace

BiquadSection Saturator::DesignSection(const BiquadSpec& spec, double sampleRate) noexcept {
  BiquadSection section;
  switch (spec.type) {
    case 0: section.SetCoefficients(dsp::DesignHighPass(spec.freqHz, spec.q, sampleRate)); break;
    case 1: section.SetCoefficients(dsp::DesignPeaking(spec.freqHz, spec.q, spec.gainDb, sampleRate)); break;
    case 2: section.SetCoefficients(dsp::DesignHighShelf(spec.freqHz, spec.q, spec.gainDb, sampleRate)); break;
    default: break;
  }
  return section;
}

void Saturator::Prepare(double sampleRate) noexcept {
  const double fs = dsp::EffectiveSampleRate(sampleRate);
  for (std::size_t i = 0; i < mPre.size(); ++i) mPre[i] = DesignSection(PreEmphasisSpecs[i], fs);
  for (std::size_t i = 0; i < mPost.size(); ++i) mPost[i] = DesignSection(DeEmphasisSpecs[i], fs);
  mSmoothCoef = dsp::OnePoleCoef(0.02, fs);
  EvenHalfbandTaps();  // builds the shared tables now rather than on the audio thread
  Reset();
}

void Saturator::Reset() noexcept {
  for (BiquadSection& section : mPre) section.ClearState();
  for (BiquadSection& section : mPost) section.ClearState();
  mUpRing.fill(0.0);
  mDownRing.fill(0.0);
  mUpIndex = 0;
  mDownIndex = 0;
  mSnapNext = true;
}

double Saturator::SetDriveDb(double driveDb) noexcept {
  const double db = dsp::ClampFinite(driveDb, -kMaxDriveDb, kMaxDriveDb, 0.0);
  mGainTarget = std::pow(10.0, db / 20.0);
  if (mSnapNext) mGain = mGainTarget;
  mSnapNext = false;
  return mGainTarget;
}

double Saturator::ClipCurve(double v) noexcept { return ClipPair(dsp::Pair{v, v})[0]; }

template <std::size_t N>
void Saturator::OversampleChannels(const std::array<Saturator*, N>& stages, std::array<double, N>& x) noexcept {
  static_assert(N == 1 || N == 2, "the clip works on pairs of values");
  const std::array<double, kHalfTaps>& taps = EvenHalfbandTaps();
  const double centreTap = HalfbandTaps()[31];
  constexpr std::uint64_t kDownSize = 2 * kHalfTaps;

  std::array<const double*, N> upNewest;
  for (std::size_t c = 0; c < N; ++c) {
    Saturator& s = *stages[c];
    s.mUpRing[s.mUpIndex] = x[c];
    s.mUpRing[s.mUpIndex + kHalfTaps] = x[c];
    upNewest[c] = &s.mUpRing[s.mUpIndex + kHalfTaps];
    s.mUpIndex = (s.mUpIndex + 1) % kHalfTaps;
  }

  // Interpolator. Even phase: x and its 31 predecessors against the even taps, doubled for the
  // zero-stuffing. Odd phase: only the centre tap counts, doubled to 1, so it is the input of 15 samples ago.
  std::array<double, N> even, odd;
  for (std::size_t c = 0; c < N; ++c) {
    even[c] = 2.0 * SymmetricSum(taps, upNewest[c], 1);
    odd[c] = upNewest[c][-15];
  }
  // Clipped two values at a time: one channel's two phases, or a pair's even phases now and its odd phases
  // after the decimator (nothing reads them before the next sample, so they stay off the critical path).
  std::array<double, N> clippedEven, clippedOdd;
  if constexpr (N == 1) {
    const dsp::Pair clipped = ClipPair(dsp::Pair{even[0], odd[0]});
    clippedEven[0] = clipped[0];
    clippedOdd[0] = clipped[1];
  } else {
    const dsp::Pair clipped = ClipPair(dsp::Pair{even[0], even[1]});
    clippedEven = {clipped[0], clipped[1]};
  }

  // Decimator evaluated at the even sub-sample; of its odd-numbered taps only the centre one is non-zero.
  std::array<const double*, N> downNewest;
  for (std::size_t c = 0; c < N; ++c) {
    Saturator& s = *stages[c];
    s.mDownRing[s.mDownIndex] = clippedEven[c];
    s.mDownRing[s.mDownIndex + kDownSize] = clippedEven[c];
    downNewest[c] = &s.mDownRing[s.mDownIndex + kDownSize];
    x[c] = SymmetricSum(taps, downNewest[c], 2) + centreTap * downNewest[c][-31];
  }

  if constexpr (N == 2) {
    const dsp::Pair clipped = ClipPair(dsp::Pair{odd[0], odd[1]});
    clippedOdd = {clipped[0], clipped[1]};
  }
  for (std::size_t c = 0; c < N; ++c) {
    Saturator& s = *stages[c];
    s.mDownRing[s.mDownIndex + 1] = clippedOdd[c];
    s.mDownRing[s.mDownIndex + 1 + kDownSize] = clippedOdd[c];
    s.mDownIndex = (s.mDownIndex + 2) % kDownSize;
  }
}

template <std::size_t N>
void Saturator::ProcessChannels(const std::array<Saturator*, N>& stages, std::array<double, N>& x) noexcept {
  for (std::size_t c = 0; c < N; ++c) {
    Saturator& s = *stages[c];
    s.mGain = dsp::Glide(s.mGain, s.mGainTarget, s.mSmoothCoef);
  }
  for (std::size_t i = 0; i < PreEmphasisSpecs.size(); ++i)
    for (std::size_t c = 0; c < N; ++c) x[c] = stages[c]->mPre[i].Step(x[c]);
  for (std::size_t c = 0; c < N; ++c) {
    x[c] *= stages[c]->mGain;
    stages[c]->mDrivenSample = x[c];
  }
  OversampleChannels(stages, x);
  for (std::size_t i = 0; i < DeEmphasisSpecs.size(); ++i)
    for (std::size_t c = 0; c < N; ++c) x[c] = stages[c]->mPost[i].Step(x[c]);
  for (std::size_t c = 0; c < N; ++c) x[c] /= stages[c]->mGain;
}

double Saturator::ProcessOversampled(double x) noexcept {
  std::array<double, 1> samples{x};
  OversampleChannels<1>({this}, samples);
  return samples[0];
}

double Saturator::Process(double x) noexcept {
  std::array<double, 1> samples{x};
  ProcessChannels<1>({this}, samples);
  return samples[0];
}

void Saturator::ProcessPair(Saturator& left, Saturator& right, double& xLeft, double& xRight) noexcept {
  std::array<double, 2> samples{xLeft, xRight};
  ProcessChannels<2>({&left, &right}, samples);
  xLeft = samples[0];
  xRight = samples[1];
}
