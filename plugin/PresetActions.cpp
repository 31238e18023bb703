// The preset actions: applying, loading, saving and deleting presets, and the current preset's mark.
#include "PresetActions.h"

#include "QuellmoorDelay.h"

#include "FactoryPresets.h"
#include "PresetText.h"
#include "StateChunk.h"
#include "UserPresetStore.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <utility>

namespace {

constexpr const char* kLoadCaption = "Load preset";
constexpr const char* kSaveCaption = "Save preset";
constexpr const char* kDeleteCaption = "Delete preset";
constexpr std::string_view kLoadFailed = "Could not load the preset: ";
constexpr std::string_view kSaveFailed = "Could not save the preset: ";
constexpr std::string_view kDeleteFailed = "Could not delete the preset: ";

std::string Message(std::string_view prefix, std::string_view reason) {
  return std::string(prefix) + std::string(reason);
}

// Typed names lose the blanks and tabs around them.
std::string TrimmedName(const std::string& name) {
  const size_t first = name.find_first_not_of(" \t");
  // Nothing but blanks gives an empty name, which the save functions ignore. Past this test
  // find_last_not_of always finds a character. Blanks inside the name stay.
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

bool StartsWithStateMagic(const std::vector<uint8_t>& state) {
  if (state.size() < 4) return false;
  // Assembled byte by byte, lowest first, so the result does not depend on the machine's byte
  // order or on alignment.
  const uint32_t magic =
      uint32_t(state[0]) | uint32_t(state[1]) << 8 | uint32_t(state[2]) << 16 | uint32_t(state[3]) << 24;
  return magic == uint32_t(kStateMagic);
}

} // namespace

void PresetActions::ShowMessage(const std::string& text, const char* caption) const {
  // Without a message box function the text is dropped.
  if (mMessageBox) mMessageBox(text, caption, MessageBoxButtons::kOk);
}

bool PresetActions::AskYesNo(const std::string& text, const char* caption) const {
  // Without a message box function the answer is no, so nothing is replaced unasked.
  return mMessageBox && mMessageBox(text, caption, MessageBoxButtons::kYesNo);
}

void PresetActions::ApplyPresetState(const PresetRecord& record, bool isFactory) {
  // Tested before the plug-in is touched, so foreign data gets its own message and never reaches
  // ReadState.
  if (!StartsWithStateMagic(record.state)) {
    ShowMessage(Message(kLoadFailed, "it does not hold an Quellmoor-delay state."), kLoadCaption);
    return;
  }
  iplug::IByteChunk chunk;
  // Thrown rather than shown here; the loading functions that lead here catch it and show the
  // message.
  if (chunk.PutBytes(record.state.data(), static_cast<int>(record.state.size())) < 0) throw std::bad_alloc();
  using StateSource = QuellmoorDelay::StateSource;
  if (mPlugin.ReadState(chunk, 0, isFactory ? StateSource::kFactoryPreset : StateSource::kUserPreset) < 0) {
    // Returns before the host is told anything, so a damaged state starts no gestures and does not
    // reach the mark at the end.
    ShowMessage(Message(kLoadFailed, "its state is damaged."), kLoadCaption);
    return;
  }

  // The host hears of every parameter as one gesture per parameter, in three passes.
  for (int i = 0; i < kNumParams; ++i) mPlugin.BeginInformHostOfParamChange(i);
  for (int i = 0; i < kNumParams; ++i) mPlugin.SendParameterValueFromUI(i, mPlugin.GetParam(i)->GetNormalized());
  for (int i = 0; i < kNumParams; ++i) mPlugin.EndInformHostOfParamChange(i);
  // The calls above inform the host; this one brings the editor's controls to the new values.
  mPlugin.SendCurrentParamValuesFromDelegate();

  // A user preset brings its editor scale along; SetUIScale keeps it within the editor's range.
  if (!isFactory) {
    // The stored width over the design width is the scale: a width one and a half times
    // kEditorWidth gives 1.5.
    const float scale = static_cast<float>(mPlugin.GetStoredEditorSize().width) / kEditorWidth;
    // A width of 0 means there is no scale to apply. The tolerance of 0.01 avoids a resize for
    // mere rounding of the stored width.
    if (scale > 0.f && std::abs(scale - mPlugin.GetUIScale()) > 0.01f) mPlugin.SetUIScale(scale);
  }

  // Reached only once the state was read; both failure paths return before it.
  mCurrentPreset.Applied(record.name, isFactory);
}

void PresetActions::LoadFactoryPreset(const std::string& name) {
  try {
    // The first preset with this name is applied; an unknown name does nothing.
    for (const PresetRecord& preset : FactoryPresets()) {
      if (preset.name == name) {
        ApplyPresetState(preset, true);
        return;
      }
    }
  } catch (const std::exception& e) {
    ShowMessage(Message(kLoadFailed, e.what()), kLoadCaption);
  }
}

void PresetActions::LoadUserPreset(const PresetRecord& record) {
  // The file is read again: it may have changed since the list was made.
  PresetRecord fresh;
  std::string error;
  // Only the path of the list entry is used; the name and state that get applied come from the
  // fresh read.
  if (ReadPresetFile(kPresetFileFormat, record.path, fresh, error))
    ApplyPresetState(fresh, false);
  else
    ShowMessage(Message(kLoadFailed, error), kLoadCaption);
}

// A file that cannot be read is reported inside LoadUserPreset; this wrapper turns exceptions into
// the same kind of message, so they do not reach the caller.
void PresetActions::LoadUserPresetOrShowError(const PresetRecord& record) {
  try {
    LoadUserPreset(record);
  } catch (const std::exception& e) {
    ShowMessage(Message(kLoadFailed, e.what()), kLoadCaption);
  }
}

void PresetActions::SavePresetAsRequest(const std::string& name) {
  try {
    // Trimmed as the save will trim it, so that " Echo" cannot replace "Echo" unasked.
    const std::string trimmed = TrimmedName(name);
    if (trimmed.empty()) return;
    const CurrentPreset::Info current = mCurrentPreset.Get();
    // Saving over the user preset that is current needs no question. A factory preset of the same
    // name does not count, so an existing user file with that name still leads to one.
    const bool savesCurrentUserPreset = trimmed == current.name && !current.isFactory;
    if (savesCurrentUserPreset || !PathExists(ChoosePresetFilePath(kPresetFileFormat, UserPresetFolder(), trimmed))) {
      // Saved at once and without a question, as the name is either free or the current preset's
      // own.
      SavePresetOrShowError(trimmed, false);
      return;
    }
    // The name is only stored here; RunPendingPresetSave asks the question and saves later,
    // outside this call.
    mPendingPresetSave = trimmed; // a newer request replaces an older one
  } catch (const std::exception& e) {
    ShowMessage(Message(kSaveFailed, e.what()), kSaveCaption);
  }
}

void PresetActions::RunPendingPresetSave() {
  if (!mPendingPresetSave) return;
  // Cleared before the save: no tick during its question can start it again.
  const std::string name = std::exchange(mPendingPresetSave, std::nullopt).value();
  // SavePreset checks for the file again, so if it has vanished since the request, the save goes
  // ahead without a question.
  SavePresetOrShowError(name, true);
}

void PresetActions::SavePresetOrShowError(const std::string& name, bool confirm) {
  try {
    SavePreset(name, confirm);
  } catch (const std::exception& e) {
    ShowMessage(Message(kSaveFailed, e.what()), kSaveCaption);
  }
}

void PresetActions::ShowSaveFailure(const std::string& reason) const {
  // SerializeState can fail without giving a reason, which leaves the text empty; the fallback
  // covers that case.
  ShowMessage(Message(kSaveFailed, reason.empty() ? "the state could not be taken" : reason), kSaveCaption);
}

void PresetActions::SavePreset(const std::string& name, bool confirm) {
  const std::string trimmed = TrimmedName(name);
  // Trimmed again here, so the rule holds for every caller; trimming a trimmed name changes
  // nothing.
  if (trimmed.empty()) return;
  const std::filesystem::path folder = UserPresetFolder();
  if (confirm && PathExists(ChoosePresetFilePath(kPresetFileFormat, folder, trimmed))) {
    const std::string question = "A preset named \"" + trimmed + "\" already exists. Replace it?";
    // A refusal returns before SaveStarted, so the current preset's mark has not changed and needs
    // no undo.
    if (!AskYesNo(question, kSaveCaption)) return;
  }

  // The state taken for the file already names the saved preset, as a user preset without the mark.
  CurrentPreset::SaveUndo undo = mCurrentPreset.SaveStarted(trimmed);
  std::string error;
  bool saved = false;
  try {
    iplug::IByteChunk chunk(4096);
    // A failure here leaves both saved and error at their initial values, so the undo below runs
    // and the fallback text is shown.
    if (mPlugin.SerializeState(chunk)) {
      const std::span<const uint8_t> state(chunk.GetData(), static_cast<size_t>(chunk.Size()));
      saved = WritePresetFile(kPresetFileFormat, folder, trimmed, state, error);
    }
  } catch (const std::exception& e) {
    // Caught here rather than left to SavePresetOrShowError, because the mark must be put back
    // before the function ends.
    error = e.what();
  }
  if (!saved) {
    // The mark is restored before the message opens, so it is already right while the box is on
    // screen.
    mCurrentPreset.SaveFailed(std::move(undo));
    ShowSaveFailure(error);
  }
}

void PresetActions::DeletePreset(const PresetRecord& record) {
  std::string error;
  // Removes the file without asking and leaves the current preset's mark alone; any question
  // belongs to the caller.
  if (!RemoveFile(record.path, error)) ShowMessage(Message(kDeleteFailed, error), kDeleteCaption);
}

void PresetActions::DeletePresetOrShowError(const PresetRecord& record) {
  try {
    DeletePreset(record);
  } catch (const std::exception& e) {
    ShowMessage(Message(kDeleteFailed, e.what()), kDeleteCaption);
  }
}

void PresetActions::CheckPresetModified() {
  const std::array<double, kNumParams - 1> now = GetParamSnapshot();
  // Compares plain values, not normalized ones; the snapshot must keep the same slot order from
  // call to call.
  mCurrentPreset.CheckModified(now);
}

std::array<double, kNumParams - 1> PresetActions::GetParamSnapshot() const {
  std::array<double, kNumParams - 1> snapshot{};
  // Output is left out, so changing the output level does not count as modifying the preset. The
  // separate slot index closes the gap: 19 parameters fill slots 0 to 17, wherever kOutput stands
  // in the order.
  for (int i = 0, slot = 0; i < kNumParams; ++i)
    if (i != kOutput) {
      const iplug::IParam* param = mPlugin.GetParam(i);
      // A missing parameter reads as 0, so its slot is still filled and later ones do not shift.
      snapshot[static_cast<size_t>(slot++)] = param ? param->Value() : 0.0;
    }
  return snapshot;
}

std::vector<std::string> PresetActions::UserPresetNames() const {
  std::vector<std::string> names;
  // The list is built anew on each call, so presets saved or deleted in the meantime are taken
  // into account.
  for (const PresetRecord& preset : ListUserPresets()) names.push_back(preset.name);
  return names;
}

void PresetActions::LoadUserPresetByName(const std::string& name) {
  // The first entry with this name is loaded and the search ends; an unknown name does nothing and
  // shows no message.
  for (const PresetRecord& preset : ListUserPresets()) {
    if (preset.name == name) {
      LoadUserPresetOrShowError(preset);
      return;
    }
  }
}

void PresetActions::DeleteUserPresetByName(const std::string& name) {
  for (const PresetRecord& preset : ListUserPresets()) {
    if (preset.name == name) {
      DeletePresetOrShowError(preset);
      // Stops after the first match, so one call deletes at most one file.
      return;
    }
  }
}
