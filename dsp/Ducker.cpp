// Envelope follower, trigger and hold, and gain smoothing of the ducker.
#include "Ducker.h"

#include "DspCommon.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a stream of key values into gain factors that dip while the key is active. Each key
// updates a fast-falling peak and a slowly falling envelope; comparing them picks a target in dB,
// and the gain glides there before being converted to a linear factor. Prepare must come before
// SetParams, because the release coefficient uses the stored sample rate.
constexpr double kMaxDepthDb = 24.0;
constexpr double kMinReleaseMs = 50.0;
constexpr double kMaxReleaseMs = 2000.0;
constexpr double kDefaultReleaseMs = 400.0;
constexpr double kTriggerLevel = 0.001;  // -60 dBFS
constexpr double kTriggerFraction = 0.1; // within 20 dB of the recent level
constexpr double kDenormalFloor = 1e-12;
constexpr double kSnapDb = -0.01;
constexpr double kDbToLog = 0.11512925464970228; // ln 10 / 20

} // namespace

void Ducker::Prepare(double sampleRate) noexcept {
  const double fs = dsp::EffectiveSampleRate(sampleRate);
  mSampleRate = fs;
  mPeakDecay = std::exp(-1.0 / (0.05 * fs));
  mEnvAttack = dsp::OnePoleCoef(0.002, fs);
  mEnvRelease = std::exp(-1.0 / (3.0 * fs));
  mGainAttack = dsp::OnePoleCoef(0.005, fs);
  mHoldSamples = static_cast<std::int64_t>(0.1 * fs);
  // No clamped release time equals -1, so the next SetParams recomputes the release coefficient
  // for the new rate.
  mReleaseMs = -1.0;
  Clear();
}

void Ducker::SetParams(double duckDb, double releaseMs) noexcept {
  mDepthDb = dsp::ClampFinite(duckDb, 0.0, kMaxDepthDb, 0.0);
  const double release = dsp::ClampFinite(releaseMs, kMinReleaseMs, kMaxReleaseMs, kDefaultReleaseMs);
  if (release != mReleaseMs) {
    mReleaseMs = release;
    // The factor 3 lets the gain cover 1 - e^-3, about 95 %, of its way back within the release
    // time.
    mGainRelease = 1.0 - std::exp(-3.0 / (release / 1000.0 * mSampleRate));
  }
}

void Ducker::Clear() noexcept {
  mPeak = 0.0;
  mEnvelope = 0.0;
  mGainDb = 0.0;
  mHoldCounter = 0;
}

double Ducker::Process(double key) noexcept {
  if (mDepthDb <= 0.0 && mGainDb == 0.0) {
    mPeak = mEnvelope = 0.0;
    mHoldCounter = 0;
    return 1.0;
  }
  const double x = std::fabs(key);
  mPeak = x > mPeak ? x : mPeak * mPeakDecay;
  mEnvelope = mPeak > mEnvelope ? mEnvelope + (mPeak - mEnvelope) * mEnvAttack : mEnvelope * mEnvRelease;
  if (mPeak < kDenormalFloor) mPeak = 0.0;
  if (mEnvelope < kDenormalFloor) mEnvelope = 0.0;

  double target = 0.0;
  // The second test lets a decaying note stop triggering early: with the envelope at 0.5 the peak
  // must reach 0.05, not just 0.001.
  if (mDepthDb > 0.0 && mPeak >= kTriggerLevel && mPeak >= kTriggerFraction * mEnvelope) {
    mHoldCounter = mHoldSamples;
    target = -mDepthDb;
  } else if (mHoldCounter > 0) {
    --mHoldCounter;
    target = mHoldCounter > 0 ? -mDepthDb : 0.0;
  }

  const double coef = target < mGainDb ? mGainAttack : mGainRelease;
  mGainDb = dsp::Glide(mGainDb, target, coef);
  // Landing on exactly 0 cuts off the exponential tail, so that the short-cut above can take over
  // at depth 0.
  if (target == 0.0 && mGainDb > kSnapDb) mGainDb = 0.0;
  if (mGainDb == 0.0) return 1.0;
  // Held at the full depth the level stays put for long stretches: its gain is computed once.
  if (mGainDb != mLinearGainDb) {
    mLinearGainDb = mGainDb;
    mLinearGain = std::exp(mGainDb * kDbToLog);
  }
  return mLinearGain;
}

void Ducker::ProcessBlock(const double* keys, double* gains, std::int32_t frames) noexcept {
  for (std::int32_t i = 0; i < frames; ++i) gains[i] = Process(keys[i]);
}
