// IBStream reading and writing.
#include "StreamIO.h"

namespace iplug::vst3 {

using namespace Steinberg;

namespace {

// What is left to read, from a stream that tells its size; -1 where it does not.
int64 RemainingBytes(IBStream& stream) {
  ISizeableStream* sizeable = nullptr;
  if (stream.queryInterface(ISizeableStream::kIid.Data(), reinterpret_cast<void**>(&sizeable)) != kResultOk ||
      !sizeable)
    return -1;
  int64 size = -1, position = -1;
  const bool known = sizeable->getStreamSize(size) == kResultOk && stream.tell(&position) == kResultOk;
  sizeable->release();
  return known && size >= 0 && position >= 0 && position <= size ? size - position : -1;
}

} // namespace

bool ReadWholeStream(IBStream& stream, IByteChunk& chunk) {
  chunk.Clear();
  // A stream that says it holds too much is refused before a byte of it is read.
  const int64 remaining = RemainingBytes(stream);
  if (remaining > kMaxStateBytes) return false;
  uint8_t block[4096];
  while (true) {
    int32 read = 0;
    const tresult result = stream.read(block, sizeof(block), &read);
    // Some hosts answer "false" at the end of their data instead of reading 0 bytes.
    if (read <= 0 || read > static_cast<int32>(sizeof(block))) return result == kResultOk || result == kResultFalse;
    if (chunk.Size() + static_cast<int64_t>(read) > kMaxStateBytes) return false;
    if (chunk.PutBytes(block, read) < 0) return false;
  }
}

bool WriteChunk(IBStream& stream, const IByteChunk& chunk) {
  int32 written = 0;
  const tresult result = stream.write(const_cast<uint8_t*>(chunk.GetData()), chunk.Size(), &written);
  return result == kResultOk && written == chunk.Size();
}

} // namespace iplug::vst3
