// The panel that draws the predicted echo train on a time or beat grid, gliding to every new
// prediction and jittering with Wobble. UI thread only; the idle handler feeds it.
#pragma once

#include "IControl.h"
#include "RepeatInfo.h"
#include "SteadyClock.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class RepeatsDisplayControl : public iplug::igraphics::IControl {
public:
  // The settings that shape the picture; the values here are those used without a provider.
  struct Now {
    bool active = true; // not bypassed
    bool sync = true;   // beat grid instead of milliseconds
    double bpm = 120.0;
    double mixPercent = 100.0;
    double wobble = 1.0; // 0 to 2
    double timeLms = 500.0;
    double timeRms = 500.0;
  };
  using NowProvider = std::function<Now()>;

  RepeatsDisplayControl(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IColor& accent,
                        const iplug::igraphics::IText& labelText, const iplug::igraphics::IText& smallText,
                        NowProvider provider, iplug::igraphics::SteadyClock clock = iplug::igraphics::SystemSteadyNow);

  // A new prediction from the repeats worker, moved in by the idle handler.
  void SetRepeats(std::vector<RepeatInfo> repeats);
  // Whether a prediction arrived at least once (the idle handler asks the worker accordingly).
  bool HasRepeats() const { return mHasRepeats; }
  // The prediction shown, in arrival order.
  const std::vector<RepeatInfo>& Repeats() const { return mRepeats; }

  void Draw(iplug::igraphics::IGraphics& g) override;
  // True while something moves, or when the provider's snapshot changed since the last drawing.
  bool IsDirty() override;

private:
  Now CurrentNow() const { return mProvider ? mProvider() : Now(); }
  // A text in the 13 px box that every text of the display sits in: from y - 11 to y + 2.
  void DrawLabel(iplug::igraphics::IGraphics& g, const iplug::igraphics::IText& style, const std::string& text, float x,
                 float y, iplug::igraphics::EAlign align);
  void DrawGrid(iplug::igraphics::IGraphics& g, const Now& now, float y0);
  void DrawEchoes(iplug::igraphics::IGraphics& g, const Now& now, float y0, float wet, double glide, bool& moving);
  float XOf(double timeMs) const;

  iplug::igraphics::IColor mAccent;
  iplug::igraphics::IText mLabelText;
  iplug::igraphics::IText mSmallText;
  NowProvider mProvider;
  iplug::igraphics::SteadyClock mClock;
  std::vector<RepeatInfo> mRepeats;
  std::map<int, double> mSmoothedMs; // per echo, where its bar is drawn while it glides
  double mRangeMs = 0.0;             // smoothed length of the time axis; 0 = not set yet
  double mPhaseSeconds = 0.0;        // drives the wobble jitter
  bool mAnimating = false;
  bool mDrawnBefore = false;
  bool mHasRepeats = false;
  Now mLastNow;
  iplug::igraphics::SteadyTimePoint mLastDrawTime{};
  iplug::igraphics::IColor mBackgroundColor{255, 15, 15, 15};
  iplug::igraphics::IColor mFrameColor{18, 250, 250, 250};
  iplug::igraphics::IColor mAxisColor{41, 250, 250, 250};
  iplug::igraphics::IColor mGridColor{13, 250, 250, 250};
  iplug::igraphics::IColor mDryColor{255, 250, 250, 250};
};
