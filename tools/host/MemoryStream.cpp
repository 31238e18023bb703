// An IBStream over bytes in memory.
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace vst3host {

using Steinberg::int32;
using Steinberg::int64;

// Keeps a growable byte vector and one position shared by reads, writes and seeks. The size
// interface is answered here, unless hidden, and other queries go to the reference-counting base.
// Both interfaces share one reference count.
Steinberg::tresult MemoryStream::queryInterface(const Steinberg::TUID iid, void** obj) {
  if (!mSizeHidden && Steinberg::ISizeableStream::kIid.Matches(iid)) {
    addRef();
    *obj = static_cast<Steinberg::ISizeableStream*>(this);
    return Steinberg::kResultOk;
  }
  return RefCounted::queryInterface(iid, obj);
}

Steinberg::tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytesRead) *numBytesRead = 0;
  if (numBytes < 0 || (!buffer && numBytes > 0)) return Steinberg::kInvalidArgument;
  // Negative when a seek has left the position past the end; the clamp to 0 below turns that into
  // an empty read that doesn't move the position.
  int64 count = std::min<int64>(numBytes, static_cast<int64>(mBytes.size()) - mPosition);
  if (mMaxBytesPerRead > 0) count = std::min<int64>(count, mMaxBytesPerRead);
  count = std::max<int64>(count, 0);
  if (count > 0) std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(count));
  mPosition += count;
  if (numBytesRead) *numBytesRead = static_cast<int32>(count);
  // Asking for bytes and getting none reports kResultFalse, while a short read or a request for 0
  // bytes is still kResultOk, so callers must check numBytesRead.
  return count == 0 && numBytes > 0 ? Steinberg::kResultFalse : Steinberg::kResultOk;
}

Steinberg::tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten) *numBytesWritten = 0;
  if (numBytes < 0 || (!buffer && numBytes > 0)) return Steinberg::kInvalidArgument;
  // Writing past the end fills the gap with zeros: with 4 bytes stored and the position at 6,
  // writing 2 bytes gives a size of 8 with bytes 4 and 5 zero.
  const auto end = static_cast<std::size_t>(mPosition + numBytes);
  if (end > mBytes.size()) mBytes.resize(end);
  if (numBytes > 0) std::memcpy(mBytes.data() + mPosition, buffer, static_cast<std::size_t>(numBytes));
  mPosition += numBytes;
  if (numBytesWritten) *numBytesWritten = numBytes;
  return Steinberg::kResultOk;
}

Steinberg::tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  int64 base = 0;
  switch (mode) {
    case Steinberg::kIBSeekSet:
      base = 0;
      break;
    case Steinberg::kIBSeekCur:
      base = mPosition;
      break;
    case Steinberg::kIBSeekEnd:
      base = static_cast<int64>(mBytes.size());
      break;
    default:
      return Steinberg::kInvalidArgument;
  }
  // Positions beyond the end are accepted, and the vector grows only on a later write. A rejected
  // seek leaves the position as it was.
  if (base + pos < 0) return Steinberg::kInvalidArgument;
  mPosition = base + pos;
  if (result) *result = mPosition;
  return Steinberg::kResultOk;
}

Steinberg::tresult MemoryStream::tell(int64* pos) {
  if (!pos) return Steinberg::kInvalidArgument;
  *pos = mPosition;
  return Steinberg::kResultOk;
}

Steinberg::tresult MemoryStream::getStreamSize(int64& size) {
  size = static_cast<int64>(mBytes.size());
  return Steinberg::kResultOk;
}

Steinberg::tresult MemoryStream::setStreamSize(int64 size) {
  if (size < 0) return Steinberg::kInvalidArgument;
  mBytes.resize(static_cast<std::size_t>(size));
  // Shrinking pulls the position back to the new end; growing leaves it alone.
  mPosition = std::min<int64>(mPosition, size);
  return Steinberg::kResultOk;
}

} // namespace vst3host
