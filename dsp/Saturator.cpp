// Tape drive: equaliser designs, the half-band taps and the oversampled soft clip.
#include "Saturator.h"

#include "DspCommon.h"
#include "PairMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr double kMaxDriveDb = 18.0;
constexpr double kClipLevel = 0.41;
constexpr double kClipExponent = 3.1;
constexpr double kClipLinearBelow = 1e-6;
constexpr double kClipLaneLimit = 1e6; // beyond it the lane math could overflow; the formula takes over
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

// The clip curve by its formula, for the rare values the lane math does not take. Where the inner power
// overflows (|v| beyond about 1e99) it gives 0.
double ClipByFormula(double v) noexcept {
  return v / std::pow(1.0 + std::pow(std::fabs(v) / kClipLevel, kClipExponent), 1.0 / kClipExponent);
}

// The clip curve on a vector of values. Below 1e-6, (|v| / 0.41)^3.1 is under 1e-17, so 1 + it rounds to
// exactly 1 and the curve gives v itself. Up to 1e6 the two powers are taken with the lane exp and log, which
// agree with pow to a few units in the last place; beyond that, and for NaN, the formula decides.
template <typename Lanes>
[[gnu::always_inline]] inline Lanes ClipLanes(Lanes v) noexcept {
  const Lanes magnitude = v < 0.0 ? -v : v;
  const dsp::LaneBits<Lanes> inLaneRange = (magnitude >= kClipLinearBelow) & (magnitude <= kClipLaneLimit);
  const Lanes safe = inLaneRange ? magnitude : 1.0; // keeps zeros, huge values and NaN out of the lanes
  const Lanes power = dsp::ExpLanes(kClipExponent * dsp::LogLanes(safe / kClipLevel));
  Lanes clipped = v * dsp::ExpLanes(dsp::LogLanes(1.0 + power) * (-1.0 / kClipExponent));
  for (std::size_t lane = 0; lane < sizeof(Lanes) / sizeof(double); ++lane) {
    if (inLaneRange[lane] == 0) clipped[lane] = magnitude[lane] < kClipLinearBelow ? v[lane] : ClipByFormula(v[lane]);
  }
  return clipped;
}

template <typename Lanes>
[[gnu::always_inline]] inline Lanes Load(const double* p) noexcept {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename Lanes>
[[gnu::always_inline]] inline void Store(double* p, Lanes v) noexcept {
  std::memcpy(p, &v, sizeof v);
}

// The even-numbered taps are symmetric (h[2k] = h[62 - 2k]), so each of the 16 distinct taps weighs the sum of
// two history samples. Four partial sums break the chain of dependent additions; this changes rounding only.
// `newest` points at the latest sample of a contiguous history; each lane is one frame.
template <typename Lanes>
[[gnu::always_inline]] inline Lanes SymmetricSum(const double* taps, const double* newest) noexcept {
  Lanes partial[4] = {};
  for (int k = 0; k < 16; ++k) partial[k % 4] += taps[k] * (Load<Lanes>(newest - k) + Load<Lanes>(newest - (31 - k)));
  return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

constexpr int kLanes = 4;

// One channel's buffers for the oversampled clip of a chunk: the histories, then the chunk's frames, then
// padding up to whole vectors (the input's padding is zero).
struct ClipChannel {
  double* input;
  double* even;
  double* odd;
  double* output;
};

// Interpolator, clip and decimator, stage by stage over the chunk. Interpolator even phase: the input and its
// 31 predecessors against the even taps, doubled for the zero-stuffing; its odd phase has only the centre tap,
// doubled to 1, so it is the input of 15 frames ago. The decimator evaluates at the even sub-sample, where of
// its odd-numbered taps only the centre one counts, on the odd-phase sample of 16 frames ago.
[[gnu::always_inline]] inline void OversampledClipBody(const ClipChannel* channels, int count, int frames,
                                                       const double* taps, double centreTap) noexcept {
  using dsp::Quad;
  using S = Saturator;
  const int padded = (frames + kLanes - 1) / kLanes * kLanes;
  for (int c = 0; c < count; ++c) {
    const ClipChannel& ch = channels[c];
    double* even = ch.even + S::kEvenHistory;
    double* odd = ch.odd + S::kOddHistory;
    for (int n = 0; n < padded; n += kLanes) {
      const double* newest = ch.input + S::kInputHistory + n;
      Store(even + n, 2.0 * SymmetricSum<Quad>(taps, newest));
      Store(odd + n, Load<Quad>(newest - 15));
    }
    for (int n = 0; n < padded; n += kLanes) {
      Store(even + n, ClipLanes(Load<Quad>(even + n)));
      Store(odd + n, ClipLanes(Load<Quad>(odd + n)));
    }
    for (int n = 0; n < padded; n += kLanes) {
      Store(ch.output + n, SymmetricSum<Quad>(taps, even + n) + centreTap * Load<Quad>(odd + n - 16));
    }
  }
}

using OversampledClipFunction = void (*)(const ClipChannel*, int, int, const double*, double);

void OversampledClipGeneric(const ClipChannel* channels, int count, int frames, const double* taps,
                            double centreTap) noexcept {
  OversampledClipBody(channels, count, frames, taps, centreTap);
}

// The same operations on four-lane registers. No FMA: contracted products would round differently.
[[gnu::target("avx2")]] void OversampledClipAvx2(const ClipChannel* channels, int count, int frames, const double* taps,
                                                 double centreTap) noexcept {
  OversampledClipBody(channels, count, frames, taps, centreTap);
}

// Chosen once when the module loads, so that the generic x86-64 build still runs on any processor.
const OversampledClipFunction kOversampledClip = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &OversampledClipAvx2 : &OversampledClipGeneric;
}();

} // namespace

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

} // namespace

