// The padlock between the TIME L and TIME R knobs for the Link parameter: closed and in the accent
// while linked. Every click first runs the layout's callback (the copy of TIME L to TIME R).
#pragma once

#include "IControl.h"

#include <functional>

class LinkLockControl : public iplug::igraphics::IControl {
public:
  LinkLockControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IColor& accent,
                  std::function<void()> onClick);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  void Toggle();

  const iplug::igraphics::IColor mOnColor;
  const iplug::igraphics::IColor mOffColor{107, 250, 250, 250};
  std::function<void()> mOnClick;
};
