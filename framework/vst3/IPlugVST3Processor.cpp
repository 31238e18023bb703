// The audio processor side of the single-component effect: buses, set-up and the audio road.
#include "IPlugVST3.h"

#include "FlushToZero.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace iplug {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Absurd rates are refused so that nothing downstream divides by them or overflows sizes derived
// from them; every finite rate between these works, odd ones included.
constexpr double kMinSampleRate = 1.0;
// Absurd rates are refused so that nothing downstream divides by them; every finite rate up to
// this works, odd ones included.
constexpr double kMaxSampleRate = 2'000'000.0;
// Scratch buffers never grow beyond this; longer blocks are processed in pieces.
constexpr int kMaxScratchFrames = 65536;

// Layouts other than mono and stereo give 0, which setBusArrangements passes on to the support
// check.
int ChannelCount(SpeakerArrangement arrangement) {
  return arrangement == SpeakerArr::kMono ? 1 : arrangement == SpeakerArr::kStereo ? 2 : 0;
}

SpeakerArrangement ArrangementFor(int channels) { return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo; }

template <typename SampleType>
SampleType** BusChannels(AudioBusBuffers& bus) {
  if constexpr (std::is_same_v<SampleType, float>)
    return bus.channelBuffers32;
  else
    return bus.channelBuffers64;
}

// The host bypass: output c takes input c, or input 0 where there is no input c, or silence.
template <typename SampleType>
void CopyInputToOutput(SampleType** in, int nIn, SampleType** out, int nOut, int nFrames) {
  for (int c = 0; c < nOut; ++c) {
    if (!out[c]) continue;
    const SampleType* src = c < nIn ? in[c] : nIn > 0 ? in[0] : nullptr;
    if (!src)
      std::fill(out[c], out[c] + nFrames, SampleType(0));
    else if (src != out[c])
      std::memmove(out[c], src, sizeof(SampleType) * static_cast<size_t>(nFrames));
  }
}

