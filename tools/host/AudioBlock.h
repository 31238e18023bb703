// The buffers, parameter changes and transport of one process call, for one main input and one main
// output bus in 32- or 64-bit samples. Everything is sized up front, so a process loop never allocates.
#pragma once

#include "ParameterChanges.h"
#include "vst3/interfaces/AudioProcessor.h"

#include <vector>

namespace vst3host {

class AudioBlock {
public:
  AudioBlock(int inputChannels, int outputChannels, int maxSamples,
             Steinberg::int32 sampleSize = Steinberg::Vst::kSample32);

  int InputChannels() const { return mInputs.numChannels; }

  // Sample access in either precision.
  void SetInput(int channel, int index, double value);
  double Input(int channel, int index) const;
  double Output(int channel, int index) const;
  void FillOutput(double value);

  // The input flags a host would set; the output flags are whatever the plug-in left.
  void SetInputSilenceFlags(Steinberg::uint64 flags) { mInputs.silenceFlags = flags; }
  Steinberg::uint64 OutputSilenceFlags() const { return mOutputs.silenceFlags; }
  void SetOutputSilenceFlags(Steinberg::uint64 flags) { mOutputs.silenceFlags = flags; }

  ParameterChanges& Changes() { return mChanges; }
  // Sent with every call while enabled; otherwise processContext is null.
  Steinberg::Vst::ProcessContext& Context() { return mContext; }
  void SendContext(bool send) { mSendContext = send; }
  // Lets the output channel pointers alias the input ones, as hosts processing in place do.
  void ProcessInPlace(bool inPlace);
  // kRealtime unless set; must match the mode given to setupProcessing.
  void SetProcessMode(Steinberg::int32 mode) { mProcessMode = mode; }

  // Processes numSamples (at most MaxSamples) and clears the parameter changes afterwards; the
  // transport's sample position advances by numSamples.
  Steinberg::tresult Process(Steinberg::Vst::IAudioProcessor& processor, int numSamples);

private:
  void PointChannels();

  int mMaxSamples;
  Steinberg::int32 mSampleSize;
  Steinberg::int32 mProcessMode = Steinberg::Vst::kRealtime;
  bool mSendContext = true;
  bool mInPlace = false;
  std::vector<std::vector<float>> mInput32, mOutput32;
  std::vector<std::vector<double>> mInput64, mOutput64;
  std::vector<float*> mInputPointers32, mOutputPointers32;
  std::vector<double*> mInputPointers64, mOutputPointers64;
  Steinberg::Vst::AudioBusBuffers mInputs{};
  Steinberg::Vst::AudioBusBuffers mOutputs{};
  ParameterChanges mChanges;
  Steinberg::Vst::ProcessContext mContext{};
};

} // namespace vst3host
