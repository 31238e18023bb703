// Test signals and measurements: sines and gain by correlation, impulses, peaks and echo onsets.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::test {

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

// Multichannel signals, one vector per channel.
using Channels = std::vector<std::vector<double>>;

inline Channels Silence(int channels, int64_t frames) {
  return Channels(channels, std::vector<double>(static_cast<std::size_t>(frames), 0.0));
}

// A half-scale impulse at frame 0 on every channel.
inline Channels Impulse(int channels, int64_t frames) {
  Channels signal = Silence(channels, frames);
  for (auto& channel : signal) channel[0] = 0.5;
  return signal;
}

// Largest magnitude in [from, to), the end cut to the channel's length.
inline double Peak(const std::vector<double>& channel, int64_t from, int64_t to) {
  double peak = 0.0;
  const int64_t end = std::min<int64_t>(to, static_cast<int64_t>(channel.size()));
  for (int64_t i = from; i < end; ++i) peak = std::max(peak, std::abs(channel[static_cast<std::size_t>(i)]));
  return peak;
}

// First frame at or after `from` above 1 % of the loudest frame from there on: where an echo
// starts; -1 when silent.
inline int64_t EchoOnset(const std::vector<double>& channel, int64_t from) {
  const double peak = Peak(channel, from, static_cast<int64_t>(channel.size()));
  if (peak == 0.0) return -1;
  for (int64_t i = from; i < static_cast<int64_t>(channel.size()); ++i)
    if (std::abs(channel[static_cast<std::size_t>(i)]) > 0.01 * peak) return i;
  return -1;
}

} // namespace qm::test
