// The plug-in class: configuration, parameters, shared values, parameter changes and host information.
#pragma once

#include "AccentPalette.h"
#include "CurrentPreset.h"
#include "EditorWindow.h"
#include "IPlugVST3.h"
#include "Parameters.h"
#include "PresetMessageBox.h"
#include "PresetRecord.h"
#include "UpdateCheckWorker.h"
#include "BlockProcessor.h"
#include "EngineSettings.h"
#include "vst3/interfaces/ReaperHost.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One object per insert of the effect. Constructed and destroyed on the host's UI thread, which also
// runs initialize and the idle handler; ProcessBlock and host-sourced OnParamChange run on the audio
// thread and share only the atomics below with the rest.
class QuellmoorDelay final : public iplug::IPlugVST3 {
public:
  explicit QuellmoorDelay(const iplug::InstanceInfo& info);
  // With another platform's graphics object for the editor (the headless one for tests and images).
  QuellmoorDelay(const iplug::InstanceInfo& info, pelloquine::editor::EditorWindow::GraphicsFactory makeGraphics);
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

  // --- State chunk (QuellmoorDelayState.cpp): on whatever thread the host saves and restores.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  // Taken by the block processing: restart the mono detection.
  bool TakeRedetectRequest() { return mRedetectRequest.exchange(false); }
  // Taken by the idle handler: rebuild the editor in the new accent colour.
  bool TakeRestyleRequest() { return mRestyleRequest.exchange(false); }
  // The editor size the last host state or user preset brought (0 x 0: none).
  int32_t GetStoredEditorWidth() const { return mStoredEditorWidth.load(); }
  int32_t GetStoredEditorHeight() const { return mStoredEditorHeight.load(); }

  // --- Presets (QuellmoorDelayPresets.cpp): UI thread. Failures are shown through the message box.
  void ApplyPresetState(const PresetRecord& record, bool isFactory);
  void LoadFactoryPreset(const std::string& name);
  void LoadUserPreset(const PresetRecord& record);
  void LoadUserPresetOrShowError(const PresetRecord& record);
  // "Save" and "Save as": saves at once, or waits for the next idle tick to ask before replacing.
  void SavePresetAsRequest(const std::string& name);
  void SavePresetOrShowError(const std::string& name, bool confirm);
  void SavePreset(const std::string& name, bool confirm);
  void DeletePreset(const PresetRecord& record);
  void DeletePresetOrShowError(const PresetRecord& record);
  // Idle steps: a save that waits for confirmation, then the modified check.
  void RunPendingPresetSave();
  void CheckPresetModified();
  // Every parameter but "Output", which never marks a preset modified.
  std::array<double, kNumParams - 1> GetParamSnapshot() const;
  std::string GetCurrentPresetName() const { return mCurrentPreset.Name(); }
  bool IsCurrentPresetFactory() const { return mCurrentPreset.IsFactory(); }
  bool IsCurrentPresetModified() const { return mCurrentPreset.IsModified(); }
  // What the preset bar lists and acts on; user presets are looked up by their stored name.
  std::vector<std::string> UserPresetNames() const;
  void LoadUserPresetByName(const std::string& name);
  void DeleteUserPresetByName(const std::string& name);
  // The editor installs its message box while it is open; without one, messages are dropped and
  // questions answered "No".
  void SetMessageBox(MessageBoxFunc showMessageBox) { mMessageBox = std::move(showMessageBox); }

  void OnIdle() override;

  // --- The editor's window and scale (UI thread).
  float GetUIScale() const { return mEditorWindow.GetUIScale(); }
  void SetUIScale(float scale) { mEditorWindow.SetUIScale(scale); }
  bool ConstrainEditorResize(int& width, int& height) const override;
  bool ConstrainHostViewSize(int& width, int& height) const override;
  void OnParentWindowResize(int width, int height) override;
  // While the editor is open the audio side knows it, and the preset actions speak through the
  // editor's message box.
  void OnUIOpen() override;
  void OnUIClose() override;
  bool IsEditorOpen() const { return mEditorWindow.IsEditorOpen(); }

