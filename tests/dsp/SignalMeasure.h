// Test helpers: sine generation and gain measurement by correlation with the test tone.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace dsptest {

inline constexpr double kPi = 3.14159265358979323846;

inline std::vector<double> Sine(double freqHz, double sampleRate, std::size_t frames, double amplitude = 1.0) {
  std::vector<double> s(frames);
  for (std::size_t i = 0; i < frames; ++i) s[i] = amplitude * std::sin(2.0 * kPi * freqHz * i / sampleRate);
  return s;
}

// Complex amplitude of the freqHz component of y[from..], relative to a unit sine.
inline std::complex<double> ToneAmplitude(const std::vector<double>& y, double freqHz, double sampleRate,
                                          std::size_t from) {
  std::complex<double> sum = 0.0;
  for (std::size_t i = from; i < y.size(); ++i) sum += y[i] * std::polar(1.0, -2.0 * kPi * freqHz * i / sampleRate);
  return sum * 2.0 / static_cast<double>(y.size() - from);
}

// Steady-state gain in dB of `process` for a sine at freqHz: 0.5 s to settle, then 1 s measured.
template <typename Process>
double MeasureGainDb(Process&& process, double freqHz, double sampleRate) {
  const auto frames = static_cast<std::size_t>(1.5 * sampleRate);
  std::vector<double> y = Sine(freqHz, sampleRate, frames);
  for (double& v : y) v = process(v);
  return 20.0 * std::log10(std::abs(ToneAmplitude(y, freqHz, sampleRate, frames / 3)));
}

inline double Db(double linear) { return 20.0 * std::log10(linear); }

}  // namespace dsptest
