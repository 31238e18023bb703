// One channel of the tape delay: a ring of single-precision samples read a gliding, fractional delay behind
// the write position with 4-point Catmull-Rom interpolation.
#pragma once

#include "DspCommon.h"
#include "RingAllocator.h"
#include "ToneFilter.h"

#include <cmath>
#include <cstdint>
#include <memory>

// Only slots written since the history was last cleared are readable (1 <= age <= filled); all others read
// as 0, which lets ClearHistory forget the past, and a new length the old contents, without touching the
// ring. The ring's storage comes from the owner's allocator as memory that reads as zero (given zero pages, it
// becomes resident only where touched), and the write position wraps at the length in use, so only that part
// of the storage is ever touched. Allocate is the only operation that allocates; the owning engine calls it from its
// Prepare. Per sample the engine calls ReadCubic, then Push, then AddAt, all on the thread that owns the engine.
class DelayLine {
public:
  explicit DelayLine(const RingAllocator& allocator = CallocRings()) noexcept : mAllocator(&allocator) {}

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

  // How many of the next `frames` reads (each followed by a push of 0) provably give exactly 0: the delay
  // has settled and every readable slot within modulationSamples of the read positions holds 0.
  std::int32_t SilentReads(double modulationSamples, std::int32_t frames) const noexcept;
  // `frames` pushes of 0.
  void PushZeros(std::int32_t frames) noexcept;

  ToneFilter& Tone() noexcept { return mTone; }
  const ToneFilter& Tone() const noexcept { return mTone; }
  std::uint64_t Capacity() const noexcept { return mCapacity; }
  std::uint64_t Length() const noexcept { return mLength; }
  double Delay() const noexcept { return mDelay; }

private:
  static bool FitsInFloat(double x) noexcept { return std::fabs(x) <= dsp::kFloatMax; } // false for NaN too
  double Tap(std::int64_t position) const noexcept;

  const RingAllocator* mAllocator;
  std::unique_ptr<float[], RingDeleter> mRing;
  std::uint64_t mCapacity = 0;   // slots allocated
  std::uint64_t mLength = 0;     // slots in use: where the write position wraps
  std::uint64_t mWriteIndex = 0; // never reset once the line is in use
  std::uint64_t mFilled = 0;     // pushes since the history was cleared, up to the ring length
  double mDelay = 0.0;
  double mTargetDelay = 0.0;
  double mGlide = 1.0;
  ToneFilter mTone;
};

// Inline: the engine calls these for every frame.
inline void DelayLine::Push(double x) noexcept {
  mRing[mWriteIndex] = FitsInFloat(x) ? static_cast<float>(x) : 0.0f;
  if (++mWriteIndex == mLength) mWriteIndex = 0;
  if (mFilled < mLength) ++mFilled;
}

inline void DelayLine::AddAt(std::uint64_t age, double x) noexcept {
  if (!FitsInFloat(x)) return;
  const std::uint64_t length = mLength;
  const std::uint64_t back = age < length ? age : age % length; // no division in the usual case
  float& slot = mRing[mWriteIndex >= back ? mWriteIndex - back : mWriteIndex + length - back];
  const float sum = static_cast<float>(x) + slot;
  if (std::isfinite(sum)) slot = sum;
}

inline double DelayLine::ReadCubic(double modulation) noexcept {
  mDelay = dsp::Glide(mDelay, mTargetDelay, mGlide);
  const double pos = static_cast<double>(mWriteIndex) - (mDelay + modulation);
  const double floorPos = std::floor(pos);
  const auto i = static_cast<std::int32_t>(floorPos);
  const double t = pos - floorPos;

  double ym1, y0, y1, y2;
  const auto newestAge = static_cast<std::int64_t>(mWriteIndex) - (i + 2);
  const auto length = static_cast<std::int64_t>(mLength);
  if (newestAge >= 1 && newestAge + 3 <= static_cast<std::int64_t>(mFilled) && i - 1 >= 0 && i + 2 < length) {
    // All four taps readable and no wrap: the common case, read straight from the ring.
    const float* taps = &mRing[static_cast<std::size_t>(i - 1)];
    ym1 = taps[0];
    y0 = taps[1];
    y1 = taps[2];
    y2 = taps[3];
  } else if (newestAge > static_cast<std::int64_t>(mFilled)) {
    return 0.0; // none of the taps written since the history was cleared: the cubic of four zeros
  } else {
    ym1 = Tap(i - 1);
    y0 = Tap(i);
    y1 = Tap(i + 1);
    y2 = Tap(i + 2);
  }

  const double c0 = y0;
  const double c1 = 0.5 * (y1 - ym1);
  const double c2 = ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
  const double c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - ym1);
  return ((c3 * t + c2) * t + c1) * t + c0;
}
