// Wow and flutter, the feedback compander and the routing of the two delay lines.
#include "DelayEngine.h"

#include "DspCommon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 2.0 * dsp::kPi;
constexpr double kWowHz = 19.0;
constexpr double kFlutterHz = 18.88;
constexpr double kFlutterDbPerWobble = 0.52;
constexpr double kWowCentsPerWobble = 1.1;
constexpr double kMaxFeedback = 0.95;
constexpr double kMaxWobble = 2.0;
constexpr double kMaxDelaySeconds = 6.05;    // what the rings hold: 6 s of delay plus headroom
constexpr double kLineSizingRate = 192000.0; // rings are sized for at least this rate
constexpr double kEnvelopeFloor = 1e-9;
constexpr double kLn10 = 2.302585092994045684;
constexpr std::uint32_t kPhasorSyncFrames = 256;

// e^x for the flutter gain, where |x| <= 2 x 0.52 / 20 x ln 10 < 0.12: the Taylor series to x^8, whose
// remainder is below 2e-14 relative, in Estrin's scheme, so that its steps do not wait on each other.
double FlutterExp(double x) noexcept {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double low = (1.0 + x) + (1.0 / 2 + x * (1.0 / 6)) * x2;
  const double high = (1.0 / 24 + x * (1.0 / 120)) + (1.0 / 720 + x * (1.0 / 5040)) * x2;
  return low + (high + x4 * (1.0 / 40320)) * x4;
}

} // namespace

void DelayEngine::Prepare(double sampleRate) {
  const double fs = dsp::EffectiveSampleRate(sampleRate);
  mSampleRate = fs;
  const auto capacity = static_cast<std::uint64_t>(std::ceil(std::max(kLineSizingRate, fs) * kMaxDelaySeconds)) + 8;
  mLineLength = std::max(mLineLength, capacity);
  // Storage for the highest rate, so that a later rate up to it never reallocates, but wrapped at the length
  // this rate needs, so that only that part of it is ever touched.
  const auto length = static_cast<std::uint64_t>(std::ceil(fs * kMaxDelaySeconds)) + 8;
  mLeft.Allocate(mLineLength, length);
  mRight.Allocate(mLineLength, length);
  // The longest delay, its wow swing and the interpolation's reach all fit in the wrapped length.
  mQuietFramesNeeded = length;

  mSmoothCoef = dsp::OnePoleCoef(0.02, fs);
  mWowStep = kTwoPi * kWowHz / fs;
  mFlutterStep = kTwoPi * kFlutterHz / fs;
  mWowStepSin = std::sin(mWowStep);
  mWowStepCos = std::cos(mWowStep);
  mFlutterStepSin = std::sin(mFlutterStep);
  mFlutterStepCos = std::cos(mFlutterStep);
  // A delay swing of D sin(2 pi 19 t) changes the playback rate by up to D 2 pi 19 / fs; this depth makes
  // that 1.1 cents per unit of wobble.
  mWowDepth = (std::pow(2.0, kWowCentsPerWobble / 1200.0) - 1.0) * fs / (kTwoPi * kWowHz);
  mEnvRise = dsp::OnePoleCoef(0.002, fs);
  mEchoFall = std::exp(-1.0 / (0.15 * fs));
  mInputFall = std::exp(-1.0 / (3.0 * fs));

  mLastLowCutHz = mLastHighCutHz = mLastToneHz = -1.0;
  Reset();
}

void DelayEngine::Reset() noexcept {
  mLeft.ClearHistory();
  mRight.ClearHistory();
  mWowPhase = mFlutterPhase = 0.0;
  SyncPhasors();
  mInputEnv = mEchoEnv = 0.0;
  mSnapNext = true;
  mQuietFrames = mQuietFramesNeeded;
}

void DelayEngine::SyncPhasors() noexcept {
  mWowSin = std::sin(mWowPhase);
  mWowCos = std::cos(mWowPhase);
  mFlutterSin = std::sin(mFlutterPhase);
  mFlutterCos = std::cos(mFlutterPhase);
  mFramesToSync = kPhasorSyncFrames;
}

