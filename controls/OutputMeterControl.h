// A vertical dB meter: peak and RMS bars, a peak-hold line with its value, dB ticks and a bracket
// marking a dB band. Fed from outside (it measures nothing itself); UI thread only.
#pragma once

#include "IControl.h"
#include "SteadyClock.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelloquine::controls::limiter_panel {

class OutputMeterControl : public iplug::igraphics::IControl {
public:
  struct Config {
    std::string label = "OUT";
    float rangeDb = 30.f; // 0 dB at the top of the bar, -rangeDb at its bottom; 0 or less means 30
    std::vector<int> ticksDb = {0, -12, -24};
    bool showRms = false;
    std::function<float()> marker;                                // optional dB value drawn as a dashed line
    std::function<std::optional<std::pair<float, float>>()> band; // optional (low dB, high dB) bracket
  };

  OutputMeterControl(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IRECT& barRect,
                     const iplug::igraphics::IColor& accent, const iplug::igraphics::IText& captionText,
                     const iplug::igraphics::IText& valueText, const iplug::igraphics::IText& tickText, Config config,
                     iplug::igraphics::SteadyClock clock = iplug::igraphics::SystemSteadyNow);

  // The only input, every idle tick: the peak (linear amplitude) and mean square (linear; 0 when
  // nothing was measured) since the previous call. Asks for a redraw only when something visible moved.
  void UpdateLevels(float peak, float meanSquare);

  void Draw(iplug::igraphics::IGraphics& g) override;

  // The hold level as printed under the bar: "-inf", "0.0", or one decimal with U+2212 for the minus,
  // whatever the process locale.
  static std::string HoldValueText(float holdDb);

  // A "]" 3 to 8 px right of the bar over a faint band across it; nothing when under 1 px high.
  static void DrawRangeBracket(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& barRect, float topY,
                               float bottomY, const iplug::igraphics::IColor& color,
                               const iplug::igraphics::IBlend* blend);

private:
  float YOf(float db) const;

  iplug::igraphics::IRECT mBarRect;
  iplug::igraphics::IColor mAccent;
  iplug::igraphics::IText mCaptionText;
  iplug::igraphics::IText mValueText;
  iplug::igraphics::IText mTickText;
  Config mConfig;
  iplug::igraphics::SteadyClock mClock;
  float mLastMarkerDb = 0.f;
  float mLastBandLowDb = 0.f, mLastBandHighDb = 0.f;
  bool mLastBandShown = false;
  float mRmsMeanSquare = 0.f;
  iplug::igraphics::SteadyTimePoint mLastRmsTime;
  float mPeakDb = -60.f;
  float mHoldDb = -60.f;
  float mHoldAgeSeconds = 0.f;
  iplug::igraphics::SteadyTimePoint mLastPeakTime;
  iplug::igraphics::IColor mTrackColor{18, 250, 250, 250};
  iplug::igraphics::IColor mHoldColor{255, 250, 250, 250};
  iplug::igraphics::IColor mMarkerColor{255, 255, 157, 46};
};

} // namespace pelloquine::controls::limiter_panel
