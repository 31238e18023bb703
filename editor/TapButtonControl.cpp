// The TAP button's taps, flash and dimmed look.
#include "TapButtonControl.h"

#include "IGEditorDelegate.h"
#include "IGraphics.h"

using namespace iplug::igraphics;

namespace {

constexpr float kDisabledBlend = 0.4f;

} // namespace

// The accent's own alpha is dropped for full opacity, and an empty clock is replaced because
// drawing and polling call it unconditionally.
TapButtonControl::TapButtonControl(const IRECT& bounds, int paramIdx, const IText& text, const IColor& accent,
                                   SteadyClock clock)
    : IControl(bounds, paramIdx),
      mAccent(255, accent.R, accent.G, accent.B),
      mClock(clock ? std::move(clock) : SteadyClock(SystemSteadyNow)) {
  mText = text;
}

// A tap during a flash restarts the 90 ms from now. SetDirty(false) asks for a redraw without
// triggering the control's action, so no value is sent from here.
void TapButtonControl::StartFlash() {
  mFlashPending = true;
  mFlashUntil = mClock() + kFlashDuration;
  SetDirty(false);
}

void TapButtonControl::Draw(IGraphics& g) {
  const IBlend blend(mBlend.method, IsDisabled() ? mBlend.weight * kDisabledBlend : mBlend.weight);
  const float r = 0.5f * mRECT.H();
  // Read once, so that fill and outline agree even if the flash runs out during the drawing.
  const bool flashing = mClock() < mFlashUntil;
  if (!flashing && mFlashPending) {
    mFlashPending = false;
    SetDirty(false);
  }
  g.FillRoundRect(flashing ? IColor(77, mAccent.R, mAccent.G, mAccent.B) : mFillColor, mRECT, r, &blend);
  g.DrawRoundRect(flashing ? mAccent : mOutlineColor, mRECT, r, &blend, 1.f);
  g.DrawText(mText, mLabel.c_str(), mRECT, &blend);
}

void TapButtonControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& mod) {
  IGEditorDelegate* delegate = GetDelegate();
  const int paramIdx = GetParamIdx();
  if (!mod.L || IsDisabled() || !delegate || paramIdx == kNoParameter) return;
  // Its own gesture, nested in the press gesture; the delegate's counting sends the host one pair.
  delegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  delegate->SendParameterValueFromUI(paramIdx, 1.0);
  delegate->EndInformHostOfParamChangeFromUI(paramIdx);
  StartFlash();
}

void TapButtonControl::SetValueFromDelegate(double value, int valIdx) {
  // The comparison needs the old value, so it comes before the base class stores the new one.
  // Going from 0 to 1 flashes; a repeated 1 does not.
  if (value > 0.5 && GetValue(valIdx) <= 0.5) StartFlash();
  IControl::SetValueFromDelegate(value, valIdx);
}

// Stays true for the whole flash, then marks the control dirty before asking the base class, so
// the same poll reports the final redraw.
bool TapButtonControl::IsDirty() {
  if (mClock() < mFlashUntil) return true;
  if (mFlashPending) {
    // One more redraw after the flash, to draw the button unlit.
    mFlashPending = false;
    SetDirty(false);
  }
  return IControl::IsDirty();
}