void DelayEngine::SetParams(const EngineSettings& settings) noexcept {
  mPingPong = settings.pingPong;
  mFeedbackTarget = dsp::ClampFinite(settings.feedback, 0.0, kMaxFeedback, 0.0);
  mFeedbackExponent = std::isfinite(settings.feedbackExponent) ? settings.feedbackExponent : 1.0;
  mFeedbackCompress = std::isfinite(settings.feedbackCompress) ? settings.feedbackCompress : 0.0;
  if (mFeedbackTarget != mCompressFeedback || mFeedbackCompress != mCompressAmount) { // not every block
    mCompressFeedback = mFeedbackTarget;
    mCompressAmount = mFeedbackCompress;
    mCompressPower = mFeedbackTarget > 1e-6 ? std::log10(mFeedbackTarget) * (-20.0 * mFeedbackCompress) / 10.0 : 0.0;
  }
  mWobbleTarget = dsp::ClampFinite(settings.wobble, 0.0, kMaxWobble, 0.0);
  if (mSnapNext) mWobble = mWobbleTarget;

  const double minDelay = static_cast<double>(mLatency) + 4.0;
  mLeft.SetDelay(mSampleRate * settings.timeLeftSec, mSampleRate, minDelay, mSnapNext);
  mRight.SetDelay(mSampleRate * settings.timeRightSec, mSampleRate, minDelay, mSnapNext);

  // Non-finite cut-offs count as 0, which switches the section off (and keeps the comparison below
  // meaningful, so the filters are not redesigned every block).
  const double lowCutHz = std::isfinite(settings.lowCutHz) ? settings.lowCutHz : 0.0;
  const double highCutHz = std::isfinite(settings.highCutHz) ? settings.highCutHz : 0.0;
  const double toneHz = std::isfinite(settings.toneHz) ? settings.toneHz : 0.0;
  if (lowCutHz != mLastLowCutHz || highCutHz != mLastHighCutHz || toneHz != mLastToneHz) {
    mLastLowCutHz = lowCutHz;
    mLastHighCutHz = highCutHz;
    mLastToneHz = toneHz;
    mLeft.Tone().Design(lowCutHz, highCutHz, toneHz, mSampleRate);
    mRight.Tone().Design(lowCutHz, highCutHz, toneHz, mSampleRate);
  }

  if (mSnapNext) mFeedbackGain = mFeedbackTarget;
  mSnapNext = false;
}

double DelayEngine::SilentLoopLimit() noexcept {
  if (mWobble != mLimitWobble || mPingPong != mLimitPingPong) {
    mLimitWobble = mWobble;
    mLimitPingPong = mPingPong;
    // The flutter peaks at +wobble x 0.52 dB; a ping-pong pass applies w twice and the flutter once.
    const double peakDb = mWobble * kFlutterDbPerWobble / (mPingPong == EchoRouting::kPingPong ? 2.0 : 1.0);
    mSilentLimit = std::pow(10.0, -peakDb / 20.0);
  }
  return mSilentLimit;
}

double DelayEngine::LoopGain() noexcept {
  if (mFeedbackGain <= 1e-9) return 0.0;
  if (mFeedbackGain != mPoweredGainInput) {
    mPoweredGainInput = mFeedbackGain;
    mPoweredGain = std::pow(mFeedbackGain, mFeedbackExponent);
  }
  double w = mPoweredGain;
  if (mInputEnv > kEnvelopeFloor) {
    if (mEchoEnv >= mInputEnv) {
      w = w * mInputEnv / mEchoEnv;
    } else if (mCompressPower != 0.0) {
      // (echo / input)^k, as exp and log: the same value to the last bits, at half the cost of pow.
      w = w * std::exp(mCompressPower * std::log(mEchoEnv / mInputEnv));
    }
  } else if (mWobble != 0.0) {
    // Without input the compander has let go, and the flutter gain sits inside the loop: at delay times
    // that are whole multiples of the flutter period the same part of the echo meets the flutter peak on
    // every pass. Keeping the loop gain at or under 1 / peak means the echoes can never grow.
    w = std::min(w, SilentLoopLimit());
  }
  return w;
}

