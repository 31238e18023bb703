// A rounded switch with a dot and a label for a switch parameter (Bypass, Host Sync, Ping Pong).
// With invert the lit look follows the opposite of the value while the label still follows it.
#pragma once

#include "IControl.h"

#include <functional>
#include <string>

class PillToggleControl : public iplug::igraphics::IControl {
public:
  // `scale` sizes the dot; the dot is lit in the accent at full alpha.
  PillToggleControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* offText, const char* onText,
                    const iplug::igraphics::IText& text, float scale, const iplug::igraphics::IColor& accent,
                    bool invert);

  // While set and true the pill is drawn on, faded, and ignores clicks.
  void SetForcedOn(std::function<bool()> forcedOn) { mForcedOn = std::move(forcedOn); }

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  bool IsForced() const { return mForcedOn && mForcedOn(); }

  const iplug::igraphics::IColor mFillColor{255, 20, 20, 20};
  const iplug::igraphics::IColor mOutlineColor{56, 250, 250, 250};
  const iplug::igraphics::IColor mLitOutlineColor{107, 250, 250, 250};
  const iplug::igraphics::IColor mDotColor;
  const iplug::igraphics::IColor mOffDotColor{56, 250, 250, 250};
  const std::string mOffText;
  const std::string mOnText;
  const float mScale;
  const bool mInvert;
  std::function<bool()> mForcedOn;
};
