// IBStream reading and writing.
#include "StreamIO.h"

namespace iplug::vst3 {

using namespace Steinberg;

bool ReadWholeStream(IBStream& stream, IByteChunk& chunk) {
  chunk.Clear();
  uint8_t block[4096];
  while (true) {
    int32 read = 0;
    const tresult result = stream.read(block, sizeof(block), &read);
    // Some hosts answer "false" at the end of their data instead of reading 0 bytes.
    if (read <= 0 || read > static_cast<int32>(sizeof(block)))
      return result == kResultOk || result == kResultFalse;
    if (chunk.Size() + static_cast<int64_t>(read) > kMaxStateBytes)
      return false;
    if (chunk.PutBytes(block, read) < 0)
      return false;
  }
}

bool WriteChunk(IBStream& stream, const IByteChunk& chunk) {
  int32 written = 0;
  const tresult result = stream.write(const_cast<uint8_t*>(chunk.GetData()), chunk.Size(), &written);
  return result == kResultOk && written == chunk.Size();
}

} // namespace iplug::vst3
