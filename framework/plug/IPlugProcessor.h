// The processor side of the plug-in base: processing set-up, transport and the block hook.
#pragma once

#include "Config.h"

#include <atomic>
#include <vector>

namespace iplug {

using sample = double;

enum class ERoute { kInput, kOutput };

// Set-up values are written on the UI thread (never while processing) and read on the audio thread;
// the per-block values are written and read on the audio thread.
class IPlugProcessor {
public:
  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor() = default;

  // Audio thread. The channel arrays always hold MaxNChannels() entries, none of them null.
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames) = 0;
  // After each accepted processing set-up and when processing stops; never during ProcessBlock.
  virtual void OnReset() {}

  double GetSampleRate() const { return mSampleRate.load(); }
  int GetBlockSize() const { return mBlockSize.load(); }
  // Beats per minute of the current block; 0 when the host did not mark a tempo valid.
  double GetTempo() const { return mTempo.load(std::memory_order_acquire); }
  bool GetRenderingOffline() const { return mRenderingOffline.load(std::memory_order_acquire); }
  int GetLatency() const { return mLatency; }

  const std::vector<ChannelIO>& GetChannelIO() const { return mChannelIO; }
  bool IsChannelIOSupported(int inputs, int outputs) const;
  int MaxNChannels(ERoute route) const { return route == ERoute::kInput ? mMaxInputs : mMaxOutputs; }
  // Channels the host provides in the current block (audio thread only).
  int NChannelsConnected(ERoute route) const { return route == ERoute::kInput ? mConnectedInputs : mConnectedOutputs; }

  // Written by the API binding.
  void SetSampleRate(double sampleRate) { mSampleRate.store(sampleRate); }
  void SetBlockSize(int blockSize) { mBlockSize.store(blockSize); }
  // Release stores: a plain move on x86, where the default order costs a locked exchange every block.
  void SetTempo(double tempo) { mTempo.store(tempo, std::memory_order_release); }
  void SetRenderingOffline(bool offline) { mRenderingOffline.store(offline, std::memory_order_release); }
  void SetChannelConnections(int inputs, int outputs) {
    mConnectedInputs = inputs;
    mConnectedOutputs = outputs;
  }

private:
  const std::vector<ChannelIO> mChannelIO;
  const int mMaxInputs;
  const int mMaxOutputs;
  const int mLatency;
  std::atomic<double> mSampleRate{0.0};
  std::atomic<int> mBlockSize{0};
  std::atomic<double> mTempo{0.0};
  std::atomic<bool> mRenderingOffline{false};
  int mConnectedInputs = 0;
  int mConnectedOutputs = 0;
};

} // namespace iplug