// Bit c set for every channel c that holds only zeros; channels without a buffer count as not silent.
template <typename SampleType>
uint64 SilentChannels(SampleType** channels, int nChannels, int nFrames) {
  uint64 flags = 0;
  for (int c = 0; c < nChannels && c < 64; ++c) {
    const SampleType* channel = channels[c];
    if (channel && std::all_of(channel, channel + nFrames, [](SampleType v) { return v == SampleType(0); }))
      flags |= uint64(1) << c;
  }
  return flags;
}

} // namespace

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                 int32 numOuts) {
  try {
    UiCall call(*this);
    if (mActive || numIns != 1 || numOuts != 1 || !inputs || !outputs) return kResultFalse;
    const int in = ChannelCount(inputs[0]), out = ChannelCount(outputs[0]);
    if (IsChannelIOSupported(in, out)) {
      mInputChannels = in;
      mOutputChannels = out;
      return kResultTrue;
    }
    // Offer the nearest layout we support: as many output channels as asked (up to two), and no
    // more input channels than outputs.
    const int wantOut = std::clamp(std::popcount(outputs[0]), 1, 2);
    const int wantIn = std::clamp(std::popcount(inputs[0]), 1, wantOut);
    if (IsChannelIOSupported(wantIn, wantOut)) {
      mInputChannels = wantIn;
      mOutputChannels = wantOut;
    }
    return kResultFalse;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API IPlugVST3::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  try {
    UiCall call(*this);
    if (index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
    arr = ArrangementFor(dir == kInput ? mInputChannels.load() : mOutputChannels.load());
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API IPlugVST3::getLatencySamples() { return static_cast<uint32>(std::max(0, GetLatency())); }

// A feedback delay rings long after its input stops; a finite tail would let hosts cut the echoes.
uint32 PLUGIN_API IPlugVST3::getTailSamples() { return kInfiniteTail; }

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup) {
  try {
    UiCall call(*this);
    if (mActive) return kResultFalse;
    if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kResultFalse;
    if (!(setup.sampleRate >= kMinSampleRate && setup.sampleRate <= kMaxSampleRate)) return kResultFalse;
    PrepareScratchBuffers(std::clamp(setup.maxSamplesPerBlock, 1, kMaxScratchFrames));
    SetSampleRate(setup.sampleRate);
    SetBlockSize(std::max(0, setup.maxSamplesPerBlock));
    SetRenderingOffline(setup.processMode == kOffline);
    // Whatever the plug-in prepared before a failure is not trusted: until a set-up succeeds,
    // blocks are passed through as by the host bypass.
    mSetUpFailed = true;
    OnReset();
    mSetUpFailed = false;
    return kResultOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kInternalError;
  }
}

void IPlugVST3::PrepareScratchBuffers(int maxFrames) {
  const auto frames = static_cast<size_t>(maxFrames);
  const auto nIn = static_cast<size_t>(MaxNChannels(ERoute::kInput));
  const auto nOut = static_cast<size_t>(MaxNChannels(ERoute::kOutput));
  // Build the new set completely before replacing the old one, so a failed allocation changes nothing.
  std::vector<std::vector<sample>> inputScratch(nIn, std::vector<sample>(frames));
  std::vector<std::vector<sample>> outputScratch(nOut, std::vector<sample>(frames));
  std::vector<sample> silence(frames, 0.0), sink(frames, 0.0);
  // At least one pointer is kept in each array, so data() gives a usable address even for a
  // direction without channels.
  std::vector<sample*> inputPointers(std::max<size_t>(nIn, 1)), outputPointers(std::max<size_t>(nOut, 1));
  mInputScratch = std::move(inputScratch);
  mOutputScratch = std::move(outputScratch);
  mSilence = std::move(silence);
  mSink = std::move(sink);
  mInputPointers = std::move(inputPointers);
  mOutputPointers = std::move(outputPointers);
  // A non-zero value also marks set-up as done; ProcessAudio outputs silence until then.
  mScratchFrames = maxFrames;
}

tresult PLUGIN_API IPlugVST3::setProcessing(TBool state) {
  try {
    // Before the first set-up there is nothing to reset, and preparing here would allocate.
    if (!state && !mSetUpFailed && mScratchFrames > 0) OnReset();
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

void IPlugVST3::ApplyParameterChanges(IParameterChanges* changes) {
  if (!changes) return;
  const int32 count = changes->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (!queue) continue;
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0.0;
    // Only the last point of the block counts.
    if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk || std::isnan(value)) continue;
    const ParamID id = queue->getParameterId();
    if (id == kBypassParamId)
      SetBypassed(value > 0.5);
    else if (id < static_cast<ParamID>(NParams()))
      SetParameterFromHost(static_cast<int>(id), value, offset);
  }
}

// Runs without the UI lock. Tempo and rendering mode are set first, then the parameters, then the
// audio, so the whole block is computed with its own settings. A call with no samples still
// applies its parameter changes.
tresult PLUGIN_API IPlugVST3::process(ProcessData& data) {
  try {
    const ProcessContext* context = data.processContext;
    const bool tempoValid = context && (context->state & ProcessContext::kTempoValid) && std::isfinite(context->tempo);
    // Zero stands for no usable tempo, whether the context is missing, the tempo is not flagged
    // valid or it is not finite.
    SetTempo(tempoValid ? context->tempo : 0.0);
    SetRenderingOffline(data.processMode == kOffline);

    ApplyParameterChanges(data.inputParameterChanges);

    const int nFrames = std::max(0, data.numSamples);
    if (data.symbolicSampleSize == kSample64)
      ProcessAudio<double>(data, nFrames);
    else
      ProcessAudio<float>(data, nFrames);
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

template <typename SampleType>
void IPlugVST3::ProcessAudio(ProcessData& data, int nFrames) {
  const int maxIn = MaxNChannels(ERoute::kInput), maxOut = MaxNChannels(ERoute::kOutput);
  // Trust the counts, never the pointers: flush calls may pass buses with nothing behind them.
  AudioBusBuffers* inBus = data.numInputs > 0 ? data.inputs : nullptr;
  AudioBusBuffers* outBus = data.numOutputs > 0 ? data.outputs : nullptr;
  SampleType** in = inBus ? BusChannels<SampleType>(*inBus) : nullptr;
  SampleType** out = outBus ? BusChannels<SampleType>(*outBus) : nullptr;
  const int nIn = in ? std::clamp(inBus->numChannels, 0, maxIn) : 0;
  const int nOut = out ? std::clamp(outBus->numChannels, 0, maxOut) : 0;
  SetChannelConnections(nIn, nOut);
  if (outBus) outBus->silenceFlags = 0;

  if (GetBypassed() || mSetUpFailed) {
    CopyInputToOutput(in, nIn, out, nOut, nFrames);
  } else if (mScratchFrames == 0) { // never set up: nothing can be processed
    CopyInputToOutput<SampleType>(nullptr, 0, out, nOut, nFrames);
  } else {
    const ScopedFlushToZero flushToZero;
    ProcessInPieces(in, nIn, out, nOut, nFrames);
  }
  if (outBus) outBus->silenceFlags = SilentChannels(out, nOut, nFrames);
}

template <typename SampleType>
void IPlugVST3::ProcessInPieces(SampleType** in, int nIn, SampleType** out, int nOut, int nFrames) {
  const int maxIn = MaxNChannels(ERoute::kInput), maxOut = MaxNChannels(ERoute::kOutput);

  int done = 0;
  do {
    const int frames = std::min(nFrames - done, mScratchFrames);
    for (int c = 0; c < maxIn; ++c) {
      SampleType* src = c < nIn ? in[c] : nullptr;
      if (!src) {
        mInputPointers[c] = mSilence.data();
      } else if constexpr (std::is_same_v<SampleType, double>) {
        mInputPointers[c] = src + done;
      } else {
        std::copy(src + done, src + done + frames, mInputScratch[c].begin());
        mInputPointers[c] = mInputScratch[c].data();
      }
    }
    for (int c = 0; c < maxOut; ++c) {
      SampleType* dst = c < nOut ? out[c] : nullptr;
      if (!dst)
        mOutputPointers[c] = mSink.data();
      else if constexpr (std::is_same_v<SampleType, double>)
        mOutputPointers[c] = dst + done;
      else
        mOutputPointers[c] = mOutputScratch[c].data();
    }
    ProcessBlock(mInputPointers.data(), mOutputPointers.data(), frames);
    if constexpr (std::is_same_v<SampleType, float>) {
      for (int c = 0; c < nOut; ++c)
        if (out[c])
          std::transform(mOutputScratch[c].begin(), mOutputScratch[c].begin() + frames, out[c] + done,
                         [](double v) { return static_cast<float>(v); });
    }
    done += frames;
  } while (done < nFrames);
}

} // namespace iplug
