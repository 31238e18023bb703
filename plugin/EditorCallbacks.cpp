// The editor's callbacks into the plug-in, and the time rows that follow Sync and Link.
#include "EditorCallbacks.h"

#include "IControls.h"
#include "IGraphics.h"
#include "Parameters.h"
#include "QuellmoorDelay.h"
#include "SettingsMenuControl.h"

#include <algorithm>
#include <cmath>

using namespace iplug::igraphics;

namespace {

constexpr double kFallbackTempoBpm = 120.0;
// Far beyond any musical tempo; a host's absurd tempo must not squeeze the display's beat grid to nothing.
constexpr double kMaxDisplayTempoBpm = 999.0;
// Lower and upper bounds in seconds for the delay times handed to the display: 1 ms and 6000 ms.
constexpr double kMinShownDelaySec = 0.001;
constexpr double kMaxShownDelaySec = 6.0;
constexpr double kMsPerSecond = 1000.0;
constexpr double kPercentPerUnit = 100.0;

constexpr float kTitleLeft = 28.f, kTitleTop = 48.f, kTitleBottom = 82.f;
constexpr float kBypassSwitchLeft = 866.f;
constexpr float kTitleGapToBypass = 30.f;
constexpr float kTitleGapToPill = 10.f;

// Dimmed copy of TIME L in the TIME R row while linked.
constexpr float kLinkedBlendWeight = 0.45f;

// Clamps while still in seconds, then converts: 0 s is shown as 1 ms and 7.5 s as 6000 ms.
double ShownDelayMs(double seconds) { return std::clamp(seconds, kMinShownDelaySec, kMaxShownDelaySec) * kMsPerSecond; }

} // namespace

double RepeatsDisplayTempo(double publishedTempoBpm) {
  // The finite test also catches infinity, which gives 120 rather than the 999 that the cap below
  // would make of it. 1 or less gives 120, and 1500 gives 999.
  if (!std::isfinite(publishedTempoBpm) || publishedTempoBpm <= 1.0) return kFallbackTempoBpm;
  return std::min(publishedTempoBpm, kMaxDisplayTempoBpm);
}

RepeatsDisplayControl::Now MakeRepeatsNow(const QuellmoorDelay& plugin) {
  auto value = [&](int paramIdx) { return plugin.GetParam(paramIdx)->Value(); };
  RepeatsDisplayControl::Now now;
  now.active = value(kBypass) < 0.5;
  now.sync = SwitchIsOn(value(kSync));
  now.bpm = RepeatsDisplayTempo(plugin.GetAudioShared().publishedTempo.load());
  now.mixPercent = value(kMix);
  now.wobble = value(kWobble) / kPercentPerUnit;
  // The engine settings are computed from the display tempo, not the raw published one, so the
  // synced delay times and the beat grid use the same bpm.
  const EngineSettings settings = plugin.GetEngineSettings(now.bpm);
  now.timeLms = ShownDelayMs(settings.timeLeftSec);
  now.timeRms = ShownDelayMs(settings.timeRightSec);
  return now;
}

// The clock is moved into mClock before mLastChange calls it; this relies on mClock being declared
// before mLastChange in the class. Counting from construction gives a new object 250 ms before it
// can report 0.
DuckActivityValue::DuckActivityValue(const AudioThreadShared& shared, SteadyClock clock)
    : mShared(&shared), mClock(std::move(clock)), mLastChange(mClock()) {}

float DuckActivityValue::operator()() {
  const SteadyTimePoint now = mClock();
  const int32_t counter = mShared->audioBlockCounter.load();
  // Any difference counts as a new block, so a counter that wraps or restarts works too.
  if (counter != mLastCounter) {
    mLastCounter = counter;
    mLastChange = now;
  } else if (now - mLastChange > kStaleAfter) {
    // The last reduction stays in the shared field when audio stops, so without this the ring
    // would freeze at that level.
    return 0.f;
  }
  // Linear in dB: a reduction of 12 dB gives 0.5. The result is not clamped here.
  return mShared->duckReductionDb.load() / kFullScaleDb;
}

