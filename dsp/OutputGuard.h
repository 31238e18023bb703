// Keeps non-finite or absurdly large samples from reaching the host: the dry input of every block is copied
// aside, and an output block holding such a sample is replaced by it.
#pragma once

#include <cstdint>
#include <vector>

// Prepare (set-up thread, processing stopped) is the only allocation. Capture, CheckAndReplace and
// ReplaceWithDry run on the audio thread. When the block is larger than the prepared capacity, or the guard
// is disabled, no copy exists and a replacement writes silence.
class OutputGuard {
public:
  // The dry copy never holds more frames than this, whatever block size a host announces; owners
  // pass longer blocks in pieces.
  static constexpr std::int32_t kMaxFrames = 65536;

  // Set once by the owner before processing starts.
  void SetEnabled(bool enabled) noexcept { mEnabled = enabled; }

  // A failed allocation throws and leaves the guard as it was.
  void Prepare(std::int32_t channels, std::int32_t frames);
  // First step of every block, before anything may overwrite inputs processed in place.
  void Capture(const double* const* inputs, std::int32_t nIn, std::int32_t nFrames) noexcept;
  // When enabled, scans the outputs; at the first sample that is not within the single-precision range
  // (NaN and infinities included) replaces the whole block with the dry copy and returns true, so that the
  // caller clears its processing state.
  bool CheckAndReplace(double* const* outputs, std::int32_t nOut, std::int32_t nFrames) noexcept;
  // Each output channel c gets dry channel c (channel 0 beyond the copied ones), unrepresentable samples
  // as 0; silence when there is no copy of this block.
  void ReplaceWithDry(double* const* outputs, std::int32_t nOut, std::int32_t nFrames) noexcept;

private:
  bool mEnabled = true;
  std::vector<double> mBuffer; // channel-major, mCapacityFrames per channel
  std::int32_t mCapacityFrames = 0;
  std::int32_t mMaxChannels = 0;
  std::int32_t mCopiedChannels = 0; // 0: no usable copy
  std::int32_t mCopiedFrames = 0;
};