  int GetAccentIndex() const { return mAccentIndex.load(); }
  int GetInputMode() const { return mInputMode.load(); }
  double GetPublishedTempo() const { return mPublishedTempo.load(); }
  bool OutputGuardEnabled() const { return mOutputGuardEnabled; }
  // For the editor's update notice and settings menu.
  std::shared_ptr<pelloquine::updates::UpdateCheck> GetUpdateCheck() const { return mUpdateCheck; }
  // Set by OnParamChange; the block processing takes the flag first, then reads the offset.
  bool TapPending() const { return mTapPending.load(std::memory_order_acquire); }
  int32_t TapOffset() const { return mTapOffset.load(std::memory_order_relaxed); }

private:
  using GetSetMediaTrackInfoStringFunc = bool (*)(void* track, const char* parmname, char* stringNeedBig, bool setNewValue);
  using GetMediaTrackInfoValueFunc = double (*)(void* track, const char* parmname);
  using ColorFromNativeFunc = void (*)(int col, int* rOut, int* gOut, int* bOut);

  // Where a state comes from decides what it may change: presets keep "Output" and the input
  // mode, factory presets also the accent colour and the stored editor size.
  enum class StateSource { kHost, kUserPreset, kFactoryPreset };
  int ReadState(const iplug::IByteChunk& chunk, int startPos, StateSource source);
  int ReadPlainParamList(const iplug::IByteChunk& chunk, int startPos);
  void ShowMessage(const std::string& text, const char* caption) const;
  bool AskYesNo(const std::string& text, const char* caption) const;
  void ShowSaveFailure(const std::string& reason) const;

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
  std::atomic<double> mPublishedTempo{120.0}; // ProcessBlock -> OnIdle, the repeats display
  std::atomic<float> mMeterPeak{0.0f};       // ProcessBlock -> OnIdle takes it
  std::atomic<double> mMeterSumSquares{0.0}; // ProcessBlock -> OnIdle takes it
  std::atomic<int32_t> mMeterFrames{0};      // ProcessBlock -> OnIdle takes it
  std::atomic<float> mDuckReductionDb{0.0f}; // ProcessBlock -> the DUCK knob
  std::atomic<int32_t> mAudioBlockCounter{0}; // ProcessBlock -> the DUCK knob
  std::atomic<int32_t> mAccentIndex{0};      // AccentPalette row: settings menu, state reader -> UI
  std::atomic<bool> mRestyleRequest{false};  // settings menu, state reader, OnIdle -> OnIdle takes it

  std::atomic<int32_t> mStoredEditorWidth{0};
  std::atomic<int32_t> mStoredEditorHeight{0};

  // Owns the editor-open flag that the block processing reads; declared before it for that.
  pelloquine::editor::EditorWindow mEditorWindow;

  // The host may save or restore on its own thread while the UI thread saves or applies a preset:
  // one state read or write at a time.
  mutable std::mutex mStateMutex;
  CurrentPreset mCurrentPreset;
  std::optional<std::string> mPendingPresetSave; // UI thread only
  MessageBoxFunc mMessageBox;                    // UI thread only

  // Read once at construction.
  const bool mOutputGuardEnabled;

  // The worker holds its own reference to the check; the editor's notice and settings menu share it.
  std::shared_ptr<pelloquine::updates::UpdateCheck> mUpdateCheck;
  std::unique_ptr<pelloquine::updates::UpdateCheckWorker> mUpdateWorker;

  // REAPER's host extension and the functions taken from it in initialize (UI thread only).
  Steinberg::IReaperHostApplication* mReaperHost = nullptr;
  GetSetMediaTrackInfoStringFunc mGetSetMediaTrackInfoString = nullptr;
  GetMediaTrackInfoValueFunc mGetMediaTrackInfoValue = nullptr;
  ColorFromNativeFunc mColorFromNative = nullptr;

  // The audio road's signal processing: audio thread and processing set-up only.
  BlockProcessor mBlockProcessor;
};