[[gnu::always_inline]] inline void DelayEngine::AdvancePhaseAccumulators() noexcept {
  mWowPhase += mWowStep;
  if (mWowPhase > kTwoPi) mWowPhase -= kTwoPi;
  mFlutterPhase += mFlutterStep;
  if (mFlutterPhase > kTwoPi) mFlutterPhase -= kTwoPi;
}

[[gnu::always_inline]] inline void DelayEngine::AdvancePhases() noexcept {
  AdvancePhaseAccumulators();
  if (--mFramesToSync == 0) {
    SyncPhasors();
  } else {
    const double wowSin = mWowSin * mWowStepCos + mWowCos * mWowStepSin;
    mWowCos = mWowCos * mWowStepCos - mWowSin * mWowStepSin;
    mWowSin = wowSin;
    const double flutterSin = mFlutterSin * mFlutterStepCos + mFlutterCos * mFlutterStepSin;
    mFlutterCos = mFlutterCos * mFlutterStepCos - mFlutterSin * mFlutterStepSin;
    mFlutterSin = flutterSin;
  }
}

[[gnu::always_inline]] inline StereoSample DelayEngine::Step(double inL, double inR) noexcept {
  mFeedbackGain = dsp::Glide(mFeedbackGain, mFeedbackTarget, mSmoothCoef);
  mWobble = dsp::Glide(mWobble, mWobbleTarget, mSmoothCoef);

  const double mod = mWowSin * mWobble * mWowDepth;
  // 10^(dB / 20) as e^x: the exponent is at most 0.052, so this matches pow to the last bit or so.
  const double flutter = mWobble == 0.0 ? 1.0 : FlutterExp(mFlutterSin * mWobble * kFlutterDbPerWobble / 20.0 * kLn10);
  AdvancePhases();

  const double u = mLeft.Tone().Process(mLeft.ReadCubic(mod) * flutter);
  double v = mRight.ReadCubic(mod);
  // In ping-pong mode the right read goes back unchanged: flutter and tone act once per pass through both lines.
  if (mPingPong != EchoRouting::kPingPong) v = mRight.Tone().Process(v * flutter);

  const double m = std::max(std::fabs(inL), std::fabs(inR));
  mInputEnv = m > mInputEnv ? mInputEnv + (m - mInputEnv) * mEnvRise : mInputEnv * mInputFall;
  const double e = std::max(std::fabs(u), std::fabs(v));
  mEchoEnv = e > mEchoEnv ? mEchoEnv + (e - mEchoEnv) * mEnvRise : mEchoEnv * mEchoFall;
  // Quiet frames write only quiet samples (the loop gain is below 1), so a long enough run leaves the
  // reachable part of the rings quiet.
  mQuietFrames = m < kQuietLevel && e < kQuietLevel ? mQuietFrames + 1 : 0;

  const double w = LoopGain();
  const std::uint64_t inputAge = mLatency + 1;
  if (mPingPong == EchoRouting::kPingPong) {
    mLeft.Push(w * w * v);
    mLeft.AddAt(inputAge, (inL + inR) * 0.5);
    mRight.Push(u);
  } else {
    mLeft.Push(w * u);
    mLeft.AddAt(inputAge, inL);
    mRight.Push(w * v);
    mRight.AddAt(inputAge, inR);
  }
  return {u, v};
}

StereoSample DelayEngine::ProcessFrame(double inL, double inR) noexcept { return Step(inL, inR); }

