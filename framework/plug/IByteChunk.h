// A growable byte buffer for state chunks, with reads that never leave the buffer.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace iplug {

// Values are stored in the machine's byte order (little-endian on every supported platform).
// Every read and write reports failure as -1, and a read at a negative position fails, so a chain
// of reads that hands each returned position to the next needs one check at the end.
class IByteChunk {
public:
  IByteChunk() = default;
  explicit IByteChunk(int growthGranularity) : mGrowthGranularity(growthGranularity > 0 ? growthGranularity : 1) {}

  // Appends n bytes; the new size, or -1 (and no change) when the chunk cannot grow.
  int PutBytes(const void* src, int n);
  template <typename T>
  int Put(const T* value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, static_cast<int>(sizeof(T)));
  }

  // Copies n bytes at pos; the position behind them, or -1 (nothing copied) when they do not fit.
  int GetBytes(void* dst, int n, int pos) const;
  template <typename T>
  int Get(T* value, int pos) const {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(value, static_cast<int>(sizeof(T)), pos);
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  uint8_t* GetData() { return mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.data(); }
  void Clear() { mBytes.clear(); }
  // Grows (zero-filled) or shrinks; the new size, or -1 (unchanged) on failure.
  int Resize(int newSize);

private:
  bool Reserve(int64_t size);

  int mGrowthGranularity = 1;
  std::vector<uint8_t> mBytes;
};

} // namespace iplug
