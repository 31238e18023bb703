// The echo filter of one delay line: Low Cut high-pass, High Cut low-pass and the fixed tone low-pass.
#pragma once

#include "BiquadSection.h"

// Designed from the engine's settings (outside the per-sample loop), run once per echo sample.
// A switched-off section is skipped and keeps its state and its old coefficients.
class ToneFilter {
public:
  // lowCutHz of 20 or less switches the high-pass off; highCutHz of 0 or from 19900 up switches the
  // low-pass off; toneHz of 0 or less switches the tone low-pass off.
  void Design(double lowCutHz, double highCutHz, double toneHz, double sampleRate) noexcept;

  double Process(double x) noexcept {
    if (mHighPassOn) x = mHighPass.Step(x);
    if (mLowPassOn) x = mLowPass.Step(x);
    if (mToneOn) x = mToneLowPass.Step(x);
    return x;
  }

  void ClearState() noexcept;
  // Every section in use holds zero state, so that silence in gives silence out.
  bool IsAtRest() const noexcept {
    return (!mHighPassOn || (mHighPass.s1 == 0.0 && mHighPass.s2 == 0.0)) &&
           (!mLowPassOn || (mLowPass.s1 == 0.0 && mLowPass.s2 == 0.0)) &&
           (!mToneOn || (mToneLowPass.s1 == 0.0 && mToneLowPass.s2 == 0.0));
  }

  bool IsHighPassOn() const noexcept { return mHighPassOn; }
  bool IsLowPassOn() const noexcept { return mLowPassOn; }
  bool IsToneOn() const noexcept { return mToneOn; }
  const BiquadSection& ToneLowPass() const noexcept { return mToneLowPass; }

private:
  BiquadSection mHighPass;
  BiquadSection mLowPass;
  BiquadSection mToneLowPass;
  bool mHighPassOn = false;
  bool mToneOn = false;
  bool mLowPassOn = false;
};
