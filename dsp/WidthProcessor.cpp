// Width stage and mono detector.
#include "WidthProcessor.h"

#include "DspCommon.h"

#include <algorithm>
#include <cmath>

namespace {

// Delays in samples at 48 kHz, which Prepare scales to the real rate: at 96 kHz they become 46,
// 106, 178 and 262.
constexpr std::array<double, 4> kStageDelaysAt48k{23.0, 53.0, 89.0, 131.0};
constexpr float kAllPassGain = 0.5f;
// Once a gain is this close, Process sets it to its target, so the exact comparisons with 1 and 0
// there can succeed.
constexpr float kSnapDistance = 1e-6f;

} // namespace

void WidthProcessor::Prepare(double sampleRate) noexcept {
  const double fs = dsp::EffectiveSampleRate(sampleRate);
  mSampleRate = fs;
  mSmoothCoef = static_cast<float>(dsp::OnePoleCoef(0.05, fs));
  mThreshold = static_cast<float>(1e-3);
  // Half a second of measuring and two seconds of silence, in frames: 24000 and 96000 at 48 kHz.
  mWindowLength = static_cast<std::int32_t>(std::lround(0.5 * fs));
  mHoldLength = static_cast<std::int32_t>(std::lround(2.0 * fs));
  mHighPass.SetCoefficients(dsp::DesignHighPass(120.0, dsp::kButterworthQ, fs));
  for (std::size_t k = 0; k < mRingDelays.size(); ++k) {
    const long delay = std::lround(fs * kStageDelaysAt48k[k] / 48000.0);
    // A delay of 0 or of kRingSize would read the slot about to be overwritten, which holds the
    // oldest sample.
    mRingDelays[k] = std::clamp<std::int64_t>(delay, 1, static_cast<std::int64_t>(kRingSize) - 1);
  }
  Reset();
}

void WidthProcessor::Reset() noexcept {
  ClearBuffers();
  ClearDetector();
  mRearmed = false;
  // Read after ClearDetector, because the targets depend on the verdict; the gains then start
  // settled instead of gliding.
  const GainTargets targets = Targets();
  mSideGain = targets.side;
  mDecorGain = targets.decor;
}

void WidthProcessor::ClearRings() noexcept {
  for (auto& ring : mRings) ring.fill(0.0f);
  mRingIndex = 0;
  mHighPass.ClearState();
}

void WidthProcessor::ClearBuffers() noexcept {
  ClearRings();
  mDecorActive = false;
}

void WidthProcessor::ClearDetector() noexcept {
  mDecision = WidthVerdict::kNone;
  mRemembered = WidthVerdict::kNone;
  mMeasured = 0;
  mSilentRun = 0;
  mMidEnergy = 0.0;
  mSideEnergy = 0.0;
}

void WidthProcessor::Configure(const WidthSettings& settings) noexcept {
  // Clamping alone would let NaN through, and it would stay in the gliding gains.
  const float amount = std::clamp(std::isfinite(settings.amount) ? settings.amount : 0.0f, -1.0f, 1.0f);
  if (settings.mode != mMode) ClearDetector(); // a new mode forgets the verdict; rearmed stays
  mAmount = amount;
  mMode = settings.mode;
}

bool WidthProcessor::IsMono() const noexcept {
  switch (mMode) {
    case WidthMode::kAuto:
      return mMonoInput || mDecision == WidthVerdict::kMono;
    case WidthMode::kMono:
      return true;
    case WidthMode::kStereo:
      break;
  }
  return false;
}

// At amount 0.5, stereo gives side 1.5 and decor 0.1875; mono gives side 1 and decor 0.375, since
// mono has next to no side signal to enlarge. At -1 the side gain is 0, which leaves only the mid.
WidthProcessor::GainTargets WidthProcessor::Targets() const noexcept {
  const bool mono = IsMono();
  const float side = (mAmount > 0.0f && mono) ? 1.0f : 1.0f + mAmount;
  const float decor = mAmount <= 0.0f ? 0.0f : (mono ? 1.0f : 0.5f) * 0.75f * mAmount;
  return {side, decor};
}

