// One channel of the tape delay: a ring of single-precision samples read a gliding, fractional delay behind
// the write position with 4-point Catmull-Rom interpolation.
#pragma once

#include "ToneFilter.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

// Only slots written since the history was last cleared are readable (1 <= age <= filled); all others read
// as 0, which lets ClearHistory forget the past, and a new length the old contents, without touching the
// ring. The ring's storage comes from calloc, whose large blocks the system hands out as zero pages on first
// touch, and the write position wraps at the length in use, so only that part of the storage ever becomes
// resident. Allocate is the only operation that allocates; the owning engine calls it from its Prepare. Per
// sample the engine calls ReadCubic, then Push, then AddAt, all on the thread that owns the engine.
class DelayLine {
public:
  // Grows the storage to at least `capacity` slots (it never shrinks) and wraps the ring at `length`, at most
  // the storage; the history is forgotten when the length changes.
  void Allocate(std::uint64_t capacity, std::uint64_t length);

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
  std::uint64_t Capacity() const noexcept { return mCapacity; }
  std::uint64_t Length() const noexcept { return mLength; }
  double Delay() const noexcept { return mDelay; }

private:
  double Tap(std::int64_t position) const noexcept;

  struct FreeDeleter {
    void operator()(float* p) const noexcept { std::free(p); }
  };

  std::unique_ptr<float[], FreeDeleter> mRing;
  std::uint64_t mCapacity = 0;  // slots allocated
  std::uint64_t mLength = 0;    // slots in use: where the write position wraps
  std::uint64_t mWriteIndex = 0;  // never reset once the line is in use
  std::uint64_t mFilled = 0;      // pushes since the history was cleared, up to the ring length
  double mDelay = 0.0;
  double mTargetDelay = 0.0;
  double mGlide = 1.0;
  ToneFilter mTone;
};
