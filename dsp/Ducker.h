// Lowers the echoes while the dry input plays: a peak follower and slow envelope of the key trigger a gain
// change of -depth dB with 5 ms attack, 100 ms hold and the Duck Release time for the recovery.
#pragma once

#include <cstdint>

// The key is the dry input's magnitude, one per sample; the result multiplies the echo only. A ducker with
// depth 0 and its gain back at exactly 0 dB takes a short-cut and keeps no state. Prepare and SetParams
// allocate nothing. Audio thread only (Prepare from the set-up thread while processing is stopped).
class Ducker {
public:
  void Prepare(double sampleRate) noexcept;
  // Depth clamped to 0..24 dB, release to 50..2000 ms; the release coefficient is recomputed only when the
  // release time changes.
  void SetParams(double duckDb, double releaseMs) noexcept;
  // Returns the linear gain for the echo signal, 1 when not ducking.
  double Process(double key) noexcept;
  // Process for each of `frames` keys.
  void ProcessBlock(const double* keys, double* gains, std::int32_t frames) noexcept;
  void Clear() noexcept;

  // The current gain change in dB, 0 or negative; read after each block to publish the duck reduction.
  double GetGainDb() const noexcept { return mGainDb; }

private:
  double mSampleRate = 48000.0;
  double mPeakDecay = 0.0;   // 50 ms
  double mEnvAttack = 1.0;   // 2 ms
  double mEnvRelease = 0.0;  // 3 s
  double mGainAttack = 1.0;  // 5 ms
  double mGainRelease = 1.0; // a third of the release time
  double mReleaseMs = -1.0;  // release time of mGainRelease; -1 = not yet computed
  double mDepthDb = 0.0;
  double mPeak = 0.0;
  double mEnvelope = 0.0;
  double mGainDb = 0.0;
  std::int64_t mHoldSamples = 0; // 100 ms after the last trigger
  std::int64_t mHoldCounter = 0;
  double mLinearGainDb = 0.0; // the level mLinearGain was computed for
  double mLinearGain = 1.0;
};
