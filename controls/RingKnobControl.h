// The editor's large knob: the framework's vector knob drawn over a faint ring of its whole sweep,
// with an optional activity arc in the gap between track and handle (the Duck knob's reduction).
#pragma once

#include "IControls.h"

#include <functional>

namespace pelloquine::controls {

class RingKnobControl : public iplug::igraphics::IVKnobControl {
public:
  // The anchor angle is where the value arc starts: -135 (minimum), 0 (centre) or +135 (maximum).
  RingKnobControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IVStyle& style,
                  float anchorAngle, const iplug::igraphics::IColor& trackColor);

  // The activity source is polled at every frame; its level is taken as 0..1.
  void SetActivity(std::function<float()> activity, const iplug::igraphics::IColor& activityColor);

  bool IsDirty() override;
  void DrawIndicatorTrack(iplug::igraphics::IGraphics& g, float angle, float cx, float cy, float radius) override;

private:
  iplug::igraphics::IColor mTrackColor;
  std::function<float()> mActivity;
  iplug::igraphics::IColor mActivityColor{255, 0, 0, 0};
  float mActivityLevel = 0.f;
};

} // namespace pelloquine::controls
