// Ring storage, delay clamping and the wrapped taps of one delay line.
#include "DelayLine.h"

#include "DspCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

float* CallocRing(std::size_t count) { return static_cast<float*>(std::calloc(count, sizeof(float))); }
void FreeRing(float* ring, std::size_t /*count*/) noexcept { std::free(ring); }

} // namespace

const RingAllocator& CallocRings() noexcept {
  static constexpr RingAllocator allocator{&CallocRing, &FreeRing};
  return allocator;
}

void DelayLine::Allocate(std::uint64_t capacity, std::uint64_t length) {
  capacity = std::max(capacity, length);
  if (capacity > mCapacity) {
    // Nothing is filled by hand: the allocator's memory reads as zero.
    float* ring = mAllocator->allocate(capacity);
    if (ring == nullptr) throw std::bad_alloc();
    mRing = std::unique_ptr<float[], RingDeleter>(ring, RingDeleter{mAllocator, capacity});
    mCapacity = capacity;
    mLength = 0;
  }
  if (length != mLength) {
    mLength = length;
    mWriteIndex = 0;
    mFilled = 0;
  }
}

double DelayLine::SetDelay(double delaySamples, double sampleRate, double minDelaySamples, bool snap) noexcept {
  const double length = static_cast<double>(mLength);
  const double upper = std::min(length - 4.0, 6.0 * sampleRate);
  const double lower = std::max(minDelaySamples, 0.001 * sampleRate);
  // A delay that is not a number counts as 0, the shortest delay.
  const double requested = std::isnan(delaySamples) ? 0.0 : delaySamples;
  // The upper bound wins when the two cross: the read must stay inside the ring.
  const double target = std::min(std::max(requested, lower), upper);
  if (target != mTargetDelay) {
    mTargetDelay = target;
    mGlide = 1.0 - std::exp(-1.0 / target);
  }
  if (snap) mDelay = target;
  return target;
}

double DelayLine::Tap(std::int64_t position) const noexcept {
  const std::int64_t age = static_cast<std::int64_t>(mWriteIndex) - position;
  if (age < 1 || age > static_cast<std::int64_t>(mFilled)) return 0.0;
  const auto length = static_cast<std::int64_t>(mLength);
  // Read positions lie within one ring length of the write position; a division only beyond that.
  std::int64_t slot = position < 0 ? position + length : position;
  if (slot < 0 || slot >= length) slot = (position % length + length) % length;
  return mRing[static_cast<std::size_t>(slot)];
}

void DelayLine::ClearHistory() noexcept {
  mFilled = 0;
  mTone.ClearState();
}

std::int32_t DelayLine::SilentReads(double modulationSamples, std::int32_t frames) const noexcept {
  if (mDelay != mTargetDelay || mLength == 0) return 0;
  const double margin = std::ceil(modulationSamples) + 1.0;
  // Only frames whose taps stay older than the first push of the run: those slots cannot change meanwhile
  // (additions of silence leave them as they are).
  const double maxFrames = std::floor(mDelay - margin) - 3.0;
  const auto count = static_cast<std::int64_t>(std::min(static_cast<double>(frames), maxFrames));
  if (count <= 0) return 0;
  // Tap positions of frame j lie within [oldest, newest + j]; older than write - filled they read as 0.
  const auto write = static_cast<std::int64_t>(mWriteIndex);
  const auto length = static_cast<std::int64_t>(mLength);
  const auto oldest = static_cast<std::int64_t>(std::floor(static_cast<double>(write) - mDelay - margin)) - 1;
  const auto newest = static_cast<std::int64_t>(std::floor(static_cast<double>(write) - mDelay + margin)) + 2;
  const std::int64_t firstReadable = mFilled < mLength ? write - static_cast<std::int64_t>(mFilled) : oldest;
  for (std::int64_t p = std::max({oldest, firstReadable, write - length}); p < newest + count; ++p) {
    if (mRing[static_cast<std::size_t>(p < 0 ? p + length : p)] != 0.0f) {
      return static_cast<std::int32_t>(std::max<std::int64_t>(p - newest, 0));
    }
  }
  return static_cast<std::int32_t>(count);
}

void DelayLine::PushZeros(std::int32_t frames) noexcept {
  for (std::int64_t remaining = frames; remaining > 0;) {
    const auto run = std::min<std::uint64_t>(static_cast<std::uint64_t>(remaining), mLength - mWriteIndex);
    std::fill_n(&mRing[mWriteIndex], run, 0.0f);
    mWriteIndex += run;
    if (mWriteIndex == mLength) mWriteIndex = 0;
    remaining -= static_cast<std::int64_t>(run);
  }
  mFilled = std::min(mFilled + static_cast<std::uint64_t>(std::max(frames, 0)), mLength);
}
