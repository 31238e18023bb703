// A second-order filter section in transposed direct form II, and the designs that fill it.
#pragma once

namespace dsp {

// Five coefficients, already divided by a0.
struct BiquadCoefficients {
  double b0 = 1.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;
};

// RBJ audio-EQ cookbook designs; every design frequency is limited to 0.49 x the sample rate.
BiquadCoefficients DesignHighPass(double freqHz, double q, double sampleRate) noexcept;
BiquadCoefficients DesignPeaking(double freqHz, double q, double gainDb, double sampleRate) noexcept;
BiquadCoefficients DesignHighShelf(double freqHz, double q, double gainDb, double sampleRate) noexcept;
// First-order low-pass by the bilinear transform, prewarped at the cut-off.
BiquadCoefficients DesignFirstOrderLowPass(double freqHz, double sampleRate) noexcept;

inline constexpr double kButterworthQ = 0.70710678118654752440;

} // namespace dsp

// The identity section passes its input unchanged. Setting coefficients never touches the state.
struct BiquadSection {
  double b0 = 1.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;
  double s1 = 0.0;
  double s2 = 0.0;

  void SetCoefficients(const dsp::BiquadCoefficients& c) noexcept {
    b0 = c.b0;
    b1 = c.b1;
    b2 = c.b2;
    a1 = c.a1;
    a2 = c.a2;
  }

  void ClearState() noexcept {
    s1 = 0.0;
    s2 = 0.0;
  }

  double Step(double x) noexcept {
    const double y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
  }
};
