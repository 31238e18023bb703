// The plug-in class: construction, host initialisation, editor hooks, parameter changes, engine settings, audio.
#include "QuellmoorDelay.h"

#include "MakeGraphics.h"
#include "ProductInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

using iplug::EParamSource;

namespace {

// Ties the plug-in class together: it configures the base class, declares the parameters, wires up
// the editor and the update check, and turns parameter values into what the audio code needs. For
// each block ProcessBlock takes a fresh BlockParameters snapshot and passes it to mBlockProcessor,
// and OnReset does the same before playback. Tap presses take another path: OnParamChange leaves
// an offset and a flag in atomics that the block processor picks up. The editor's message box
// exists only between OnUIOpen and OnUIClose.
constexpr const char* kOutputGuardVariable = "PELLOQUINE_OUTPUT_GUARD";
// The product's entry in the maker's update feed.
constexpr const char* kUpdateFeedProductKey = "quellmoor-delay";

iplug::Config MakeConfig() {
  return iplug::Config{
      .nParams = kNumParams,
      .nPresets = 1,
      .channelIOStr = "1-1 1-2 2-2",
      .pluginName = product::kPluginName,
      .productName = product::kPluginName,
      .mfrName = product::kMakerName,
      .vendorVersion = product::kVersion,
      .vendorVersionText = product::kVersionText,
      .uniqueID = product::kUniqueCode,
      .mfrID = product::kMakerCode,
      .latency = 0,
      .plugDoesChunks = true,
      .plugType = iplug::EPlugType::kEffect,
      .plugHasUI = true,
      .plugWidth = kEditorWidth,
      .plugHeight = kEditorHeight,
      .plugMinWidth = kMinEditorWidth,
      .plugMaxWidth = kMaxEditorWidth,
      .plugMinHeight = kMinEditorHeight,
      .plugMaxHeight = kMaxEditorHeight,
      .plugHostResize = true,
  };
}

// The echo path's fixed shape: how feedback rises with the knob, where it is softly limited, and
// the corner of the tone filter every repeat passes.
constexpr double kFeedbackExponent = 0.5;
constexpr double kFeedbackCompress = 0.371;
constexpr double kToneHz = 16000.0;
// Stands in for a host tempo of 1 or less, or one that is not a number.
constexpr double kFallbackTempoBpm = 120.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kMsPerSecond = 1000.0;
constexpr double kPercentPerUnit = 100.0;

// The guard is on unless the variable says exactly "off".
bool OutputGuardEnabledFromEnvironment() {
  const char* value = std::getenv(kOutputGuardVariable);
  return !(value && std::strcmp(value, "off") == 0);
}

} // namespace

QuellmoorDelay::QuellmoorDelay(const iplug::InstanceInfo& info)
    : QuellmoorDelay(info, iplug::igraphics::MakeGraphics) {}

QuellmoorDelay::QuellmoorDelay(const iplug::InstanceInfo& info, EditorWindow::GraphicsFactory makeGraphics)
    : IPlugVST3(info, MakeConfig()),
      mEditorWindow(*this, std::move(makeGraphics)),
      mOutputGuardEnabled(OutputGuardEnabledFromEnvironment()),
      mBlockProcessor(mAudioShared, mOutputGuardEnabled) {
  DeclareParameters(*this);
  mMakeGraphicsFunc = [this] { return mEditorWindow.MakeGraphics(); };
  mLayoutFunc = [this](iplug::igraphics::IGraphics* ui) { LayoutEditor(ui); };
  mAccentIndex = kAccentDawColor;
  // Reads its cache and marker once, without network; the worker's first pass comes seconds later.
  mUpdateCheck = std::make_shared<pelloquine::updates::UpdateCheck>(
      pelloquine::updates::MakeUpdateCheckConfig(kUpdateFeedProductKey, product::kVersionText));
  mUpdateWorker = std::make_unique<pelloquine::updates::UpdateCheckWorker>(mUpdateCheck);
}

QuellmoorDelay::~QuellmoorDelay() {
  // First of all: no idle tick may run while members go away.
  StopIdleTimer();
  mRepeatsWorker.reset();
  // Aborts a feed request in progress and joins at once.
  mUpdateWorker.reset();
  mUpdateCheck.reset();
}

Steinberg::tresult PLUGIN_API QuellmoorDelay::initialize(Steinberg::FUnknown* context) {
  try {
    std::lock_guard lock(iplug::UiLock());
    mTrackInfo.Attach(context);
  } catch (...) {
    return Steinberg::kInternalError;
  }
  return IPlugVST3::initialize(context);
}

Steinberg::tresult PLUGIN_API QuellmoorDelay::terminate() {
  try {
    std::lock_guard lock(iplug::UiLock());
    mTrackInfo.Release();
  } catch (...) {
    return Steinberg::kInternalError;
  }
  return IPlugVST3::terminate();
}

ArgbColor QuellmoorDelay::GetAccentColor(int alpha) const {
  const int index = mAccentIndex.load();
  return AccentColorFor(index, index == kAccentDawColor ? mTrackInfo.GetTrackColor() : std::nullopt, alpha);
}

bool QuellmoorDelay::ConstrainEditorResize(int& width, int& height) const {
  return mEditorWindow.ConstrainEditorResize(width, height);
}

