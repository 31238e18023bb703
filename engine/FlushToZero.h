// Scoped flush-to-zero and denormals-are-zero for the duration of an audio block.
#pragma once

#include <xmmintrin.h>

// Denormals in the feedback loops and filters would cost hundreds of cycles each; the host's own
// floating-point mode is restored when the scope ends.
class ScopedFlushToZero {
 public:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;

  ScopedFlushToZero() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero); }
  ~ScopedFlushToZero() { _mm_setcsr(mSaved); }

  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

 private:
  unsigned mSaved;
};
