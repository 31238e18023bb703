// The preset actions of the plug-in: applying, loading, saving and deleting presets, the save that
// waits for confirmation, and the current preset with its modified mark.
#pragma once

#include "CurrentPreset.h"
#include "Parameters.h"
#include "PresetMessageBox.h"
#include "PresetRecord.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class QuellmoorDelay;

// Owned by the plug-in object, whose state reader and writer it uses. UI thread only, except for
// the current preset, which the host's state calls reach on their own thread (it has its own lock).
// Failures are shown through the message box.
class PresetActions {
public:
  explicit PresetActions(QuellmoorDelay& plugin) : mPlugin(plugin) {}
  PresetActions(const PresetActions&) = delete;
  PresetActions& operator=(const PresetActions&) = delete;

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
  // What the preset bar lists and acts on; user presets are looked up by their stored name.
  std::vector<std::string> UserPresetNames() const;
  void LoadUserPresetByName(const std::string& name);
  void DeleteUserPresetByName(const std::string& name);

  std::string GetCurrentPresetName() const { return mCurrentPreset.Name(); }
  bool IsCurrentPresetFactory() const { return mCurrentPreset.IsFactory(); }
  bool IsCurrentPresetModified() const { return mCurrentPreset.IsModified(); }
  // The state reader and writer carry the current preset in the state.
  CurrentPreset& Current() { return mCurrentPreset; }
  const CurrentPreset& Current() const { return mCurrentPreset; }

  // The editor installs its message box while it is open; without one, messages are dropped and
  // questions answered "No".
  void SetMessageBox(MessageBoxFunc showMessageBox) { mMessageBox = std::move(showMessageBox); }

private:
  void ShowMessage(const std::string& text, const char* caption) const;
  bool AskYesNo(const std::string& text, const char* caption) const;
  void ShowSaveFailure(const std::string& reason) const;
  // Every parameter but "Output", which never marks a preset modified.
  std::array<double, kNumParams - 1> GetParamSnapshot() const;

  QuellmoorDelay& mPlugin;
  CurrentPreset mCurrentPreset;
  std::optional<std::string> mPendingPresetSave;
  MessageBoxFunc mMessageBox;
};
