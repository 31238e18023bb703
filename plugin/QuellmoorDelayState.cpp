// The plug-in's state chunk: written for host projects and preset files, read back from both.
#include "QuellmoorDelay.h"

#include "StateChunk.h"

#include <algorithm>
#include <cmath>

// The chunk's layout and the plug-in's tables must agree: the reader walks the stored values by
// parameter index and the modes and accents it clamps by these counts.
static_assert(kStateParamCount == kNumParams);
static_assert(kInputModeCount == static_cast<int32_t>(InputMode::kLeftOnly) + 1);
static_assert(kAccentCount == kNumAccents);

bool QuellmoorDelay::SerializeState(iplug::IByteChunk& chunk) const {
  const std::lock_guard lock(mStateMutex);
  try {
    const CurrentPreset::Info preset = mPresets.Current().Get();
    StateChunkFields fields;
    fields.accentIndex = mAccentIndex.load();
    const EditorSize editorSize = mEditorWindow.SizeToSave();
    fields.editorWidth = editorSize.width;
    fields.editorHeight = editorSize.height;
    fields.presetName = preset.name;
    fields.presetModified = preset.modified;
    for (int i = 0; i < kNumParams; ++i) fields.values.push_back(ParamValue(i));
    fields.hostBypass = GetBypassed();
    fields.inputMode = static_cast<int32_t>(mAudioShared.inputMode.load());
    fields.presetIsFactory = preset.isFactory;

    std::vector<uint8_t> bytes;
    WriteStateChunk(fields, bytes);
    return chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size())) >= 0;
  } catch (const std::bad_alloc&) {
    return false; // the host then gets no state rather than a cut one
  }
}

int QuellmoorDelay::UnserializeState(const iplug::IByteChunk& chunk, int startPos) {
  return ReadState(chunk, startPos, StateSource::kHost);
}

int QuellmoorDelay::ReadState(const iplug::IByteChunk& chunk, int startPos, StateSource source) {
  const std::lock_guard lock(mStateMutex);
  const std::span<const uint8_t> bytes(chunk.GetData(), static_cast<size_t>(chunk.Size()));
  const std::optional<StateChunkContents> state = ReadStateChunk(bytes, startPos);
  const bool isPreset = source != StateSource::kHost;
  // A damaged preset changes nothing; a host restore sets what it could read, as hosts expect,
  // and takes bytes that are not our layout as the framework's plain parameter list.
  if (!state) return isPreset ? -1 : ReadPlainParamList(chunk, startPos);
  if (isPreset && state->position < 0) return -1;

  if (source != StateSource::kFactoryPreset) {
    if (mAccentIndex.exchange(state->accentIndex) != state->accentIndex) mRestyleRequest = true;
    mStoredEditorWidth = state->editorWidth;
    mStoredEditorHeight = state->editorHeight;
    mEditorWindow.RestoreSize({state->editorWidth, state->editorHeight});
  }

  const double output = ParamValue(kOutput);
  for (int i = 0; i < kNumParams; ++i) {
    iplug::IParam* param = GetParam(i);
    if (const std::optional<double>& value = state->values[static_cast<size_t>(i)])
      param->Set(*value);
    else
      param->SetToDefault();
  }
  if (isPreset) GetParam(kOutput)->Set(output);
  if (state->position < 0) return -1;

  if (state->inputMode && !isPreset) {
    const auto mode = static_cast<InputMode>(*state->inputMode);
    // Raised before the mode is stored, so the block that first sees auto also restarts the detection.
    if (mode == InputMode::kAuto && mAudioShared.inputMode.load() != InputMode::kAuto)
      mAudioShared.redetectRequest = true;
    mAudioShared.inputMode = mode;
  }
  if (!isPreset) mPresets.Current().Restored(state->presetName, state->presetIsFactory, state->presetModified);
  NotifyAllParamsChanged(iplug::kPresetRecall);
  return static_cast<int>(state->position);
}

// The framework's plain list, except that a value that is not finite gives the default, as in a chunk.
int QuellmoorDelay::ReadPlainParamList(const iplug::IByteChunk& chunk, int startPos) {
  int pos = startPos;
  for (int i = 0; i < kNumParams && pos >= 0; ++i) {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    if (pos < 0) break;
    if (std::isfinite(value))
      GetParam(i)->Set(value);
    else
      GetParam(i)->SetToDefault();
  }
  NotifyAllParamsChanged(iplug::kPresetRecall);
  return pos;
}