BiquadSection Saturator::DesignSection(const BiquadSpec& spec, double sampleRate) noexcept {
  BiquadSection section;
  switch (spec.type) {
    case 0:
      section.SetCoefficients(dsp::DesignHighPass(spec.freqHz, spec.q, sampleRate));
      break;
    case 1:
      section.SetCoefficients(dsp::DesignPeaking(spec.freqHz, spec.q, spec.gainDb, sampleRate));
      break;
    case 2:
      section.SetCoefficients(dsp::DesignHighShelf(spec.freqHz, spec.q, spec.gainDb, sampleRate));
      break;
    default:
      break;
  }
  return section;
}

void Saturator::Prepare(double sampleRate) noexcept {
  const double fs = dsp::EffectiveSampleRate(sampleRate);
  for (std::size_t i = 0; i < mPre.size(); ++i) mPre[i] = DesignSection(PreEmphasisSpecs[i], fs);
  for (std::size_t i = 0; i < mPost.size(); ++i) mPost[i] = DesignSection(DeEmphasisSpecs[i], fs);
  mSmoothCoef = dsp::OnePoleCoef(0.02, fs);
  EvenHalfbandTaps(); // builds the shared tables now rather than on the audio thread
  Reset();
}

void Saturator::Reset() noexcept {
  for (BiquadSection& section : mPre) section.ClearState();
  for (BiquadSection& section : mPost) section.ClearState();
  mClip = {};
  mSnapNext = true;
}

double Saturator::SetDriveDb(double driveDb) noexcept {
  const double db = dsp::ClampFinite(driveDb, -kMaxDriveDb, kMaxDriveDb, 0.0);
  if (db != mGainTargetDb) { // called every block: the power only when the drive moves
    mGainTargetDb = db;
    mGainTarget = std::pow(10.0, db / 20.0);
  }
  if (mSnapNext) mGain = mGainTarget;
  mSnapNext = false;
  return mGainTarget;
}

double Saturator::ClipCurve(double v) noexcept { return ClipLanes(dsp::Pair{v, v})[0]; }

template <std::size_t N>
void Saturator::OversampleChunk(const std::array<Saturator*, N>& stages, std::int32_t frames) noexcept {
  static_assert(kLanes == 4, "the chunk's padding holds whole four-frame vectors");
  const std::int32_t padded = (frames + kLanes - 1) / kLanes * kLanes;
  std::array<ClipChannel, N> channels;
  for (std::size_t c = 0; c < N; ++c) {
    ClipChunk& chunk = stages[c]->mClip;
    for (std::int32_t n = frames; n < padded; ++n) chunk.input[kInputHistory + n] = 0.0;
    channels[c] = {chunk.input.data(), chunk.even.data(), chunk.odd.data(), chunk.output.data()};
  }
  kOversampledClip(channels.data(), static_cast<int>(N), frames, EvenHalfbandTaps().data(), HalfbandTaps()[31]);
  for (std::size_t c = 0; c < N; ++c) {
    ClipChunk& chunk = stages[c]->mClip;
    std::copy_n(chunk.input.begin() + frames, kInputHistory, chunk.input.begin());
    std::copy_n(chunk.even.begin() + frames, kEvenHistory, chunk.even.begin());
    std::copy_n(chunk.odd.begin() + frames, kOddHistory, chunk.odd.begin());
  }
}

namespace {

// Two biquad sections side by side, one per lane: the operations of BiquadSection::Step on both at once.
struct SectionPair {
  dsp::Pair b0, b1, b2, a1, a2, s1, s2;

  SectionPair(const BiquadSection& l, const BiquadSection& r)
      : b0{l.b0, r.b0},
        b1{l.b1, r.b1},
        b2{l.b2, r.b2},
        a1{l.a1, r.a1},
        a2{l.a2, r.a2},
        s1{l.s1, r.s1},
        s2{l.s2, r.s2} {}

  void StoreState(BiquadSection& l, BiquadSection& r) const noexcept {
    l.s1 = s1[0];
    r.s1 = s1[1];
    l.s2 = s2[0];
    r.s2 = s2[1];
  }

  dsp::Pair Step(dsp::Pair x) noexcept {
    const dsp::Pair y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
  }
};

template <std::size_t Count>
std::array<SectionPair, Count> PairUp(const std::array<BiquadSection, Count>& l,
                                      const std::array<BiquadSection, Count>& r) noexcept {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<SectionPair, Count>{SectionPair(l[I], r[I])...};
  }
  (std::make_index_sequence<Count>{});
}

