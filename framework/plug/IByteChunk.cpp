// Bounds-checked byte buffer; every fit test is done in 64-bit arithmetic.
#include "IByteChunk.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

namespace iplug {

bool IByteChunk::Reserve(int64_t size) {
  if (size > std::numeric_limits<int>::max()) return false;
  if (size <= static_cast<int64_t>(mBytes.capacity())) return true;
  const int64_t granule = mGrowthGranularity;
  const int64_t rounded = std::min<int64_t>((size + granule - 1) / granule * granule, std::numeric_limits<int>::max());
  // Doubling keeps a chunk built by many small appends linear in its size; where the doubled
  // capacity cannot be had, the exact one may still be.
  const int64_t doubled =
      std::min<int64_t>(2 * static_cast<int64_t>(mBytes.capacity()), std::numeric_limits<int>::max());
  for (const int64_t capacity : {std::max(rounded, doubled), rounded}) {
    try {
      mBytes.reserve(static_cast<size_t>(capacity));
      return true;
    } catch (const std::exception&) {
    }
  }
  return false;
}

int IByteChunk::PutBytes(const void* src, int n) {
  if (n < 0 || (n > 0 && !src)) return -1;
  if (n == 0) return Size();
  const int64_t newSize = static_cast<int64_t>(mBytes.size()) + n;
  if (!Reserve(newSize)) return -1;
  const auto* bytes = static_cast<const uint8_t*>(src);
  mBytes.insert(mBytes.end(), bytes, bytes + n);
  return Size();
}

int IByteChunk::GetBytes(void* dst, int n, int pos) const {
  if (pos < 0 || n < 0 || static_cast<int64_t>(pos) + n > static_cast<int64_t>(mBytes.size())) return -1;
  if (n > 0) std::memcpy(dst, mBytes.data() + pos, static_cast<size_t>(n));
  return pos + n;
}

int IByteChunk::Resize(int newSize) {
  if (newSize < 0 || !Reserve(newSize)) return -1;
  mBytes.resize(static_cast<size_t>(newSize), 0);
  return Size();
}

} // namespace iplug
