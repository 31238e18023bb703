// The idle handler: every 20 ms on the UI thread, with or without an open editor.
#include "QuellmoorDelay.h"

#include "IControls.h"
#include "OutputMeterControl.h"
#include "ProductInfo.h"
#include "RepeatsDisplayControl.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using iplug::igraphics::IGraphics;
using iplug::igraphics::ITextControl;
using pelloquine::controls::limiter_panel::OutputMeterControl;

namespace {

constexpr double kMsPerSecond = 1000.0;
constexpr const char* kStatusSeparator = " \xC2\xB7 "; // a blank, U+00B7 MIDDLE DOT, a blank

// One step's failure (out of memory, a host function that throws) must not keep the later steps,
// or the next tick, from running.
template <typename Step>
void RunStep(Step step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

// The control with this tag when it is of the expected kind, else null (no editor, or a layout without it).
template <typename Control>
Control* TaggedControl(const IGraphics* ui, int tag) {
  return ui ? dynamic_cast<Control*>(ui->GetControlWithTag(tag)) : nullptr;
}

// Rebuilding now would pull the controls away from under the user: an open text entry, popup menu
// or message box, or a control held with the mouse.
bool UserIsInteracting(const IGraphics& ui) {
  return ui.ControlIsCaptured() || ui.GetControlInTextEntry() || ui.GetControlInPopupMenu() || ui.HasKeyboardUser();
}

const char* InputKindText(InputMode mode, bool monoDetected) {
  if (mode == InputMode::kLeftOnly) return "left channel only";
  return monoDetected ? "mono in" : "stereo in";
}

} // namespace

void QuellmoorDelay::OnIdle() {
  if (mInIdle) return;
  mInIdle = true;
  RunStep([this] {
    // The block processing then starts from a clean state once the host lets audio through again.
    if (GetBypassed()) mAudioShared.resetRequest.store(true);
  });
  RunStep([this] { TakeTappedTime(); });
  RunStep([this] { ReleaseTap(); });
  RunStep([this] { mEditorWindow.RefreshPlatformScale(); });
  RunStep([this] { FollowTrackColor(); });
  RunStep([this] { UpdateLinkedControls(); });
  RunStep([this] { FeedRepeatsDisplay(); });
  RunStep([this] { UpdateMeter(); });
  RunStep([this] { RestyleEditor(); });
  RunStep([this] { UpdateTitle(); });
  // A confirmed save runs first; the modified check then takes the saved preset as its reference.
  RunStep([this] { mPresets.RunPendingPresetSave(); });
  RunStep([this] { mPresets.CheckPresetModified(); });
  RunStep([this] { UpdateStatus(); });
  mInIdle = false;
}

void QuellmoorDelay::TakeTappedTime() {
  const double intervalSeconds = mAudioShared.tappedInterval.exchange(-1.0);
  // With Sync on the tap is dropped: tap tempo does not change note values.
  if (!(intervalSeconds > 0.0) || SwitchIsOn(ParamValue(kSync))) return;
  const iplug::IParam& timeL = *GetParam(kTimeL);
  const iplug::IParam& timeR = *GetParam(kTimeR);
  const double leftMs = std::clamp(intervalSeconds * kMsPerSecond, timeL.GetMin(), timeL.GetMax());
  if (SwitchIsOn(ParamValue(kLink))) {
    ChangeParamFromUI(kTimeL, leftMs); // the right side follows through Link
    return;
  }
  // The right time keeps its ratio to the left one.
  const double rightMs = std::clamp(leftMs * timeR.Value() / timeL.Value(), timeR.GetMin(), timeR.GetMax());
  ChangeParamFromUI(kTimeL, leftMs);
  ChangeParamFromUI(kTimeR, rightMs);
}

void QuellmoorDelay::ReleaseTap() {
  // So that the next press, from the editor or from automation, is a rising edge again.
  if (SwitchIsOn(ParamValue(kTap))) ChangeParamFromUI(kTap, 0.0);
}

void QuellmoorDelay::FollowTrackColor() {
  // The host's track functions belong to its own UI thread; the module's timer thread, which ticks
  // only while no editor is open, leaves them alone; the first tick on the editor's run loop catches up.
  if (OnIdleTimerThread() || mAccentIndex.load() != kAccentDawColor) return;
  const std::optional<RgbColor> color = mTrackInfo.GetTrackColor();
  const int32_t packed = color ? (color->r << 16) | (color->g << 8) | color->b : -1;
  if (packed == mLastTrackColor) return;
  mLastTrackColor = packed;
  mRestyleRequest.store(true);
}

void QuellmoorDelay::FeedRepeatsDisplay() {
  auto* display = TaggedControl<RepeatsDisplayControl>(GetUI(), kRepeatsDisplayTag);
  if (!display) return;
  // A worker that could not be made stays empty and is made at a later tick; one whose thread could
  // not start starts it at a later request.
  if (!mRepeatsWorker) mRepeatsWorker = std::make_unique<RepeatsWorker>();
  RepeatsRequest request;
  request.settings = GetEngineSettings(mAudioShared.publishedTempo.load());
  request.driveDb = ParamValue(kDrive);
  mRepeatsWorker->Request(request);
  std::vector<RepeatInfo> repeats;
  if (mRepeatsWorker->TakeResults(display->HasRepeats(), repeats)) display->SetRepeats(std::move(repeats));
}

void QuellmoorDelay::UpdateMeter() {
  auto* meter = TaggedControl<OutputMeterControl>(GetUI(), kMeterTag);
  if (!meter) return;
  // One after the other: a block finished in between lands partly in the next tick, which the meter tolerates.
  const int32_t frames = mAudioShared.meterFrames.exchange(0);
  const double sumSquares = mAudioShared.meterSumSquares.exchange(0.0);
  const float peak = mAudioShared.meterPeak.exchange(0.f);
  meter->UpdateLevels(peak, frames > 0 ? static_cast<float>(sumSquares / frames) : 0.f);
}

void QuellmoorDelay::RestyleEditor() {
  IGraphics* ui = GetUI();
  if (!ui) {
    TakeRestyleRequest(); // the layout runs anyway when the editor opens
    return;
  }
  if (UserIsInteracting(*ui)) return; // the request stays for a later tick
  if (!TakeRestyleRequest()) return;
  ForgetLinkedControls(); // no pointer into the controls about to go may survive them
  ui->RemoveAllControls();
  LayoutUI(ui); // the layout picks up the new accent colour
  SendCurrentParamValuesFromDelegate();
  ui->SetAllControlsDirty();
}

void QuellmoorDelay::UpdateTitle() {
  if (OnIdleTimerThread()) return; // as for the track colour
  std::string title = mTrackInfo.GetTrackTitle();
  if (title == mLastTitle) return;
  mLastTitle = std::move(title);
  if (auto* control = TaggedControl<ITextControl>(GetUI(), kTitleTag))
    control->SetStr(mLastTitle.empty() ? product::kTitleText : mLastTitle.c_str());
}

void QuellmoorDelay::UpdateStatus() {
  // Without the control the status is not remembered, so the next tick tries again.
  auto* control = TaggedControl<ITextControl>(GetUI(), kStatusTag);
  if (!control) return;
  std::string text = product::kPluginName;
  text += ' ';
  text += product::kVersionText;
  text += kStatusSeparator;
  text += std::to_string(GetLatency());
  text += " samples latency";
  text += kStatusSeparator;
  text += InputKindText(mAudioShared.inputMode.load(), mAudioShared.monoDetected.load());
  if (text == mLastStatus) return;
  control->SetStr(text.c_str());
  mLastStatus = std::move(text);
}
