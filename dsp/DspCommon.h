// Small numeric helpers shared by the signal-processing classes: sample-rate fallback, setter sanitising, smoothing.
#pragma once

#include <algorithm>
#include <cmath>

namespace dsp {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kFallbackSampleRate = 48000.0;
// The largest single-precision value: anything beyond it cannot be stored in a float.
inline constexpr double kFloatMax = 3.4028234663852886e38;

// A rate that is zero, negative or not a number counts as 48000 Hz (an infinite one too:
// it would make every size and coefficient meaningless).
inline double EffectiveSampleRate(double sampleRate) noexcept {
  return (sampleRate > 0.0 && std::isfinite(sampleRate)) ? sampleRate : kFallbackSampleRate;
}

// Where a setter value enters: a NaN or infinity is replaced by the neutral value before the
// range clamp, because std::clamp passes NaN through untouched.
inline double ClampFinite(double value, double low, double high, double neutral) noexcept {
  return std::clamp(std::isfinite(value) ? value : neutral, low, high);
}

// One-pole coefficient for a time constant of timeSeconds.
inline double OnePoleCoef(double timeSeconds, double sampleRate) noexcept {
  return 1.0 - std::exp(-1.0 / (timeSeconds * sampleRate));
}

// One step of one-pole smoothing. Once the step no longer changes the value (the increment has
// fallen below half a unit in the last place) the value snaps to the target; otherwise it would
// stall just off the target for ever.
template <typename T>
inline T Glide(T current, T target, T coef) noexcept {
  const T next = current + (target - current) * coef;
  return next == current ? target : next;
}

} // namespace dsp