std::int32_t DelayEngine::SilentFrames(const double* inL, const double* inR, std::int32_t frames) const noexcept {
  std::int32_t silent = 0;
  while (silent < frames && inL[silent] == 0.0 && inR[silent] == 0.0) ++silent;
  const bool rightFilterUsed = mPingPong != EchoRouting::kPingPong;
  if (silent == 0 || !mLeft.Tone().IsAtRest() || (rightFilterUsed && !mRight.Tone().IsAtRest())) return 0;
  // The wow moves the reads by at most wobble x depth samples while the wobble glides to its target.
  const double modulation = std::max(mWobble, mWobbleTarget) * mWowDepth;
  silent = mLeft.SilentReads(modulation, silent);
  return mRight.SilentReads(modulation, silent);
}

void DelayEngine::SkipSilentFrames(std::int32_t frames) noexcept {
  // Everything a frame of silent input and silent reads changes: the glides, the phases and the envelopes (m
  // and e are 0); every write is a 0, and the loop gain only multiplies zeros. Settled glides stay as they
  // are, and a phasor turn that a later sync within the stretch overwrites is left out.
  const bool glidesSettled = mFeedbackGain == mFeedbackTarget && mWobble == mWobbleTarget;
  for (std::int32_t i = 0; i < frames; ++i) {
    if (!glidesSettled) {
      mFeedbackGain = dsp::Glide(mFeedbackGain, mFeedbackTarget, mSmoothCoef);
      mWobble = dsp::Glide(mWobble, mWobbleTarget, mSmoothCoef);
    }
    if (mFramesToSync > 1 && i + static_cast<std::int64_t>(mFramesToSync) <= frames) {
      AdvancePhaseAccumulators();
      --mFramesToSync;
    } else {
      AdvancePhases();
    }
    mInputEnv *= mInputFall;
    mEchoEnv *= mEchoFall;
  }
  mQuietFrames += static_cast<std::uint64_t>(frames);
  mLeft.PushZeros(frames);
  mRight.PushZeros(frames);
}

[[gnu::always_inline]] inline void DelayEngine::ProcessBlockBody(const double* inL, const double* inR, double* outL,
                                                                 double* outR, std::int32_t frames) noexcept {
  constexpr std::int32_t kFramesBetweenChecks = 32; // keeps the checks cheap while sound plays
  for (std::int32_t i = 0; i < frames;) {
    const std::int32_t silent = SilentFrames(inL + i, inR + i, frames - i);
    if (silent > 0) {
      SkipSilentFrames(silent);
      std::fill_n(outL + i, silent, 0.0);
      std::fill_n(outR + i, silent, 0.0);
      i += silent;
      continue;
    }
    for (const std::int32_t end = std::min(frames, i + kFramesBetweenChecks); i < end; ++i) {
      const StereoSample out = Step(inL[i], inR[i]);
      outL[i] = out.left;
      outR[i] = out.right;
    }
  }
}

void DelayEngine::ProcessBlockGeneric(const double* inL, const double* inR, double* outL, double* outR,
                                      std::int32_t frames) noexcept {
  ProcessBlockBody(inL, inR, outL, outR, frames);
}

// The same operations with the newer instructions (a rounding instruction for the read positions' floor,
// three-operand forms); no FMA, so that every result keeps its bits.
[[gnu::target("avx2")]] void DelayEngine::ProcessBlockAvx2(const double* inL, const double* inR, double* outL,
                                                           double* outR, std::int32_t frames) noexcept {
  ProcessBlockBody(inL, inR, outL, outR, frames);
}

// Chosen once when the module loads, so that the generic x86-64 build still runs on any processor.
const DelayEngine::BlockFunction DelayEngine::kProcessBlock = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &DelayEngine::ProcessBlockAvx2 : &DelayEngine::ProcessBlockGeneric;
}();

void DelayEngine::ProcessBlock(const double* inL, const double* inR, double* outL, double* outR,
                               std::int32_t frames) noexcept {
  (this->*kProcessBlock)(inL, inR, outL, outR, frames);
}

double DelayEngine::GetDelaySeconds(bool right) const noexcept {
  return (right ? mRight : mLeft).Delay() / mSampleRate;
}