bool QuellmoorDelay::ConstrainHostViewSize(int& width, int& height) const {
  return mEditorWindow.ConstrainHostViewSize(width, height);
}

void QuellmoorDelay::OnParentWindowResize(int width, int height) { mEditorWindow.OnParentWindowResize(width, height); }

void QuellmoorDelay::OnUIOpen() {
  mAudioShared.editorOpen.store(true, std::memory_order_relaxed);
  mEditorWindow.OnUIOpen();
  mPresets.SetMessageBox([this](const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
    iplug::igraphics::IGraphics* ui = GetUI();
    if (!ui) return false;
    const auto type = buttons == MessageBoxButtons::kYesNo ? iplug::igraphics::kMB_YESNO : iplug::igraphics::kMB_OK;
    return ui->ShowMessageBox(text.c_str(), caption.c_str(), type) == iplug::igraphics::kYES;
  });
}

void QuellmoorDelay::OnUIClose() {
  ForgetLinkedControls();
  mPresets.SetMessageBox(nullptr);
  mAudioShared.editorOpen.store(false, std::memory_order_relaxed);
}

void QuellmoorDelay::OnParamChange(int paramIdx, EParamSource source, int sampleOffset) {
  if (paramIdx != kTap) return;
  const bool held = SwitchIsOn(ParamValue(kTap));
  const bool wasHeld = mTapHeld.exchange(held);
  if (held && !wasHeld && (source == iplug::kHost || source == iplug::kUI)) {
    // Offset first, flag second: the block processing takes the flag, then reads the offset.
    mAudioShared.tapOffset.store(sampleOffset, std::memory_order_relaxed);
    mAudioShared.tapPending.store(true, std::memory_order_release);
  }
}

void QuellmoorDelay::ChangeParamFromUI(int paramIdx, double value) {
  iplug::IParam* param = GetParam(paramIdx);
  if (!param) return;
  BeginInformHostOfParamChange(paramIdx);
  SendParameterValueFromUI(paramIdx, param->ToNormalized(value));
  EndInformHostOfParamChange(paramIdx);
  SendParameterValueFromDelegate(paramIdx, param->GetNormalized(), true);
}

double QuellmoorDelay::NoteDelaySeconds(int timeParamIdx, int noteParamIdx, bool sync, double tempo) const {
  if (!sync) return ParamValue(timeParamIdx) / kMsPerSecond;
  const double note = ParamValue(noteParamIdx);
  const int row = note >= 0.0 && note < kNumNoteDivisions ? static_cast<int>(note) : kDefaultNoteDivision;
  const double bpm = tempo > 1.0 ? tempo : kFallbackTempoBpm; // also for a tempo that is not a number
  return NoteDivisions[row].beats * kSecondsPerMinute / bpm;
}

EngineSettings QuellmoorDelay::GetEngineSettings(double tempo) const {
  const bool sync = SwitchIsOn(ParamValue(kSync));
  const bool link = SwitchIsOn(ParamValue(kLink));
  EngineSettings settings;
  settings.timeLeftSec = NoteDelaySeconds(kTimeL, kNoteL, sync, tempo);
  settings.timeRightSec = link ? settings.timeLeftSec : NoteDelaySeconds(kTimeR, kNoteR, sync, tempo);
  settings.feedback = ParamValue(kFeedback) / kPercentPerUnit;
  settings.pingPong = SwitchIsOn(ParamValue(kPingPong)) ? EchoRouting::kPingPong : EchoRouting::kSeparateLines;
  settings.feedbackExponent = kFeedbackExponent;
  settings.feedbackCompress = kFeedbackCompress;
  settings.lowCutHz = ParamValue(kLowCut);
  settings.highCutHz = ParamValue(kHighCut);
  settings.toneHz = kToneHz;
  settings.wobble = ParamValue(kWobble) / kPercentPerUnit;
  return settings;
}

BlockParameters QuellmoorDelay::ReadBlockParameters() const {
  BlockParameters parameters;
  parameters.bypass = ParamValue(kBypass);
  parameters.sync = ParamValue(kSync);
  parameters.driveDb = ParamValue(kDrive);
  parameters.widthPercent = ParamValue(kWidth);
  parameters.duckDb = ParamValue(kDuck);
  parameters.duckReleaseMs = ParamValue(kDuckRelease);
  parameters.mixPercent = ParamValue(kMix);
  parameters.outputDb = ParamValue(kOutput);
  parameters.hostTempo = GetTempo();
  parameters.renderingOffline = GetRenderingOffline();
  // Must follow the hostTempo assignment. The tempo is read once, so the delay times and the tempo
  // in one snapshot cannot disagree.
  parameters.settings = GetEngineSettings(parameters.hostTempo);
  return parameters;
}

void QuellmoorDelay::ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) {
  mBlockProcessor.Process(inputs, NChannelsConnected(iplug::ERoute::kInput), outputs,
                          NChannelsConnected(iplug::ERoute::kOutput), nFrames, ReadBlockParameters());
}

void QuellmoorDelay::OnReset() {
  // Passes the largest input count the configuration allows, while ProcessBlock passes the
  // channels connected at that moment, which may be fewer.
  mBlockProcessor.Reset(GetSampleRate(), MaxNChannels(iplug::ERoute::kInput), GetBlockSize(), ReadBlockParameters());
}
