// The link padlock's drawing and clicks.
#include "LinkLockControl.h"

#include "IGEditorDelegate.h"
#include "IGraphics.h"

using namespace iplug::igraphics;

// Draws a padlock whose shape and colour follow the control's value, and flips that value on left
// clicks. Single and double clicks share one toggle, which runs the callback, writes the value and
// then marks the control dirty so that the parameter follows.
LinkLockControl::LinkLockControl(const IRECT& bounds, int paramIdx, const IColor& accent, std::function<void()> onClick)
    : IControl(bounds, paramIdx), mOnColor(255, accent.R, accent.G, accent.B), mOnClick(std::move(onClick)) {
  SetTooltip("Link TIME R to TIME L");
}

void LinkLockControl::Draw(IGraphics& g) {
  const float cx = mRECT.MW(), cy = mRECT.MH();
  const bool on = GetValue() > 0.5;
  const IColor& c = on ? mOnColor : mOffColor;
  if (on) {
    const IColor connector(153, c.R, c.G, c.B);
    g.DrawLine(connector, mRECT.L, cy + 3.5f, cx - 9.f, cy + 3.5f, &mBlend, 1.f);
    g.DrawLine(connector, cx + 9.f, cy + 3.5f, mRECT.R, cy + 3.5f, &mBlend, 1.f);
  }
  const IRECT body(cx - 6.f, cy - 1.f, cx + 6.f, cy + 8.f);
  if (on) g.FillRoundRect(c, body, 1.5f, &mBlend);
  g.DrawRoundRect(c, body, 1.5f, &mBlend, 1.2f);

  g.PathClear();
  if (on) {
    g.PathMoveTo(cx - 4.f, cy - 1.f);
    g.PathLineTo(cx - 4.f, cy - 4.f);
    // The arc joins the left leg's top at cx - 4 to the right leg's top at cx + 4; both legs end
    // on the body's upper edge.
    g.PathArc(cx, cy - 4.f, 4.f, -90.f, 90.f);
    g.PathLineTo(cx + 4.f, cy - 1.f);
  } else {
    // Open: the shackle lifted and swung right, without its left leg.
    g.PathMoveTo(cx, cy - 7.f);
    g.PathArc(cx + 4.f, cy - 7.f, 4.f, -90.f, 90.f);
    g.PathLineTo(cx + 8.f, cy - 1.f);
  }
  g.PathStroke(c, 1.6f, IStrokeOptions(), &mBlend);
}

void LinkLockControl::Toggle() {
  // Runs before the value flips, so the callback still finds this control in its old state. It
  // runs when unlinking too.
  if (mOnClick) mOnClick();
  SetValue(GetValue() > 0.5 ? 0.0 : 1.0);
  SetDirty(true);
}

void LinkLockControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& mod) {
  if (mod.L) Toggle();
}

void LinkLockControl::OnMouseDblClick(float /*x*/, float /*y*/, const IMouseMod& mod) {
  // The second click of a double-click toggles again, inside its own gesture.
  IGEditorDelegate* delegate = GetDelegate();
  const int paramIdx = GetParamIdx();
  // Begin and End test the same condition, so the gesture stays paired and is left out entirely
  // without a parameter or delegate.
  if (delegate && paramIdx != kNoParameter) delegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  if (mod.L) Toggle();
  if (delegate && paramIdx != kNoParameter) delegate->EndInformHostOfParamChangeFromUI(paramIdx);
}
