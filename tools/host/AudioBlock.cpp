// The buffers, parameter changes and transport of one process call.
#include "AudioBlock.h"

#include <algorithm>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Runs one process call over buffers that the constructor allocates once, in a single precision.
// PointChannels publishes raw pointers into those buffers, and the sample accessors go through the
// same pointers, so they follow any aliasing the processor sees. Process lends the buses, the
// queued parameter changes and the transport to the processor, then empties the changes and moves
// the transport on, which makes successive calls read as one continuous timeline.
AudioBlock::AudioBlock(int inputChannels, int outputChannels, int maxSamples, int32 sampleSize)
    : mMaxSamples(maxSamples), mSampleSize(sampleSize) {
  // Even a block size of 0 gets one frame per channel, so the channel pointers have real storage
  // behind them.
  const auto frames = static_cast<std::size_t>(std::max(maxSamples, 1));
  const bool wide = sampleSize == kSample64;
  if (wide) {
    mInput64.assign(static_cast<std::size_t>(inputChannels), std::vector<double>(frames));
    mOutput64.assign(static_cast<std::size_t>(outputChannels), std::vector<double>(frames));
  } else {
    mInput32.assign(static_cast<std::size_t>(inputChannels), std::vector<float>(frames));
    mOutput32.assign(static_cast<std::size_t>(outputChannels), std::vector<float>(frames));
  }
  // Both pointer tables are sized whatever the precision, because PointChannels and FillOutput
  // take their channel counts from the 32-bit tables even when the samples are 64-bit.
  mInputPointers32.resize(static_cast<std::size_t>(inputChannels));
  mOutputPointers32.resize(static_cast<std::size_t>(outputChannels));
  mInputPointers64.resize(static_cast<std::size_t>(inputChannels));
  mOutputPointers64.resize(static_cast<std::size_t>(outputChannels));
  mInputs.numChannels = inputChannels;
  mOutputs.numChannels = outputChannels;
  PointChannels();

  mContext.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid | ProcessContext::kPlaying |
                   ProcessContext::kProjectTimeMusicValid;
  mContext.sampleRate = 48000.0;
  mContext.tempo = 120.0;
  mContext.timeSigNumerator = 4;
  mContext.timeSigDenominator = 4;
}

void AudioBlock::PointChannels() {
  const bool wide = mSampleSize == kSample64;
  for (std::size_t c = 0; c < mInputPointers32.size(); ++c) {
    if (wide)
      mInputPointers64[c] = mInput64[c].data();
    else
      mInputPointers32[c] = mInput32[c].data();
  }
  for (std::size_t c = 0; c < mOutputPointers32.size(); ++c) {
    // Only outputs that have a matching input can share its buffer. With one input and two outputs
    // in place, output 0 uses input 0's samples and output 1 keeps its own.
    const bool alias = mInPlace && c < mInputPointers32.size();
    if (wide)
      mOutputPointers64[c] = alias ? mInput64[c].data() : mOutput64[c].data();
    else
      mOutputPointers32[c] = alias ? mInput32[c].data() : mOutput32[c].data();
  }
  if (wide) {
    mInputs.channelBuffers64 = mInputPointers64.data();
    mOutputs.channelBuffers64 = mOutputPointers64.data();
  } else {
    mInputs.channelBuffers32 = mInputPointers32.data();
    mOutputs.channelBuffers32 = mOutputPointers32.data();
  }
}

void AudioBlock::ProcessInPlace(bool inPlace) {
  mInPlace = inPlace;
  PointChannels();
}

void AudioBlock::SetInput(int channel, int index, double value) {
  const auto c = static_cast<std::size_t>(channel);
  if (mSampleSize == kSample64)
    mInputPointers64[c][index] = value;
  else
    mInputPointers32[c][index] = static_cast<float>(value);
}

double AudioBlock::Input(int channel, int index) const {
  const auto c = static_cast<std::size_t>(channel);
  return mSampleSize == kSample64 ? mInputPointers64[c][index] : mInputPointers32[c][index];
}

double AudioBlock::Output(int channel, int index) const {
  const auto c = static_cast<std::size_t>(channel);
  return mSampleSize == kSample64 ? mOutputPointers64[c][index] : mOutputPointers32[c][index];
}

void AudioBlock::FillOutput(double value) {
  for (std::size_t c = 0; c < mOutputPointers32.size(); ++c) {
    for (int i = 0; i < mMaxSamples; ++i) {
      if (mSampleSize == kSample64)
        mOutputPointers64[c][i] = value;
      else
        mOutputPointers32[c][i] = static_cast<float>(value);
    }
  }
}

tresult AudioBlock::Process(IAudioProcessor& processor, int numSamples) {
  ProcessData data{};
  data.processMode = mProcessMode;
  data.symbolicSampleSize = mSampleSize;
  // A request beyond the allocated size is cut down: 512 samples on a 256-sample block processes
  // 256, and the transport below moves by 256 as well.
  data.numSamples = std::min(numSamples, mMaxSamples);
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &mInputs;
  data.outputs = &mOutputs;
  data.inputParameterChanges = &mChanges;
  data.processContext = mSendContext ? &mContext : nullptr;
  const tresult result = processor.process(data);
  // Cleared whatever the result, so a point is delivered to one call only and must be added again
  // for the next.
  mChanges.Clear();
  mContext.projectTimeSamples += data.numSamples;
  // Seconds times beats per second, using the tempo this block was played at: 480 samples at 48000
  // Hz and 120 BPM are 0.01 s, or 0.02 quarter notes. The position advances even while the context
  // is being withheld.
  mContext.projectTimeMusic += data.numSamples / mContext.sampleRate * mContext.tempo / 60.0;
  return result;
}

} // namespace vst3host
