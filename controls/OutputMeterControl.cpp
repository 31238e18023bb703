// The output meter's ballistics (peak falling at 20 dB/s, 1.5 s hold, 0.3 s RMS) and its drawing.
#include "OutputMeterControl.h"

#include "IGraphics.h"
#include "NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace pelloquine::controls::limiter_panel {

using namespace iplug::igraphics;

namespace {

// Turns peak and mean-square readings into a falling peak, a held peak and a smoothed RMS level,
// and paints them as a vertical bar. UpdateLevels does all the time-dependent work and stores the
// results together with the last marker and band. Draw paints from that state and asks only the
// marker callback afresh, so extra repaints do not speed up the fall. YOf maps dB to pixels for
// everything placed along the bar.
constexpr float kFloorDb = -60.f;
constexpr float kFallDbPerSecond = 20.f;
constexpr float kHoldSeconds = 1.5f;
constexpr float kRmsTimeConstantSeconds = 0.3f;
constexpr float kRedrawStepDb = 0.01f;
constexpr float kDefaultRangeDb = 30.f;
constexpr const char* kMinus = "\xE2\x88\x92"; // U+2212

float DbOf(float amplitude) { return amplitude > 1e-6f ? 20.f * std::log10(amplitude) : kFloorDb; }

IColor WithAlpha(const IColor& c, int alpha) { return IColor(alpha, c.R, c.G, c.B); }

} // namespace

// Compared in single precision, so -0.05 reads "0.0" and -59.5 reads "-inf".
std::string OutputMeterControl::HoldValueText(float holdDb) {
  if (holdDb <= -59.5f) return "-inf";
  // The number is formatted without its sign and the minus is put in front: -12.34 gives U+2212
  // followed by "12.3".
  if (holdDb < -0.05f) return kMinus + iplug::FormatFixed(-holdDb, 1);
  return iplug::FormatFixed(holdDb > 0.f ? holdDb : 0.f, 1); // never "-0.0"
}

OutputMeterControl::OutputMeterControl(const IRECT& bounds, const IRECT& barRect, const IColor& accent,
                                       const IText& captionText, const IText& valueText, const IText& tickText,
                                       Config config, SteadyClock clock)
    : IControl(bounds),
      mBarRect(barRect),
      mAccent(accent),
      mCaptionText(captionText),
      mValueText(valueText),
      mTickText(tickText),
      mConfig(std::move(config)),
      mClock(std::move(clock)) {
  // Written as a negated comparison so that NaN is replaced too. YOf divides by this range, so it
  // must be above zero.
  if (!(mConfig.rangeDb > 0.f)) mConfig.rangeDb = kDefaultRangeDb;
  mLastRmsTime = mLastPeakTime = mClock();
  SetIgnoreMouse(true);
}

void OutputMeterControl::UpdateLevels(float peak, float meanSquare) {
  const SteadyTimePoint now = mClock();
  // Elapsed time is limited to 0 to 1 s, so after a stall of 5 s the peak falls by 20 dB at most
  // in one step.
  const float dtRms = std::clamp(static_cast<float>(SecondsBetween(mLastRmsTime, now)), 0.f, 1.f);
  mLastRmsTime = now;
  float inDb = std::max(kFloorDb, DbOf(peak));
  const float dtPeak = std::clamp(static_cast<float>(SecondsBetween(mLastPeakTime, now)), 0.f, 1.f);
  mLastPeakTime = now;
  // An infinite peak would never fall again, because infinity minus any fall is still infinity.
  if (!std::isfinite(inDb)) inDb = kFloorDb;

  mHoldAgeSeconds += dtPeak;
  // The highest of three levels wins. From -6 dB, 0.1 s later the fallen peak is -8 dB; an input
  // of -7 dB then sets the bar to -7 dB.
  const float newPeak = std::max({kFloorDb, mPeakDb - kFallDbPerSecond * dtPeak, inDb});
  float newHold = mHoldDb;
  // Equality counts as well, so a steady peak keeps restarting the hold time. After a single peak
  // of -6 dB followed by silence, the line stays for 1.5 s while the bar drops to about -36 dB,
  // then jumps down to the bar.
  if (newPeak >= mHoldDb) {
    mHoldAgeSeconds = 0.f;
    newHold = newPeak;
  } else if (mHoldAgeSeconds > kHoldSeconds) {
    newHold = newPeak; // the age stays, so the line follows the falling peak from now on
  }
  // Must come before the two assignments below, which overwrite the old levels it compares with.
  bool changed = std::fabs(newPeak - mPeakDb) > kRedrawStepDb || std::fabs(newHold - mHoldDb) > kRedrawStepDb;
  mPeakDb = newPeak;
  mHoldDb = newHold;

  // An infinite or NaN mean square is skipped like a missing one: it would stick in the filter.
  if (mConfig.showRms && meanSquare >= 0.f && std::isfinite(meanSquare)) {
    const float oldDb = DbOf(std::sqrt(mRmsMeanSquare));
    // A one-pole filter whose step depends on the elapsed time, so the smoothing hardly depends on
    // how often it is called: after 0.3 s about 63 % of the gap to a constant input is closed.
    const float next =
        mRmsMeanSquare + (meanSquare - mRmsMeanSquare) * (1.f - std::exp(-dtRms / kRmsTimeConstantSeconds));
    mRmsMeanSquare = std::isfinite(next) ? next : 0.f;
    changed = changed || std::fabs(DbOf(std::sqrt(mRmsMeanSquare)) - oldDb) > kRedrawStepDb;
  }

  const float marker = mConfig.marker ? mConfig.marker() : 0.f;
  const std::optional<std::pair<float, float>> band = mConfig.band ? mConfig.band() : std::nullopt;
  // The band is unchanged if it was shown before with exactly the same ends, or if it was absent
  // before and still is.
  const bool bandSame =
      band ? mLastBandShown && band->first == mLastBandLowDb && band->second == mLastBandHighDb : !mLastBandShown;
  if (!changed && marker == mLastMarkerDb && bandSame) return;
  mLastMarkerDb = marker;
  mLastBandShown = band.has_value();
  if (band) {
    mLastBandLowDb = band->first;
    mLastBandHighDb = band->second;
  }
  SetDirty(false);
}

