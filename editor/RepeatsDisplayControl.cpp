// Drawing of the repeats display: range and grid, lanes, the dry marker, echo bars and labels.
#include "RepeatsDisplayControl.h"

#include "IGraphics.h"
#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace iplug::igraphics;

namespace {

// Draws echoes as bars on a time axis that stretches or shrinks to fit them, left channel above
// and right below. Each draw takes one snapshot of the settings, moves the range and the bars
// towards their targets by the same time-based glide, and records whether anything is still
// moving. The dirty check reads that record and compares a fresh snapshot with the drawn one, so
// repainting stops once the picture settles. The range must be updated before the grid and echoes,
// because both map times to pixels through it.
constexpr float kAxisOffset = 58.f; // from the top to the time axis
constexpr float kLaneHeight = 46.f;
constexpr float kTimeZeroOffset = 34.f;
constexpr float kEndMargin = 14.f;
// Longest time step one redraw may advance, so a stalled editor resumes with a glide of at most
// 18% of the remaining way, not a jump.
constexpr double kMaxFrameSeconds = 0.05;
constexpr double kGlideRatePerSecond = 4.0;
constexpr double kSilentDb = -48.0; // echoes at or below this are not drawn
constexpr double kMinRangeMs = 250.0;
constexpr double kNoHighCut = std::numeric_limits<double>::infinity();
// An absurd tempo must not turn the grid into an endless or huge loop.
constexpr double kMaxGridLines = 200.0;

// Like printf("%g") in the C locale.
std::string FormatGeneral(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

// NaN counts as the lower bound, so no alpha below is ever computed from NaN.
double Clamp(double value, double lo, double hi) { return std::fmin(std::fmax(value, lo), hi); }

// Truncates: a fraction of 0.5 gives 127.
int AlphaOf(double fraction) { return static_cast<int>(255.0 * Clamp(fraction, 0.0, 1.0)); }

IColor WithAlpha(const IColor& c, int alpha) { return IColor(alpha, c.R, c.G, c.B); }

bool SameNow(const RepeatsDisplayControl::Now& a, const RepeatsDisplayControl::Now& b) {
  // Plain == on purpose: a NaN never matches, so it always redraws.
  return a.active == b.active && a.sync == b.sync && a.bpm == b.bpm && a.mixPercent == b.mixPercent &&
         a.wobble == b.wobble && a.timeLms == b.timeLms && a.timeRms == b.timeRms;
}

// Must be checked before an echo's time or level is used: a NaN or infinite value would spoil the
// range and the pixel positions.
bool Drawable(const RepeatInfo& echo) { return std::isfinite(echo.timeSec) && std::isfinite(echo.levelDb); }

} // namespace

RepeatsDisplayControl::RepeatsDisplayControl(const IRECT& bounds, const IColor& accent, const IText& labelText,
                                             const IText& smallText, NowProvider provider, SteadyClock clock)
    : IControl(bounds),
      mAccent(WithAlpha(accent, 255)),
      mLabelText(labelText),
      mSmallText(smallText),
      mProvider(std::move(provider)),
      mClock(std::move(clock)) {
  SetIgnoreMouse(true);
}

void RepeatsDisplayControl::SetRepeats(std::vector<RepeatInfo> repeats) {
  mRepeats = std::move(repeats);
  mHasRepeats = true;
  SetDirty(false);
}

// The animation flag comes first, which spares the provider call while a redraw is due anyway.
bool RepeatsDisplayControl::IsDirty() {
  if (mAnimating) return true;
  if (mProvider && !SameNow(mProvider(), mLastNow)) return true;
  return IControl::IsDirty();
}

void RepeatsDisplayControl::DrawLabel(IGraphics& g, const IText& style, const std::string& text, float x, float y,
                                      EAlign align) {
  // y acts roughly as a text baseline: the box reaches 11 above it and 2 below. Only the
  // horizontal extent depends on the alignment.
  IRECT box;
  switch (align) {
    case EAlign::Center:
      box = IRECT(x - 40.f, y - 11.f, x + 40.f, y + 2.f);
      break;
    case EAlign::Far:
      box = IRECT(x - 160.f, y - 11.f, x, y + 2.f);
      break;
    case EAlign::Near:
      box = IRECT(x, y - 11.f, x + 160.f, y + 2.f);
      break;
  }
  g.DrawText(style.WithAlign(align), text.c_str(), box, &mBlend);
}

float RepeatsDisplayControl::XOf(double timeMs) const {
  // 48 is the 34 before time zero plus the end margin of 14, so a time equal to the range lands
  // exactly on the axis end.
  const float plotWidth = mRECT.W() - 48.f;
  return mRECT.L + kTimeZeroOffset + static_cast<float>(timeMs) / static_cast<float>(mRangeMs) * plotWidth;
}

void RepeatsDisplayControl::Draw(IGraphics& g) {
  const SteadyTimePoint now = mClock();
  // The first draw counts as a full second, which covers about 98% of any glide at once.
  const double dt = mDrawnBefore ? Clamp(SecondsBetween(mLastDrawTime, now), 0.0, kMaxFrameSeconds) : 1.0;
  mLastDrawTime = now;
  mDrawnBefore = true;
  mPhaseSeconds += dt;
  // The exponential makes the glide independent of the frame rate: two 10 ms steps cover as much
  // as one of 20 ms.
  const double glide = 1.0 - std::exp(-kGlideRatePerSecond * dt);

  const Now n = CurrentNow();
  mLastNow = n;
  const IRECT& r = mRECT;
  const float y0 = r.T + kAxisOffset;
  const float x0 = r.L + kTimeZeroOffset;

  g.FillRoundRect(mBackgroundColor, r, 3.f, &mBlend);
  g.DrawRoundRect(mFrameColor, r, 3.f, &mBlend, 1.f);
  g.DrawLine(mAxisColor, x0, y0, r.R - kEndMargin, y0, &mBlend, 1.f);
  DrawLabel(g, mLabelText, "L", r.L + 10.f, y0 - 37.f, EAlign::Near);
  DrawLabel(g, mLabelText, "R", r.L + 10.f, y0 + 46.f, EAlign::Near);

  // fmax: a NaN time is passed over, so the target is never NaN.
  double longestMs = std::fmax(n.timeLms, n.timeRms);
  for (const RepeatInfo& echo : mRepeats)
    if (Drawable(echo) && echo.levelDb > kSilentDb) longestMs = std::fmax(longestMs, echo.timeSec * 1000.0);
  // Leaves 8% of room after the last echo: 500 ms gives 540, while 200 ms would give 216 and is
  // raised to 250.
  const double target = std::fmax(1.08 * longestMs, kMinRangeMs);
  // A range that went non-finite (a stray setting) starts afresh instead of staying broken.
  if (!(mRangeMs > 0.0) || !std::isfinite(mRangeMs))
    mRangeMs = target;
  else
    mRangeMs += (target - mRangeMs) * glide;
  // The glide only approaches its target, so without this tolerance of half a millisecond the
  // display would go on repainting.
  bool moving = std::fabs(mRangeMs - target) > 0.5;

  DrawGrid(g, n, y0);

  const double mix = Clamp(n.mixPercent / 100.0, 0.0, 1.0);
  // Dry and wet are both full at 50% mix. At 75% dry falls to 0.5 with wet at 1; at 25% it is the
  // reverse.
  const double dry = !n.active || mix <= 0.5 ? 1.0 : 2.0 * (1.0 - mix);
  const double wet = mix >= 0.5 ? 1.0 : 2.0 * mix;
  g.FillRoundRect(WithAlpha(mDryColor, AlphaOf(0.75 * dry + 0.15)),
                  IRECT(x0 - 1.5f, y0 - kLaneHeight, x0 + 1.5f, y0 + kLaneHeight), 1.f, &mBlend);
  DrawLabel(g, mLabelText, dry < 0.02 ? "dry off" : "dry", x0 + 5.f, y0 - 37.f, EAlign::Near);

  if (!n.active) {
    mAnimating = moving;
    return;
  }
  DrawEchoes(g, n, y0, static_cast<float>(wet), glide, moving);
  // Wobble moves the bars with time alone, so it needs continuous redraws even when every glide
  // has finished.
  mAnimating = moving || (n.wobble > 0.0 && !mRepeats.empty());
}

void RepeatsDisplayControl::DrawGrid(IGraphics& g, const Now& n, float y0) {
  double stepMs = 2000.0;
  // The floor of 1 bpm also catches zero, negative and NaN tempos; the argument order matters for
  // NaN, since std::max returns its first argument when the comparison fails.
  const double beatMs = 60000.0 / std::max(1.0, n.bpm);
  if (!n.sync) {
    // Takes the finest step that divides the range into at most nine parts: 540 ms gives 10.8
    // parts at 50 ms, so the step becomes 100 ms. Beyond 18 s it stays at 2000 ms.
    for (double candidate : {10.0, 25.0, 50.0, 100.0, 250.0, 500.0, 1000.0, 2000.0})
      if (mRangeMs / candidate <= 9.0) {
        stepMs = candidate;
        break;
      }
  } else {
    const double beats = mRangeMs / beatMs;
    // At 120 bpm a range of 540 ms is 1.08 beats, so lines fall on quarter beats, 125 ms apart.
    stepMs = beats > 16.0 ? 4.0 * beatMs : beats > 6.0 ? beatMs : beats > 2.0 ? beatMs / 2.0 : beatMs / 4.0;
  }
  if (std::isfinite(stepMs) && stepMs > 0.0 && mRangeMs / stepMs <= kMaxGridLines + 1.0) {
    // Positions as k * step, so no error accumulates along the axis.
    for (int k = 1; k * stepMs < mRangeMs; ++k) {
      const double t = k * stepMs;
      const float x = XOf(t);
      g.DrawLine(mGridColor, x, y0 - kLaneHeight, x, y0 + kLaneHeight, &mBlend, 1.f);
      std::string label;
      if (!n.sync) {
        label = t >= 1000.0 ? FormatGeneral(t / 1000.0) + " s" : FormatGeneral(t) + " ms";
      } else {
        const double beats = t / beatMs;
        // Only whole beats get a number; the tolerance absorbs the rounding of the division.
        if (std::fabs(beats - std::round(beats)) < 1e-6)
          label = iplug::FormatInt(static_cast<long long>(std::round(beats)));
      }
      if (!label.empty()) DrawLabel(g, mSmallText, label, x, mRECT.B - 6.f, EAlign::Center);
    }
  }
  if (n.sync)
    DrawLabel(g, mSmallText, "beats at " + FormatGeneral(std::round(10.0 * n.bpm) / 10.0) + " bpm",
              mRECT.R - kEndMargin, mRECT.T + 14.f, EAlign::Far);
}

// moving is only ever raised here, so a range that is still gliding keeps its flag.
void RepeatsDisplayControl::DrawEchoes(IGraphics& g, const Now& n, float y0, float wet, double glide, bool& moving) {
  const float xEnd = mRECT.R - kEndMargin;
  int labelCount = 0;
  float lastLabelX = -1e9f;
  for (const RepeatInfo& echo : mRepeats) {
    if (!Drawable(echo)) continue;
    // The offset keeps left and right echoes of equal index apart in the map, as long as indices
    // stay below 1000.
    const int key = (echo.right ? 1000 : 0) + echo.index;
    const double tMs = echo.timeSec * 1000.0;
    double xs = tMs;
    // An echo without a stored position starts right at its target; known ones glide there.
    if (const auto it = mSmoothedMs.find(key); it != mSmoothedMs.end()) {
      xs = it->second + (tMs - it->second) * glide;
      // Snapping the last 0.05 ms makes the comparison below come out equal, which lets the
      // animation end.
      if (std::fabs(xs - tMs) < 0.05) xs = tMs;
    }
    if (xs != tMs) moving = true;
    // Stored before the silence test, so echoes too quiet to draw keep their position current and
    // reappear in the right place.
    mSmoothedMs[key] = xs;
    if (echo.levelDb <= kSilentDb) continue;

    const double index = echo.index;
    // In pixels, and added after smoothing so it never enters the stored position. The rate
    // differs per index, so bars do not sway in step; the swing grows with the index and reaches
    // its cap of 4 from index 45.
    const double jitter =
        std::sin((0.37 * index + 1.7) * mPhaseSeconds + index) * std::min(0.6 * std::sqrt(index), 4.0) * n.wobble;
    const float x = XOf(xs) + static_cast<float>(jitter);
    // A bar can lie past the axis end while the range is still growing towards a longer echo.
    if (x > xEnd) continue;
    // At -24 dB a bar has half the lane height, 23, with wet at 1, and a quarter of that with wet
    // at 0.
    const float h =
        static_cast<float>(Clamp((echo.levelDb + 48.0) / 48.0, 0.0, 1.0)) * kLaneHeight * (0.75f * wet + 0.25f);
    // Full brightness from 40 x 300 Hz (12 kHz) up, or with no low-pass at all.
    const double brightness =
        echo.highCutHz == kNoHighCut ? 1.0 : Clamp(std::log(echo.highCutHz / 300.0) / std::log(40.0), 0.08, 1.0);
    const IRECT bar = echo.right ? IRECT(x - 3.f, y0, x + 3.f, y0 + h) : IRECT(x - 3.f, y0 - h, x + 3.f, y0);
    g.FillRoundRect(WithAlpha(mAccent, AlphaOf(0.82 * brightness + 0.18)), bar, 1.5f, &mBlend);

    // Labels go to the first few left echoes only, and more than 40 pixels apart so that they do
    // not run into each other. An infinite cutoff has no number to show.
    if (!echo.right && labelCount < 4 && echo.index <= 4 && std::isfinite(echo.highCutHz) && x - lastLabelX > 40.f) {
      const std::string label = echo.highCutHz >= 1000.0 ? iplug::FormatFixed(echo.highCutHz / 1000.0, 1) + "k"
                                                         : iplug::FormatFixed(echo.highCutHz, 0);
      DrawLabel(g, mSmallText, label, x, y0 - h - 4.f, EAlign::Center);
      lastLabelX = x;
      ++labelCount;
    }
  }
}
