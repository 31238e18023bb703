// Moving state bytes between a host's IBStream and an IByteChunk.
#pragma once

#include "IByteChunk.h"
#include "vst3/interfaces/Host.h"

namespace iplug::vst3 {

// Larger host states are refused: nothing this plug-in writes comes near it.
inline constexpr int kMaxStateBytes = 16 * 1024 * 1024;

// Reads from the stream's current position to its end, in blocks, tolerating short reads.
// False (chunk unspecified) when the stream fails to read or holds more than kMaxStateBytes.
bool ReadWholeStream(Steinberg::IBStream& stream, IByteChunk& chunk);

// One write of all bytes; false on a failed or short write.
bool WriteChunk(Steinberg::IBStream& stream, const IByteChunk& chunk);

} // namespace iplug::vst3
