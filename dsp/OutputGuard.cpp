// Dry copy, output scan and replacement of the output guard.
#include "OutputGuard.h"

#include "DspCommon.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps a copy of the input block and substitutes it for an output block that holds a NaN, an
// infinity or a value beyond float range. Prepare sizes the buffer, and Capture must run before
// CheckAndReplace for the same block. A single bad sample replaces the whole block on every
// connected channel.
bool InFloatRange(double x) noexcept {
  return std::fabs(x) <= dsp::kFloatMax; // false for NaN too
}

} // namespace

void OutputGuard::Prepare(std::int32_t channels, std::int32_t frames) {
  channels = std::max(channels, 0);
  frames = std::clamp(frames, 0, kMaxFrames);
  if (channels == mMaxChannels && frames == mCapacityFrames) return;
  // The new buffer is built before any member changes, so a failed allocation leaves the old state
  // intact.
  std::vector<double> buffer(static_cast<std::size_t>(channels) * static_cast<std::size_t>(frames), 0.0);
  mBuffer = std::move(buffer);
  mMaxChannels = channels;
  mCapacityFrames = frames;
  mCopiedChannels = 0;
  mCopiedFrames = 0;
}

void OutputGuard::Capture(const double* const* inputs, std::int32_t nIn, std::int32_t nFrames) noexcept {
  mCopiedChannels = 0;
  mCopiedFrames = nFrames;
  // Returning here leaves the copied channel count at 0, which turns a later replacement into
  // silence.
  if (!mEnabled || mCapacityFrames < nFrames || inputs == nullptr) return;
  const std::int32_t channels = std::clamp(nIn, 0, mMaxChannels);
  for (std::int32_t c = 0; c < channels; ++c) {
    if (inputs[c] == nullptr) return; // an unconnected channel ends the usable copy
    std::copy_n(inputs[c], std::max(nFrames, 0), mBuffer.data() + static_cast<std::size_t>(c) * mCapacityFrames);
    mCopiedChannels = c + 1;
  }
}

bool OutputGuard::CheckAndReplace(double* const* outputs, std::int32_t nOut, std::int32_t nFrames) noexcept {
  if (!mEnabled || nOut <= 0 || outputs == nullptr) return false;
  for (std::int32_t c = 0; c < nOut; ++c) {
    const double* channel = outputs[c];
    if (channel == nullptr) continue;
    for (std::int32_t i = 0; i < nFrames; ++i) {
      if (!InFloatRange(channel[i])) {
        ReplaceWithDry(outputs, nOut, nFrames);
        return true;
      }
    }
  }
  return false;
}

void OutputGuard::ReplaceWithDry(double* const* outputs, std::int32_t nOut, std::int32_t nFrames) noexcept {
  if (outputs == nullptr) return;
  // A copy taken for another block length is not used; the outputs are then zeroed.
  const bool haveCopy = mCopiedChannels > 0 && mCopiedFrames == nFrames;
  for (std::int32_t c = 0; c < nOut; ++c) {
    double* out = outputs[c];
    if (out == nullptr) continue;
    if (!haveCopy) {
      std::fill_n(out, std::max(nFrames, 0), 0.0);
      continue;
    }
    // Outputs beyond the copied channels get channel 0: with one copied channel and two outputs,
    // both carry the same dry signal.
    const double* dry = mBuffer.data() + static_cast<std::size_t>(c < mCopiedChannels ? c : 0) * mCapacityFrames;
    for (std::int32_t i = 0; i < nFrames; ++i) out[i] = InFloatRange(dry[i]) ? dry[i] : 0.0;
  }
}
