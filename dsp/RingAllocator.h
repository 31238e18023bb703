// Where the delay rings get their storage, so that their owner can choose memory that is zero until written.
#pragma once

#include <cstddef>

// `allocate` answers `count` floats that read as 0, or null when there is no memory; `release` gives back what
// `allocate` answered, with the same count.
struct RingAllocator {
  float* (*allocate)(std::size_t count);
  void (*release)(float* ring, std::size_t count) noexcept;
};

// Gives a ring back to the allocator it came from.
struct RingDeleter {
  const RingAllocator* allocator = nullptr;
  std::size_t count = 0;
  void operator()(float* ring) const noexcept { allocator->release(ring, count); }
};

// calloc and free: large blocks come as zero pages unless the heap reuses memory freed before, which it then
// clears by hand.
const RingAllocator& CallocRings() noexcept;
