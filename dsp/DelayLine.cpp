// Ring storage, delay clamping and the cubic read of one delay line.
#include "DelayLine.h"

#include "DspCommon.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

bool FitsInFloat(double x) noexcept {
  return std::fabs(x) <= dsp::kFloatMax;  // false for NaN too
}

}  // namespace

void DelayLine::Allocate(std::uint64_t capacity, std::uint64_t length) {
  capacity = std::max(capacity, length);
  if (capacity > mCapacity) {
    // Fresh zero pages: nothing is filled by hand, and untouched pages never become resident.
    float* ring = static_cast<float*>(std::calloc(capacity, sizeof(float)));
    if (ring == nullptr) throw std::bad_alloc();
    mRing.reset(ring);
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

void DelayLine::Push(double x) noexcept {
  mRing[mWriteIndex] = FitsInFloat(x) ? static_cast<float>(x) : 0.0f;
  if (++mWriteIndex == mLength) mWriteIndex = 0;
  if (mFilled < mLength) ++mFilled;
}

void DelayLine::AddAt(std::uint64_t age, double x) noexcept {
  if (!FitsInFloat(x)) return;
  const std::uint64_t length = mLength;
  const std::uint64_t back = age < length ? age : age % length;  // no division in the usual case
  float& slot = mRing[mWriteIndex >= back ? mWriteIndex - back : mWriteIndex + length - back];
  const float sum = static_cast<float>(x) + slot;
  if (std::isfinite(sum)) slot = sum;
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

double DelayLine::ReadCubic(double modulation) noexcept {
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
    return 0.0;  // none of the taps written since the history was cleared: the cubic of four zeros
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

void DelayLine::ClearHistory() noexcept {
  mFilled = 0;
  mTone.ClearState();
}