void WidthProcessor::Detect(float m, float s) noexcept {
  const bool armed = mDecision == WidthVerdict::kNone || mRearmed;
  const bool silent = std::fabs(m) < mThreshold && std::fabs(s) < mThreshold;
  if (silent) {
    if (mMeasured > 0 || mDecision != WidthVerdict::kNone) {
      if (++mSilentRun >= mHoldLength) {
        // Long silence re-arms the detector and discards a measurement it interrupted.
        if (mDecision != WidthVerdict::kNone) mRemembered = mDecision;
        mMeasured = 0;
        mSilentRun = 0;
        mMidEnergy = mSideEnergy = 0.0;
        // The old verdict stays in force until the next measurement ends, so the width does not
        // jump during silence.
        mRearmed = true;
        return;
      }
    }
    if (mMeasured == 0) return; // a measurement never starts on silence
  } else {
    mSilentRun = 0;
  }
  if (!armed) return;

  ++mMeasured;
  mMidEnergy += static_cast<double>(m) * m;
  mSideEnergy += static_cast<double>(s) * s;
  if (mMeasured >= mWindowLength) {
    // The floors keep zero energy out of the division and the logarithm. A side at 1% of the mid's
    // amplitude gives -40 dB, so mono; 5% gives about -26 dB, which keeps the remembered verdict,
    // or gives stereo if there is none.
    const double ratioDb = 10.0 * std::log10(std::max(mSideEnergy, 1e-30) / std::max(mMidEnergy, 1e-30));
    if (ratioDb < -30.0) {
      mDecision = WidthVerdict::kMono;
    } else if (mRemembered == WidthVerdict::kNone || ratioDb > -20.0) {
      mDecision = WidthVerdict::kStereo;
    } else {
      mDecision = mRemembered;
    }
    mRearmed = false;
    mMeasured = 0;
  }
}

// Advances the same detector state as Process, so a frame passed to both is measured twice.
void WidthProcessor::Analyse(const double* left, const double* right, bool* mono, std::int32_t frames) noexcept {
  for (std::int32_t i = 0; i < frames; ++i) {
    if (mMode == WidthMode::kAuto && !mMonoInput) {
      Detect(static_cast<float>((left[i] + right[i]) * 0.5), static_cast<float>((left[i] - right[i]) * 0.5));
    }
    mono[i] = IsMono();
  }
}

void WidthProcessor::Process(const double* inL, const double* inR, double* outL, double* outR,
                             std::int32_t frames) noexcept {
  // At no width, with the gains settled and no detector to feed, the stage adds nothing to either side.
  if (mAmount == 0.0f && mSideGain == 1.0f && mDecorGain == 0.0f && (mMode != WidthMode::kAuto || mMonoInput)) {
    // The rings stop being fed here, so they must be cleared before their next use.
    mDecorActive = false;
    for (std::int32_t i = 0; i < frames; ++i) {
      outL[i] = inL[i];
      outR[i] = inR[i];
    }
    return;
  }
  for (std::int32_t i = 0; i < frames; ++i) {
    const double left = inL[i];
    const double right = inR[i];
    const double mid = (left + right) * 0.5;
    const double side = (left - right) * 0.5;
    const auto m = static_cast<float>(mid);
    const auto s = static_cast<float>(side);

    if (mMode == WidthMode::kAuto && !mMonoInput) Detect(m, s);

    const GainTargets targets = Targets();
    if (mSideGain != targets.side || mDecorGain != targets.decor) { // settled gains would glide onto themselves
      mSideGain = dsp::Glide(mSideGain, targets.side, mSmoothCoef);
      mDecorGain = dsp::Glide(mDecorGain, targets.decor, mSmoothCoef);
      if (std::fabs(mSideGain - targets.side) < kSnapDistance) mSideGain = targets.side;
      if (std::fabs(mDecorGain - targets.decor) < kSnapDistance) mDecorGain = targets.decor;
    }

    // Added to the left and subtracted from the right, v leaves their sum unchanged. With 0.6 and
    // 0.2 in, side gain 1.5 and no decorrelation, v is 0.1 and the outputs are 0.7 and 0.1.
    double v = static_cast<double>(mSideGain - 1.0f) * side;
    if (mDecorGain > 0.0f) {
      if (!mDecorActive) {
        ClearRings();
        mDecorActive = true;
      }
      float x = m;
      for (std::size_t k = 0; k < mRings.size(); ++k) {
        auto& ring = mRings[k];
        // The unsigned subtraction wraps below zero, which the remainder undoes when kRingSize is
        // a power of two.
        const float delayed = ring[(mRingIndex - static_cast<std::uint64_t>(mRingDelays[k])) % kRingSize];
        const float u = x + kAllPassGain * delayed;
        ring[mRingIndex] = u;
        // An all-pass step: an impulse of 1 comes out as -0.5, then 0.75 and 0.375 one and two
        // delays later.
        x = delayed - kAllPassGain * u;
      }
      // All stages share this index, so it moves only after the last one has written.
      mRingIndex = (mRingIndex + 1) % kRingSize;
      v += static_cast<double>(mDecorGain) * mHighPass.Step(x);
    } else {
      mDecorActive = false;
    }

    outL[i] = left + v;
    outR[i] = right - v;
  }
}
