// Feeds arbitrary bytes to the state chunk reader, as a host project or a preset file may.
#include "StateChunk.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  // The host may hand the chunk over behind other bytes: try a few start positions.
  for (const int64_t start : {int64_t(0), int64_t(1), int64_t(size) / 2, int64_t(-1)}) {
    const auto read = ReadStateChunk(bytes, start);
    if (!read) continue;
    if (read->position < -1 || read->position > int64_t(size)) std::abort();
    if (read->accentIndex < 0 || read->accentIndex >= kAccentCount) std::abort();
    if (read->inputMode && (*read->inputMode < 0 || *read->inputMode >= kInputModeCount)) std::abort();
    for (const auto& value : read->values)
      if (value && !std::isfinite(*value)) std::abort();
  }
  return 0;
}
