// The small functions the editor's layout binds to the plug-in (or to a control) and hands to its
// controls: the repeats display's snapshot, the DUCK ring's activity, the link copy, the TAP
// button's disabled state, the title's fit beside the update notice, the settings button and the
// TAPE meter's band. UI thread only.
#pragma once

#include "AudioThreadShared.h"
#include "IGraphicsStructs.h"
#include "RepeatsDisplayControl.h"
#include "SteadyClock.h"

#include <cstdint>
#include <optional>
#include <utility>

class QuellmoorDelay;
class SettingsMenuControl;

namespace iplug::igraphics {
class IGraphics;
}

// The tempo the display draws with: the published tempo, 120 when it is 1 or less or not a number,
// and at most 999 beats per minute.
double RepeatsDisplayTempo(double publishedTempoBpm);

// What the repeats display draws from: bypass, sync, tempo, mix, wobble and both delay times in
// milliseconds (1 to 6000).
RepeatsDisplayControl::Now MakeRepeatsNow(const QuellmoorDelay& plugin);

// The DUCK ring's activity level: the reported reduction over 24 dB, or 0 once no block has been
// processed for 250 ms (the host stopped the audio). Keeps its own state; one per layout run.
class DuckActivityValue {
public:
  static constexpr std::chrono::milliseconds kStaleAfter{250};
  static constexpr float kFullScaleDb = 24.f;

  explicit DuckActivityValue(const AudioThreadShared& shared,
                             iplug::igraphics::SteadyClock clock = iplug::igraphics::SystemSteadyNow);
  float operator()();

private:
  const AudioThreadShared* mShared;
  iplug::igraphics::SteadyClock mClock;
  int32_t mLastCounter = 0;
  iplug::igraphics::SteadyTimePoint mLastChange;
};

// The link lock's click: Time R takes Time L and Note R takes Note L, each as one host gesture.
void LinkCopyLeftToRight(QuellmoorDelay& plugin);

bool IsSyncOn(const QuellmoorDelay& plugin);

// The title (tag 0) ends 10 px left of the update notice's pill, or 30 px left of the bypass
// switch when no pill shows. Nothing without an editor or title.
void FitTitleToUpdatePill(iplug::igraphics::IGraphics* ui, const iplug::igraphics::IRECT& pillRect);

// The preset bar's settings button opens the settings menu below it.
void OpenSettingsMenuAt(SettingsMenuControl& menu, const iplug::igraphics::IRECT& button);

// The band the TAPE meter marks: the drive level the tape stage is made for, in dB.
std::optional<std::pair<float, float>> TapeMeterRange();