template <std::size_t Count>
void StoreStates(const std::array<SectionPair, Count>& pairs, std::array<BiquadSection, Count>& l,
                 std::array<BiquadSection, Count>& r) noexcept {
  for (std::size_t i = 0; i < Count; ++i) pairs[i].StoreState(l[i], r[i]);
}

} // namespace

template <std::size_t N>
void Saturator::ProcessChunk(const std::array<Saturator*, N>& stages, const std::array<double*, N>& x,
                             const std::array<double*, N>& driven, std::int32_t frames) noexcept {
  std::array<std::array<double, kChunkFrames>, N> gains;
  std::array<double*, N> clipInput;
  for (std::size_t c = 0; c < N; ++c) clipInput[c] = stages[c]->mClip.input.data() + kInputHistory;
  std::array<double, N> lastDriven{};
  if constexpr (N == 2) {
    // The two channels in the lanes of one register: the same operations, half the instructions.
    Saturator& l = *stages[0];
    Saturator& r = *stages[1];
    auto pre = PairUp(l.mPre, r.mPre);
    dsp::Pair gain{l.mGain, r.mGain};
    const dsp::Pair target{l.mGainTarget, r.mGainTarget};
    const dsp::Pair coef{l.mSmoothCoef, r.mSmoothCoef};
    for (std::int32_t n = 0; n < frames; ++n) {
      const dsp::Pair next = gain + (target - gain) * coef; // Glide, lane by lane
      gain = next == gain ? target : next;
      dsp::Pair v{x[0][n], x[1][n]};
      for (SectionPair& section : pre) v = section.Step(v);
      v *= gain;
      for (std::size_t c = 0; c < 2; ++c) {
        gains[c][n] = gain[c];
        clipInput[c][n] = lastDriven[c] = v[c];
        if (driven[c] != nullptr) driven[c][n] = v[c];
      }
    }
    StoreStates(pre, l.mPre, r.mPre);
    l.mGain = gain[0];
    r.mGain = gain[1];
  } else {
    for (std::int32_t n = 0; n < frames; ++n) {
      for (std::size_t c = 0; c < N; ++c) {
        Saturator& s = *stages[c];
        s.mGain = dsp::Glide(s.mGain, s.mGainTarget, s.mSmoothCoef);
        double v = x[c][n];
        for (BiquadSection& section : s.mPre) v = section.Step(v);
        v *= s.mGain;
        gains[c][n] = s.mGain;
        clipInput[c][n] = lastDriven[c] = v;
        if (driven[c] != nullptr) driven[c][n] = v;
      }
    }
  }
  for (std::size_t c = 0; c < N; ++c) stages[c]->mDrivenSample = lastDriven[c];
  OversampleChunk(stages, frames);
  if constexpr (N == 2) {
    Saturator& l = *stages[0];
    Saturator& r = *stages[1];
    auto post = PairUp(l.mPost, r.mPost);
    for (std::int32_t n = 0; n < frames; ++n) {
      dsp::Pair v{l.mClip.output[n], r.mClip.output[n]};
      for (SectionPair& section : post) v = section.Step(v);
      v /= dsp::Pair{gains[0][n], gains[1][n]};
      x[0][n] = v[0];
      x[1][n] = v[1];
    }
    StoreStates(post, l.mPost, r.mPost);
  } else {
    for (std::int32_t n = 0; n < frames; ++n) {
      for (std::size_t c = 0; c < N; ++c) {
        double v = stages[c]->mClip.output[n];
        for (BiquadSection& section : stages[c]->mPost) v = section.Step(v);
        x[c][n] = v / gains[c][n];
      }
    }
  }
}

double Saturator::ProcessOversampled(double x) noexcept {
  mClip.input[kInputHistory] = x;
  OversampleChunk<1>({this}, 1);
  return mClip.output[0];
}

void Saturator::ProcessBlock(double* x, double* driven, std::int32_t frames) noexcept {
  for (std::int32_t start = 0; start < frames; start += kChunkFrames) {
    const std::int32_t count = std::min(frames - start, kChunkFrames);
    ProcessChunk<1>({this}, {x + start}, {driven != nullptr ? driven + start : nullptr}, count);
  }
}

void Saturator::ProcessPairBlock(Saturator& left, Saturator& right, double* xLeft, double* xRight, double* drivenLeft,
                                 double* drivenRight, std::int32_t frames) noexcept {
  for (std::int32_t start = 0; start < frames; start += kChunkFrames) {
    const std::int32_t count = std::min(frames - start, kChunkFrames);
    ProcessChunk<2>(
        {&left, &right}, {xLeft + start, xRight + start},
        {drivenLeft != nullptr ? drivenLeft + start : nullptr, drivenRight != nullptr ? drivenRight + start : nullptr},
        count);
  }
}

double Saturator::Process(double x) noexcept {
  ProcessBlock(&x, nullptr, 1);
  return x;
}
