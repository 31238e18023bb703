// One channel of the tape delay: a ring of single-precision samples read a gliding, fractional delay behind
// the write position with 4-point Catmull-Rom interpolation.
#pragma once

#include "ToneFilter.h"

#include <cstdint>
#include <vector>

// Only slots written since the history was last cleared are readable (1 <= age <= filled); all others read
// as 0, which lets ClearHistory forget the past without touching the ring. Allocate is the only operation
// that allocates; the owning engine calls it from its Prepare. Per sample the engine calls ReadCubic,
// then Push, then AddAt, all on the thread that owns the engine.
class DelayLine {
public:
  // Gives the ring `length` zeroed slots (keeping its capacity when the length is unchanged).
  void Allocate(std::uint64_t length);

  // Clamps the delay to [max(minDelaySamples, 1 ms), min(L - 4, 6 s)] (the upper bound wins when they
  // cross) and returns the new target. The glide coefficient follows the target; snap skips the glide.
  double SetDelay(double delaySamples, double sampleRate, double minDelaySamples, bool snap) noexcept;

  // Writes the next slot. Values that a float cannot hold (NaN, infinities, beyond +-3.4e38) store 0.
  void Push(double x) noexcept;

  // Adds x to the slot written `age` pushes ago (age 1 is the latest push). Values a float cannot hold
  // are dropped, and so is an addition whose sum would overflow the float range.
  void AddAt(std::uint64_t age, double x) noexcept;

  // Moves the read delay one glide step toward its target and reads at delay + modulation samples.
  double ReadCubic(double modulation) noexcept;

  void ClearHistory() noexcept;

  ToneFilter& Tone() noexcept { return mTone; }
  double Delay() const noexcept { return mDelay; }

private:
  double Tap(std::int64_t position) const noexcept;

  std::vector<float> mRing;
  std::uint64_t mWriteIndex = 0;  // never reset once the line is in use
  std::uint64_t mFilled = 0;      // pushes since the history was cleared, up to the ring length
  double mDelay = 0.0;
  double mTargetDelay = 0.0;
  double mGlide = 1.0;
  ToneFilter mTone;
};
