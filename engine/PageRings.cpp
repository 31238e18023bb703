// The delay rings' allocator on the platform's zero pages.
#include "PageRings.h"

#include "ZeroPages.h"

#include <cstdint>

namespace {

float* AllocateRing(std::size_t count) {
  // Beyond this count the byte product would wrap round and give a ring shorter than asked for.
  if (count > SIZE_MAX / sizeof(float)) return nullptr;
  return static_cast<float*>(iplug::AllocateZeroPages(count * sizeof(float)));
}

// The byte size is worked out again from count, so pass the count used to allocate.
void ReleaseRing(float* ring, std::size_t count) noexcept { iplug::ReleaseZeroPages(ring, count * sizeof(float)); }

} // namespace

const RingAllocator& PageRings() noexcept {
  // Static storage keeps the returned reference valid after the call.
  static constexpr RingAllocator allocator{&AllocateRing, &ReleaseRing};
  return allocator;
}