void LinkCopyLeftToRight(QuellmoorDelay& plugin) {
  constexpr std::pair<int, int> kPairs[] = {{kTimeL, kTimeR}, {kNoteL, kNoteR}};
  for (const auto& [source, target] : kPairs) {
    const iplug::IParam* sourceParam = plugin.GetParam(source);
    plugin.BeginInformHostOfParamChange(target);
    // The normalized value of the left parameter is used for the right one unchanged. This gives
    // the same plain value only because both parameters of a pair are declared with the same range
    // and shape.
    plugin.SendParameterValueFromUI(target, sourceParam->ToNormalized(sourceParam->Value()));
    plugin.EndInformHostOfParamChange(target);
  }
}

bool IsSyncOn(const QuellmoorDelay& plugin) { return SwitchIsOn(plugin.GetParam(kSync)->Value()); }

void FitTitleToUpdatePill(IGraphics* ui, const IRECT& pillRect) {
  IControl* title = ui ? ui->GetControlWithTag(QuellmoorDelay::kTitleTag) : nullptr;
  if (!title) return;
  // Without a pill the right edge is 866 - 30 = 836; a pill starting at 700 puts it at 690.
  const float right = pillRect.Empty() ? kBypassSwitchLeft - kTitleGapToBypass : pillRect.L - kTitleGapToPill;
  title->SetTargetAndDrawRECTs(IRECT(kTitleLeft, kTitleTop, right, kTitleBottom));
  ui->SetAllControlsDirty();
}

void OpenSettingsMenuAt(SettingsMenuControl& menu, const IRECT& button) { menu.BuildSettingsMenu(button); }

std::optional<std::pair<float, float>> TapeMeterRange() { return std::pair{-8.88f, -0.39f}; }

void QuellmoorDelay::ForgetLinkedControls() {
  // Drops the raw control pointers. The state -1 matches none of the real states 0 to 3, so the
  // next update with registered controls applies everything again.
  mLinkedControls = {};
  mLinkedState = -1;
}

bool QuellmoorDelay::LinkedControlIsBusy(const IGraphics& ui) const {
  // Empty slots are skipped, so this also works on a table that is not filled.
  for (const auto& row : mLinkedControls)
    for (const IControl* control : row)
      if (control && (ui.ControlIsCaptured(control) || ui.GetControlInTextEntry() == control)) return true;
  return false;
}

void QuellmoorDelay::UpdateLinkedControls() {
  const bool sync = SwitchIsOn(ParamValue(kSync));
  const bool link = SwitchIsOn(ParamValue(kLink));
  // Packs both switches into one number: 0 neither, 1 sync only, 2 link only, 3 both.
  const int32_t state = (sync ? 1 : 0) + (link ? 2 : 0);
  IGraphics* ui = GetUI();
  // The first slot stands for the whole table: the loops below use every slot without a null test,
  // so the table must be filled completely or not at all.
  if (state == mLinkedState || !ui || !mLinkedControls[0][0]) return;
  // Rebinding or hiding a control under the user's pointer or typing would pull it away mid-gesture:
  // the next tick tries again.
  if (LinkedControlIsBusy(*ui)) return;
  // Recorded only after the busy test, so a postponed change still differs from the stored state
  // on the next tick.
  mLinkedState = state;
  for (int row = 0; row < kLinkedRows; ++row) {
    for (int slot = 0; slot < kLinkedSlots; ++slot) {
      IControl* control = mLinkedControls[row][slot];
      const bool isTimeSlot = slot < 2;
      // The first two slots of a row are time controls and the rest note controls; Sync decides
      // which kind is visible.
      control->Hide(isTimeSlot ? sync : !sync);
      // Row 0 keeps its own left parameters; only the right row is rebound, dimmed and locked.
      if (row == 0) continue;
      const int paramIdx = isTimeSlot ? (link ? kTimeL : kTimeR) : (link ? kNoteL : kNoteR);
      control->SetParamIdx(paramIdx);
      // After the rebind the control still holds the old parameter's value, so it takes the
      // current one of its new parameter.
      control->SetValueFromDelegate(GetParam(paramIdx)->GetNormalized());
      control->SetBlend(IBlend(EBlend::Default, link ? kLinkedBlendWeight : 1.f));
      control->SetIgnoreMouse(link);
    }
  }
  ui->SetAllControlsDirty();
}
