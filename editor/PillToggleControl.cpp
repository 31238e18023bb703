// The pill switch's drawing and toggle.
#include "PillToggleControl.h"

#include "IGraphics.h"

using namespace iplug::igraphics;

// Draws a two-state pill with a dot and label, and flips its value on a click. The forced state is
// asked for afresh at each draw and click; it overrides the look without writing the parameter, so
// the real value shows again once it ends.
PillToggleControl::PillToggleControl(const IRECT& bounds, int paramIdx, const char* offText, const char* onText,
                                     const IText& text, float scale, const IColor& accent, bool invert)
    : IControl(bounds, paramIdx),
      mDotColor(255, accent.R, accent.G, accent.B),
      mOffText(offText ? offText : ""),
      mOnText(onText ? onText : ""),
      mScale(scale),
      mInvert(invert) {
  mText = text;
}

void PillToggleControl::Draw(IGraphics& g) {
  const bool forced = IsForced();
  const bool on = forced || GetValue() > 0.5;
  // An exclusive or: with invert set, a value of 0 lights the dot while the label is still the off
  // text.
  const bool lit = on != mInvert;
  const IBlend blend(mBlend.method, forced ? mBlend.weight * 0.55f : mBlend.weight);

  // Half the height as corner radius makes both ends semicircles.
  const float r = 0.5f * mRECT.H();
  g.FillRoundRect(mFillColor, mRECT, r, &blend);
  g.DrawRoundRect(lit ? mLitOutlineColor : mOutlineColor, mRECT, r, &blend, 1.f);
  const float x0 = mRECT.L + 0.6f * r, cy = mRECT.MH();
  g.FillEllipse(lit ? mDotColor : mOffDotColor, IRECT(x0, cy - 2.5f * mScale, x0 + 5.f * mScale, cy + 2.5f * mScale),
                &blend);
  // The label's box starts at the dot's right edge, so a larger scale leaves the text less room.
  g.DrawText(mText, (on ? mOnText : mOffText).c_str(), IRECT(x0 + 5.f * mScale, mRECT.T, mRECT.R - 0.6f * r, mRECT.B),
             &blend);
}

void PillToggleControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  // Any button toggles.
  if (IsForced()) return;
  SetValue(GetValue() > 0.5 ? 0.0 : 1.0);
  SetDirty(true);
}
