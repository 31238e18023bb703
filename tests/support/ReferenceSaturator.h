// The drive stage written out directly, as the reference its fast implementation is checked against.
#pragma once

#include "Saturator.h"

#include <cmath>
#include <cstddef>

namespace dsptest {

// Picks the filter by the spec's type number: 0 is a high-pass without gain, 1 a peaking filter,
// and every other value falls through to the high shelf.
inline dsp::BiquadCoefficients DesignSpec(const BiquadSpec& s, double sampleRate) {
  switch (s.type) {
    case 0:
      return dsp::DesignHighPass(s.freqHz, s.q, sampleRate);
    case 1:
      return dsp::DesignPeaking(s.freqHz, s.q, s.gainDb, sampleRate);
    default:
      return dsp::DesignHighShelf(s.freqHz, s.q, s.gainDb, sampleRate);
  }
}

// Modulo rings, all taps summed in order, the clip by its formula; a constant drive gain.
class ReferenceSaturator {
public:
  // Converts decibels to a linear factor, so 20 dB becomes 10.
  ReferenceSaturator(double driveDb, double sampleRate) : mGain(std::pow(10.0, driveDb / 20.0)) {
    for (std::size_t i = 0; i < 2; ++i) mPre[i].SetCoefficients(DesignSpec(PreEmphasisSpecs[i], sampleRate));
    for (std::size_t i = 0; i < 5; ++i) mPost[i].SetCoefficients(DesignSpec(DeEmphasisSpecs[i], sampleRate));
  }

  // Each call takes one sample and advances all filter and ring state, so samples must come in
  // order.
  double Process(double x) {
    for (BiquadSection& s : mPre) x = s.Step(x);
    x *= mGain;
    const HalfbandTapArray& h = HalfbandTaps();
    mUp[mUpIndex % 32] = x;
    double even = 0.0;
    for (std::size_t k = 0; k < 32; ++k) even += h[2 * k] * mUp[(mUpIndex + 32 - k) % 32];
    even *= 2.0;
    // The odd phase is a plain delay of 15 inputs: with mUpIndex 3 it reads slot 20.
    const double odd = mUp[(mUpIndex + 32 - 15) % 32];
    ++mUpIndex;
    mDown[mDownIndex] = Clip(even);
    double out = 0.0;
    for (std::size_t k = 0; k < 32; ++k) out += h[2 * k] * mDown[(mDownIndex + 64 - 2 * k) % 64];
    out += h[31] * mDown[(mDownIndex + 64 - 31) % 64];
    // Stored after the sum because it is the later half-step, first used by the next call.
    mDown[mDownIndex + 1] = Clip(odd);
    mDownIndex = (mDownIndex + 2) % 64;
    for (BiquadSection& s : mPost) out = s.Step(out);
    return out / mGain;
  }

  // Odd-symmetric and approaching ±0.41; an input of 0.41 gives about 0.328.
  static double Clip(double v) { return v / std::pow(1.0 + std::pow(std::fabs(v) / 0.41, 3.1), 1.0 / 3.1); }

private:
  double mGain;
  BiquadSection mPre[2], mPost[5];
  double mUp[32] = {};
  double mDown[64] = {};
  std::size_t mUpIndex = 0, mDownIndex = 0;
};

} // namespace dsptest
