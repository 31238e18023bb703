// Scoped flush-to-zero and denormals-are-zero around the work on an audio block.
#pragma once

#include <xmmintrin.h>

namespace iplug {

// Covers the conversion of 32-bit blocks back to float as well as the plug-in's processing: a double
// tail that falls below the smallest normal float would otherwise reach the host as subnormal floats.
// The host's own floating-point mode is restored when the scope ends.
class ScopedFlushToZero {
public:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  static constexpr unsigned kModes = kFlushToZero | kDenormalsAreZero;

  // Writing the control register stalls the pipeline; most hosts have the modes on already.
  ScopedFlushToZero() : mSaved(_mm_getcsr()), mChanged((mSaved & kModes) != kModes) {
    if (mChanged) _mm_setcsr(mSaved | kModes);
  }
  ~ScopedFlushToZero() {
    if (mChanged) _mm_setcsr(mSaved);
  }

  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
  unsigned mSaved;
  bool mChanged;
};

} // namespace iplug
