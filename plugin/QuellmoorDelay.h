// The plug-in class: configuration, parameters, shared values, parameter changes and host information.
#pragma once

#include "AccentPalette.h"
#include "IPlugVST3.h"
#include "Parameters.h"
#include "dsp/BlockProcessor.h"
#include "dsp/EngineSettings.h"
#include "vst3/interfaces/ReaperHost.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// One object per insert of the effect. Constructed and destroyed on the host's UI thread, which also
// runs initialize and the idle handler; ProcessBlock and host-sourced OnParamChange run on the audio
// thread and share only the atomics below with the rest.
class QuellmoorDelay final : public iplug::IPlugVST3 {
public:
  explicit QuellmoorDelay(const iplug::InstanceInfo& info);
  ~QuellmoorDelay() override;

  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;

  // Reacts only to a rising edge of Tap from the host or the editor: it becomes a pending tap.
  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override;
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  void OnReset() override;

  // Sets a parameter from plug-in code as if the user had moved it (UI thread); value in plain units.
  void ChangeParamFromUI(int paramIdx, double value);

  // The delay parameters in engine units for a tempo in beats per minute (1 or less counts as 120).
  // Reads only parameter values: safe on the audio and the UI thread at once.
  EngineSettings GetEngineSettings(double tempo) const;

  // Host track information (UI thread): REAPER's own functions where offered, else the channel context.
  std::optional<RgbColor> GetTrackColor() const;
  std::string GetTrackTitle() const;
  ArgbColor GetAccentColor(int alpha) const;

  int GetAccentIndex() const { return mAccentIndex.load(); }
  int GetInputMode() const { return mInputMode.load(); }
  double GetPublishedTempo() const { return mPublishedTempo.load(); }
  bool OutputGuardEnabled() const { return mOutputGuardEnabled; }
  // Set by OnParamChange; the block processing takes the flag first, then reads the offset.
  bool TapPending() const { return mTapPending.load(std::memory_order_acquire); }
  int32_t TapOffset() const { return mTapOffset.load(std::memory_order_relaxed); }

private:
  using GetSetMediaTrackInfoStringFunc = bool (*)(void* track, const char* parmname, char* stringNeedBig, bool setNewValue);
  using GetMediaTrackInfoValueFunc = double (*)(void* track, const char* parmname);
  using ColorFromNativeFunc = void (*)(int col, int* rOut, int* gOut, int* bOut);

  double NoteDelaySeconds(int timeParamIdx, int noteParamIdx, bool sync, double tempo) const;
  double ParamValue(int paramIdx) const { return GetParam(paramIdx)->Value(); }
  void ReleaseReaperHost();
  // The parameter values and transport the block processing reads, taken once per block.
  BlockParameters ReadBlockParameters() const;

  // Shared between threads as single-word atomics; the audio thread never waits for any of them.
  // Writer -> reader, by thread.
  std::atomic<bool> mTapPending{false};      // OnParamChange (audio or UI) -> ProcessBlock takes it
  std::atomic<bool> mTapHeld{false};         // OnParamChange, by exchange
  std::atomic<int32_t> mTapOffset{0};        // sample offset of the pending tap, -1 from the editor; stored before mTapPending
  std::atomic<double> mTappedInterval{-1.0}; // seconds between taps, -1 none: ProcessBlock -> OnIdle takes it
  std::atomic<bool> mResetRequest{false};    // OnIdle while the host bypasses -> ProcessBlock takes it
  std::atomic<int32_t> mInputMode{0};        // 0 auto, 1 stereo, 2 left only: settings menu, state reader -> ProcessBlock, OnIdle
  std::atomic<bool> mRedetectRequest{false}; // settings menu, state reader -> ProcessBlock takes it
  std::atomic<bool> mMonoDetected{false};    // ProcessBlock -> OnIdle
  std::atomic<bool> mEditorOpen{false};      // OnUIOpen, OnUIClose -> ProcessBlock
  std::atomic<double> mPublishedTempo{120.0}; // ProcessBlock -> OnIdle, the repeats display
  std::atomic<float> mMeterPeak{0.0f};       // ProcessBlock -> OnIdle takes it
  std::atomic<double> mMeterSumSquares{0.0}; // ProcessBlock -> OnIdle takes it
  std::atomic<int32_t> mMeterFrames{0};      // ProcessBlock -> OnIdle takes it
  std::atomic<float> mDuckReductionDb{0.0f}; // ProcessBlock -> the DUCK knob
  std::atomic<int32_t> mAudioBlockCounter{0}; // ProcessBlock -> the DUCK knob
  std::atomic<int32_t> mAccentIndex{0};      // AccentPalette row: settings menu, state reader -> UI
  std::atomic<bool> mRestyleRequest{false};  // settings menu, state reader, OnIdle -> OnIdle takes it

  // Read once at construction.
  const bool mOutputGuardEnabled;

  // REAPER's host extension and the functions taken from it in initialize (UI thread only).
  Steinberg::IReaperHostApplication* mReaperHost = nullptr;
  GetSetMediaTrackInfoStringFunc mGetSetMediaTrackInfoString = nullptr;
  GetMediaTrackInfoValueFunc mGetMediaTrackInfoValue = nullptr;
  ColorFromNativeFunc mColorFromNative = nullptr;

  // The audio road's signal processing: audio thread and processing set-up only.
  BlockProcessor mBlockProcessor;
};
