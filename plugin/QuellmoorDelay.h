// The plug-in class: the host-facing roles of one insert of the effect, and the parts it owns.
#pragma once

#include "AccentPalette.h"
#include "AudioThreadShared.h"
#include "BlockProcessor.h"
#include "EditorWindow.h"
#include "EngineSettings.h"
#include "HostTrackInfo.h"
#include "IPlugVST3.h"
#include "Parameters.h"
#include "PresetActions.h"
#include "RepeatsWorker.h"
#include "UpdateCheckWorker.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// One object per insert of the effect. Constructed and destroyed on the host's UI thread, which also
// runs initialize and the idle handler; ProcessBlock and host-sourced OnParamChange run on the audio
// thread and share only the atomics below with the rest.
class QuellmoorDelay final : public iplug::IPlugVST3 {
public:
  explicit QuellmoorDelay(const iplug::InstanceInfo& info);
  // With another platform's graphics object for the editor (the headless one for tests and images).
  QuellmoorDelay(const iplug::InstanceInfo& info, EditorWindow::GraphicsFactory makeGraphics);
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

  // The editor's accent colour: the chosen palette row, or the host track's colour made readable (UI thread).
  ArgbColor GetAccentColor(int alpha) const;

  // --- State chunk (QuellmoorDelayState.cpp): on whatever thread the host saves and restores.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  // Taken by the idle handler: rebuild the editor in the new accent colour.
  bool TakeRestyleRequest() { return mRestyleRequest.exchange(false); }
  // The editor size the last host state or user preset brought (0 x 0: none).
  EditorSize GetStoredEditorSize() const { return {mStoredEditorWidth.load(), mStoredEditorHeight.load()}; }

  // The preset bar's actions and the current preset (UI thread).
  PresetActions& Presets() { return mPresets; }
  const PresetActions& Presets() const { return mPresets; }

  void OnIdle() override;

  // --- The editor's window and scale (UI thread).
  float GetUIScale() const { return mEditorWindow.GetUIScale(); }
  void SetUIScale(float scale) { mEditorWindow.SetUIScale(scale); }
  // The settings menu's callbacks (QuellmoorDelaySettings.cpp).
  int GetInputModeSetting() const;
  void SetInputModeSetting(int mode);
  void SetWindowScaleSetting(float scale);
  int GetAccentSetting() const;
  void SetAccentSetting(int accentIndex);
  bool ConstrainEditorResize(int& width, int& height) const override;
  bool ConstrainHostViewSize(int& width, int& height) const override;
  void OnParentWindowResize(int width, int height) override;
  // While the editor is open the audio side knows it, and the preset actions speak through the
  // editor's message box.
  void OnUIOpen() override;
  void OnUIClose() override;

  int GetAccentIndex() const { return mAccentIndex.load(); }
  // What the block processing publishes and the requests it has not taken yet; reading takes nothing.
  const AudioThreadShared& GetAudioShared() const { return mAudioShared; }
  // For the editor's update notice and settings menu.
  std::shared_ptr<pelloquine::updates::UpdateCheck> GetUpdateCheck() const { return mUpdateCheck; }

  // --- The editor's layout and its time rows (QuellmoorDelayLayout.cpp, EditorCallbacks.cpp; UI thread).
  // Attaches every control of the editor to `ui`; the layout callback, and the restyle after the
  // controls were removed.
  void LayoutEditor(iplug::igraphics::IGraphics* ui);
  // Shows the time or the note controls as Sync says, and makes the TIME R row a dimmed copy of
  // TIME L while Link is on. Every idle tick; acts only on a change, and waits while the user holds
  // or types into one of those controls.
  void UpdateLinkedControls();
  // Before the editor closes or a restyle removes the controls, so no pointer outlives them.
  void ForgetLinkedControls();

private:
  static constexpr int kLinkedRows = 2;  // TIME L, TIME R
  static constexpr int kLinkedSlots = 4; // time knob, time caption, note knob, note caption
  bool LinkedControlIsBusy(const iplug::igraphics::IGraphics& ui) const;
  ArgbColor LayoutAccentColor() const;
  // The controls of the two time rows in the open editor; all null without one.
  std::array<std::array<iplug::igraphics::IControl*, kLinkedSlots>, kLinkedRows> mLinkedControls{};
  // The Sync/Link combination last applied (Sync bit 0, Link bit 1); -1: none yet.
  int32_t mLinkedState = -1;

private:
  // Reads preset states through ReadState.
  friend class PresetActions;

  // Where a state comes from decides what it may change: presets keep "Output" and the input
  // mode, factory presets also the accent colour and the stored editor size.
  enum class StateSource { kHost, kUserPreset, kFactoryPreset };
  int ReadState(const iplug::IByteChunk& chunk, int startPos, StateSource source);
  int ReadPlainParamList(const iplug::IByteChunk& chunk, int startPos);

  double NoteDelaySeconds(int timeParamIdx, int noteParamIdx, bool sync, double tempo) const;
  // Every index the plug-in passes is declared; 0 keeps an impossible one from dereferencing null.
  double ParamValue(int paramIdx) const {
    const iplug::IParam* param = GetParam(paramIdx);
    return param ? param->Value() : 0.0;
  }
  // The parameter values and transport the block processing reads, taken once per block.
  BlockParameters ReadBlockParameters() const;

  // Shared with the block processing; declared before it for that.
  AudioThreadShared mAudioShared;
  std::atomic<bool> mTapHeld{false};        // OnParamChange, by exchange
  std::atomic<int32_t> mAccentIndex{0};     // AccentPalette row: settings menu, state reader -> UI
  std::atomic<bool> mRestyleRequest{false}; // settings menu, state reader, OnIdle -> OnIdle takes it

  std::atomic<int32_t> mStoredEditorWidth{0};
  std::atomic<int32_t> mStoredEditorHeight{0};

  EditorWindow mEditorWindow;

  // The host may save or restore on its own thread while the UI thread saves or applies a preset:
  // one state read or write at a time.
  mutable std::mutex mStateMutex;
  PresetActions mPresets{*this};

  // Read once at construction.
  const bool mOutputGuardEnabled;

  // The worker holds its own reference to the check; the editor's notice and settings menu share it.
  std::shared_ptr<pelloquine::updates::UpdateCheck> mUpdateCheck;
  std::unique_ptr<pelloquine::updates::UpdateCheckWorker> mUpdateWorker;

  // Attached in initialize (UI thread only).
  HostTrackInfo mTrackInfo{*this};

  // The audio road's signal processing: audio thread and processing set-up only.
  BlockProcessor mBlockProcessor;

  // --- The idle handler's steps and what it follows between ticks (QuellmoorDelayIdle.cpp; UI thread).
public:
  // The tags by which plug-in code finds the editor controls it updates.
  static constexpr int kTitleTag = 0;
  static constexpr int kStatusTag = 1;
  static constexpr int kMeterTag = 2;
  static constexpr int kRepeatsDisplayTag = 3;

private:
  void TakeTappedTime();
  void ReleaseTap();
  void FollowTrackColor();
  void FeedRepeatsDisplay();
  void UpdateMeter();
  void RestyleEditor();
  void UpdateTitle();
  void UpdateStatus();

  bool mInIdle = false;         // a tick that arrives inside one of ours (its message box) returns at once
  int32_t mLastTrackColor = -1; // 0xRRGGBB of the track colour last followed, -1 = none
  std::string mLastTitle;       // the track title last computed; empty: none known
  std::string mLastStatus;      // the status text last given to the status control
  std::unique_ptr<RepeatsWorker> mRepeatsWorker; // created once the editor shows the repeats display
};
