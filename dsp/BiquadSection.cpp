// Filter designs after the RBJ audio-EQ cookbook.
#include "BiquadSection.h"

#include "DspCommon.h"

#include <algorithm>
#include <cmath>

namespace dsp {
namespace {

// Keeps the angle below pi, where its sine is still positive and so is alpha for a positive q. At
// 48 kHz, 30 kHz becomes 23520 Hz.
double LimitedOmega(double freqHz, double sampleRate) {
  return 2.0 * kPi * std::min(freqHz, 0.49 * sampleRate) / sampleRate;
}

} // namespace

BiquadCoefficients DesignHighPass(double freqHz, double q, double sampleRate) noexcept {
  const double w = LimitedOmega(freqHz, sampleRate);
  const double c = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  // The three b terms sum to zero, so a constant input settles to silence.
  return {(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

BiquadCoefficients DesignPeaking(double freqHz, double q, double gainDb, double sampleRate) noexcept {
  const double w = LimitedOmega(freqHz, sampleRate);
  const double c = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  // Divided by 40, not 20, because a acts in both numerator and denominator and the gain at the
  // centre is a squared: 12 dB gives a of about 2 and a gain of about 4. At 0 dB both sides match
  // and the section passes its input unchanged.
  const double a = std::pow(10.0, gainDb / 40.0);
  const double a0 = 1.0 + alpha / a;
  return {(1.0 + alpha * a) / a0, -2.0 * c / a0, (1.0 - alpha * a) / a0, -2.0 * c / a0, (1.0 - alpha / a) / a0};
}

BiquadCoefficients DesignHighShelf(double freqHz, double q, double gainDb, double sampleRate) noexcept {
  const double w = LimitedOmega(freqHz, sampleRate);
  const double c = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a = std::pow(10.0, gainDb / 40.0);
  // Here too a squared is the full gain, reached at the top of the band, while the gain at 0 Hz
  // stays 1.
  const double rootTerm = 2.0 * std::sqrt(a) * alpha;
  const double a0 = (a + 1.0) - (a - 1.0) * c + rootTerm;
  return {a * ((a + 1.0) + (a - 1.0) * c + rootTerm) / a0, -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0,
          a * ((a + 1.0) + (a - 1.0) * c - rootTerm) / a0, 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0,
          ((a + 1.0) - (a - 1.0) * c - rootTerm) / a0};
}

BiquadCoefficients DesignFirstOrderLowPass(double freqHz, double sampleRate) noexcept {
  // The tangent takes half the angle, which the limit keeps below pi / 2. A cut-off at a quarter
  // of the sample rate gives k = 1, hence b0 = b1 = 0.5 and a1 = 0: the mean of two neighbouring
  // samples.
  const double k = std::tan(kPi * std::min(freqHz, 0.49 * sampleRate) / sampleRate);
  return {k / (k + 1.0), k / (k + 1.0), 0.0, (k - 1.0) / (k + 1.0), 0.0};
}

} // namespace dsp