float OutputMeterControl::YOf(float db) const {
  // With a 30 dB range, -12 dB lies 0.4 of the height below the top. Levels above 0 dB or below
  // the range stick to the ends of the bar.
  return mBarRect.T + mBarRect.H() * std::clamp(-db / mConfig.rangeDb, 0.f, 1.f);
}

void OutputMeterControl::Draw(IGraphics& g) {
  const IRECT& bar = mBarRect;
  const float cx = bar.MW();
  const float bottomDb = -mConfig.rangeDb;
  g.FillRect(mTrackColor, bar, &mBlend);
  // The higher dB value has the smaller y, so it is the top edge of the bracket.
  if (mLastBandShown) DrawRangeBracket(g, bar, YOf(mLastBandHighDb), YOf(mLastBandLowDb), mAccent, &mBlend);
  // With RMS shown, the peak bar is fainter because the stronger RMS bar is painted over its lower
  // part.
  if (mPeakDb > bottomDb)
    g.FillRect(WithAlpha(mAccent, mConfig.showRms ? 81 : 229), IRECT(bar.L, YOf(mPeakDb), bar.R, bar.B), &mBlend);
  if (mConfig.showRms) {
    const float rmsDb = DbOf(std::sqrt(mRmsMeanSquare));
    if (rmsDb > bottomDb) g.FillRect(WithAlpha(mAccent, 229), IRECT(bar.L, YOf(rmsDb), bar.R, bar.B), &mBlend);
  }
  if (mHoldDb > bottomDb) {
    const float yh = YOf(mHoldDb);
    g.FillRect(mHoldColor, IRECT(bar.L, yh - 0.5f, bar.R, yh + 0.5f), &mBlend);
  }
  if (mConfig.marker) {
    const float ym = YOf(mConfig.marker());
    for (float x = bar.L - 4.f; x < bar.R + 4.f; x += 4.f) // 2 px drawn, 2 left out
      g.DrawLine(mMarkerColor, x, ym, std::min(bar.R + 4.f, x + 2.f), ym, &mBlend, 1.f);
  }
  for (int tick : mConfig.ticksDb) {
    const float yt = YOf(static_cast<float>(tick));
    // Widening before the negation keeps even the smallest int from overflowing.
    const std::string text = tick == 0 ? "0" : kMinus + iplug::FormatInt(-static_cast<long long>(tick));
    g.DrawText(mTickText, text.c_str(), IRECT(bar.L - 30.f, yt - 6.f, bar.L - 6.f, yt + 6.f), &mBlend);
  }
  g.DrawText(mCaptionText, mConfig.label.c_str(), IRECT(cx - 20.f, bar.B + 4.f, cx + 20.f, bar.B + 16.f), &mBlend);
  g.DrawText(mValueText, HoldValueText(mHoldDb).c_str(), IRECT(cx - 22.f, bar.B + 17.f, cx + 22.f, bar.B + 29.f),
             &mBlend);
}

void OutputMeterControl::DrawRangeBracket(IGraphics& g, const IRECT& barRect, float topY, float bottomY,
                                          const IColor& color, const IBlend* blend) {
  // The negated test also turns away swapped edges and NaN.
  if (!(bottomY - topY >= 1.f)) return;
  // Alpha is replaced, not multiplied, so the caller's own alpha has no effect on the bracket.
  const IColor solid = WithAlpha(color, 255);
  g.FillRect(WithAlpha(color, 61), IRECT(barRect.L, topY, barRect.R, bottomY), blend);
  g.FillRect(solid, IRECT(barRect.R + 3.f, topY, barRect.R + 8.f, topY + 2.f), blend);
  g.FillRect(solid, IRECT(barRect.R + 3.f, bottomY - 2.f, barRect.R + 8.f, bottomY), blend);
  g.FillRect(solid, IRECT(barRect.R + 6.f, topY, barRect.R + 8.f, bottomY), blend);
}

} // namespace pelloquine::controls::limiter_panel
