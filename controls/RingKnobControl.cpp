// The ring knob's sweep ring, activity arc and activity redraw rule.
#include "RingKnobControl.h"

#include "IGraphics.h"

#include <cmath>
#include <utility>

namespace pelloquine::controls {

using namespace iplug::igraphics;

namespace {

constexpr float kMinDrawnActivity = 0.002f;
// Smaller moves cost no redraw, so an idle Duck knob costs nothing.
constexpr float kActivityRedrawStep = 0.001f;

// Below 0 and NaN give 0, above 1 gives 1.
float ActivityLevel(float v) {
  if (!(v > 0.f)) return 0.f;
  return v > 1.f ? 1.f : v;
}

} // namespace

RingKnobControl::RingKnobControl(const IRECT& bounds, int paramIdx, const IVStyle& style, float anchorAngle,
                                 const IColor& trackColor)
    : IVKnobControl(bounds, paramIdx, "", style, false, false, -135.f, 135.f, anchorAngle, EDirection::Vertical, 4.0,
                    2.f),
      mTrackColor(trackColor) {}

void RingKnobControl::SetActivity(std::function<float()> activity, const IColor& activityColor) {
  mActivity = std::move(activity);
  mActivityColor = activityColor;
}

bool RingKnobControl::IsDirty() {
  if (mActivity) {
    const float v = ActivityLevel(mActivity());
    // A fall to exactly 0 always redraws, so the arc never lingers at a small level.
    if (v != mActivityLevel && (v == 0.f || std::fabs(v - mActivityLevel) > kActivityRedrawStep)) {
      mActivityLevel = v;
      SetDirty(false);
    }
  }
  return IVKnobControl::IsDirty();
}

void RingKnobControl::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius) {
  if (mTrackSize > 0.f) g.DrawArc(mTrackColor, cx, cy, radius, mAngle1, mAngle2, &mBlend, mTrackSize);
  IVKnobControl::DrawIndicatorTrack(g, angle, cx, cy, radius);
  if (mActivityLevel > kMinDrawnActivity) {
    // In the gap between the track and the handle, growing back from the end of the sweep.
    const float inner = radius - mTrackToHandleDistance;
    const float outer = radius - 0.5f * mTrackSize;
    g.DrawArc(mActivityColor, cx, cy, 0.5f * (inner + outer), mAngle2 - (mAngle2 - mAngle1) * mActivityLevel, mAngle2,
              &mBlend, 0.5f * (outer - inner));
  }
}

} // namespace pelloquine::controls
