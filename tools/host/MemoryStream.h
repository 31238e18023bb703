// An IBStream over bytes in memory, as hosts use for project state, telling its size as theirs do; it
// can also mimic stingy hosts that return fewer bytes per read than asked, or keep its size to itself.
#pragma once

#include "RefCounted.h"
#include "vst3/interfaces/Host.h"

#include <cstdint>
#include <vector>

namespace vst3host {

class MemoryStream : public RefCounted<Steinberg::IBStream>, public Steinberg::ISizeableStream {
public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<char> bytes) : mBytes(std::move(bytes)) {}

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return RefCounted::addRef(); }
  Steinberg::uint32 PLUGIN_API release() override { return RefCounted::release(); }

  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                      Steinberg::int32* numBytesWritten) override;
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;
  Steinberg::tresult PLUGIN_API getStreamSize(Steinberg::int64& size) override;
  Steinberg::tresult PLUGIN_API setStreamSize(Steinberg::int64 size) override;

  // Each read then delivers at most this many bytes (0 = no limit).
  void LimitReadsTo(Steinberg::int32 maxBytesPerRead) { mMaxBytesPerRead = maxBytesPerRead; }
  // Answers no ISizeableStream query, as streams of some hosts do not.
  void HideSize() { mSizeHidden = true; }
  const std::vector<char>& Bytes() const { return mBytes; }

private:
  std::vector<char> mBytes;
  std::int64_t mPosition = 0;
  Steinberg::int32 mMaxBytesPerRead = 0;
  bool mSizeHidden = false;
};

} // namespace vst3host
