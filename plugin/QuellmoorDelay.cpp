// Construction, parameter changes, engine settings and the audio hook of the plug-in class.
#include "QuellmoorDelay.h"

#include "IGraphicsLinux.h"
#include "ProductInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using iplug::EParamSource;

namespace {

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
      .plugWidth = 1000,
      .plugHeight = 456,
      .plugMinWidth = 750,
      .plugMaxWidth = 2000,
      .plugMinHeight = 342,
      .plugMaxHeight = 912,
      .plugHostResize = true,
  };
}

// Until the controls' layout arrives, the editor shows its background.
void LayoutBackground(iplug::igraphics::IGraphics* ui) {
  ui->AttachPanelBackground(iplug::igraphics::IColor(255, 10, 10, 10));
}

// The guard is on unless the variable says exactly "off".
bool OutputGuardEnabledFromEnvironment() {
  const char* value = std::getenv(kOutputGuardVariable);
  return !(value && std::strcmp(value, "off") == 0);
}

} // namespace

QuellmoorDelay::QuellmoorDelay(const iplug::InstanceInfo& info) : QuellmoorDelay(info, iplug::igraphics::MakeGraphics) {}

QuellmoorDelay::QuellmoorDelay(const iplug::InstanceInfo& info,
                               pelloquine::editor::EditorWindow::GraphicsFactory makeGraphics)
    : IPlugVST3(info, MakeConfig()), mEditorWindow(*this, std::move(makeGraphics)),
      mOutputGuardEnabled(OutputGuardEnabledFromEnvironment()),
      mBlockProcessor({mTapPending, mTapOffset, mTappedInterval, mResetRequest, mInputMode, mRedetectRequest,
                       mMonoDetected, mEditorWindow.EditorOpenFlag(), mPublishedTempo, mMeterPeak, mMeterSumSquares,
                       mMeterFrames, mDuckReductionDb, mAudioBlockCounter},
                      mOutputGuardEnabled) {
  DeclareParameters(*this);
  mMakeGraphicsFunc = [this] { return mEditorWindow.MakeGraphics(); };
  mLayoutFunc = LayoutBackground;
  mAccentIndex = kAccentDawColor;
  // Reads its cache and marker once, without network; the worker's first pass comes seconds later.
  mUpdateCheck = std::make_shared<pelloquine::updates::UpdateCheck>(
      pelloquine::updates::MakeUpdateCheckConfig(kUpdateFeedProductKey, product::kVersionText));
  mUpdateWorker = std::make_unique<pelloquine::updates::UpdateCheckWorker>(mUpdateCheck);
}

QuellmoorDelay::~QuellmoorDelay() {
  // First of all: no idle tick may run while members go away.
  StopIdleTimer();
  // Aborts a feed request in progress and joins at once.
  mUpdateWorker.reset();
  mUpdateCheck.reset();
  ReleaseReaperHost();
}

bool QuellmoorDelay::ConstrainEditorResize(int& width, int& height) const {
  return mEditorWindow.ConstrainEditorResize(width, height);
}

bool QuellmoorDelay::ConstrainHostViewSize(int& width, int& height) const {
  return mEditorWindow.ConstrainHostViewSize(width, height);
}

void QuellmoorDelay::OnParentWindowResize(int width, int height) { mEditorWindow.OnParentWindowResize(width, height); }

void QuellmoorDelay::OnUIOpen() {
  mEditorWindow.OnUIOpen();
  SetMessageBox([this](const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
    iplug::igraphics::IGraphics* ui = GetUI();
    if (!ui)
      return false;
    const auto type = buttons == MessageBoxButtons::kYesNo ? iplug::igraphics::kMB_YESNO : iplug::igraphics::kMB_OK;
    return ui->ShowMessageBox(text.c_str(), caption.c_str(), type) == iplug::igraphics::kYES;
  });
}

void QuellmoorDelay::OnUIClose() {
  SetMessageBox(nullptr);
  mEditorWindow.OnUIClose();
}

void QuellmoorDelay::OnParamChange(int paramIdx, EParamSource source, int sampleOffset) {
  if (paramIdx != kTap)
    return;
  const bool held = SwitchIsOn(ParamValue(kTap));
  const bool wasHeld = mTapHeld.exchange(held);
  if (held && !wasHeld && (source == iplug::kHost || source == iplug::kUI)) {
    // Offset first, flag second: the block processing takes the flag, then reads the offset.
    mTapOffset.store(sampleOffset, std::memory_order_relaxed);
    mTapPending.store(true, std::memory_order_release);
  }
}

void QuellmoorDelay::ChangeParamFromUI(int paramIdx, double value) {
  iplug::IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  BeginInformHostOfParamChange(paramIdx);
  SendParameterValueFromUI(paramIdx, param->ToNormalized(value));
  EndInformHostOfParamChange(paramIdx);
  SendParameterValueFromDelegate(paramIdx, param->GetNormalized(), true);
}

double QuellmoorDelay::NoteDelaySeconds(int timeParamIdx, int noteParamIdx, bool sync, double tempo) const {
  if (!sync)
    return ParamValue(timeParamIdx) / 1000.0;
  const double note = ParamValue(noteParamIdx);
  const int row = note >= 0.0 && note < kNumNoteDivisions ? static_cast<int>(note) : kDefaultNoteDivision;
  const double bpm = tempo > 1.0 ? tempo : 120.0; // also for a tempo that is not a number
  return NoteDivisions[row].beats * 60.0 / bpm;
}

EngineSettings QuellmoorDelay::GetEngineSettings(double tempo) const {
  const bool sync = SwitchIsOn(ParamValue(kSync));
  const bool link = SwitchIsOn(ParamValue(kLink));
  EngineSettings settings;
  settings.timeLeftSec = NoteDelaySeconds(kTimeL, kNoteL, sync, tempo);
  settings.timeRightSec = link ? settings.timeLeftSec : NoteDelaySeconds(kTimeR, kNoteR, sync, tempo);
  settings.feedback = ParamValue(kFeedback) / 100.0;
  settings.pingPong = SwitchIsOn(ParamValue(kPingPong)) ? 1 : 0;
  settings.feedbackExponent = 0.5;
  settings.feedbackCompress = 0.371;
  settings.lowCutHz = ParamValue(kLowCut);
  settings.highCutHz = ParamValue(kHighCut);
  settings.toneHz = 16000.0;
  settings.wobble = ParamValue(kWobble) / 100.0;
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
  parameters.settings = GetEngineSettings(parameters.hostTempo);
  return parameters;
}

void QuellmoorDelay::ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) {
  mBlockProcessor.Process(inputs, NChannelsConnected(iplug::ERoute::kInput), outputs,
                          NChannelsConnected(iplug::ERoute::kOutput), nFrames, ReadBlockParameters());
}

void QuellmoorDelay::OnReset() {
  mBlockProcessor.Reset(GetSampleRate(), MaxNChannels(iplug::ERoute::kInput), GetBlockSize(), ReadBlockParameters());
}
