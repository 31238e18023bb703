// Design of the echo filter.
#include "ToneFilter.h"

#include "DspCommon.h"

#include <algorithm>
#include <cmath>

void ToneFilter::Design(double lowCutHz, double highCutHz, double toneHz, double sampleRate) noexcept {
  mToneOn = toneHz > 0.0;
  if (mToneOn) {
    // A first-order low-pass at toneHz whose bilinear transform is matched at fp rather than at
    // toneHz, so that the tone's top end keeps the same shape at every sample rate.
    const double fp = std::min(0.2 * sampleRate, 8000.0);
    const double h = std::tan(dsp::kPi * fp / sampleRate) * toneHz / fp;
    mToneLowPass.SetCoefficients({h / (h + 1.0), h / (h + 1.0), 0.0, (h - 1.0) / (h + 1.0), 0.0});
  }
  mHighPassOn = lowCutHz > 20.0;
  if (mHighPassOn) mHighPass.SetCoefficients(dsp::DesignHighPass(lowCutHz, dsp::kButterworthQ, sampleRate));
  mLowPassOn = highCutHz > 0.0 && highCutHz < 19900.0;
  if (mLowPassOn) mLowPass.SetCoefficients(dsp::DesignFirstOrderLowPass(highCutHz, sampleRate));
}

void ToneFilter::ClearState() noexcept {
  mHighPass.ClearState();
  mLowPass.ClearState();
  mToneLowPass.ClearState();
}
