// The Output knob's widget, bubble, Alt-click and typed entry.
#include "OutputKnobControl.h"

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"
#include "NumberFormat.h"
#include "TypedValue.h"

#include <cmath>
#include <string>

namespace pelloquine::controls {

using namespace iplug::igraphics;

namespace {

// Draws a knob confined to a small square at the bottom centre of its bounds, with a value bubble
// above it while the pointer is over it or a drag runs. OnResize sets the square, and both the
// bubble and the text entry are placed from its top edge. A plain press sets mDragging and a
// release or double-click clears it, so the bubble stays up when the pointer leaves the square
// during a drag. Typed text comes back through OnTextEntryCompletion.
constexpr int kEntryLength = 16;

// "0.0 dB" near zero, else the sign ('+' or U+2212) and one decimal.
std::string BubbleText(double valueDb) {
  // The limit matches the rounding to one decimal: 0.04 would print as 0.0 and so gets no sign,
  // while 0.06 gives "+0.1 dB".
  if (std::fabs(valueDb) < 0.05) return "0.0 dB";
  return (valueDb > 0.0 ? "+" : "\xE2\x88\x92") + iplug::FormatFixed(std::fabs(valueDb), 1) + " dB";
}

} // namespace

OutputKnobControl::OutputKnobControl(const IRECT& bounds, int paramIdx, const IVStyle& knobStyle, const Style& style)
    : IVKnobControl(bounds, paramIdx, "", knobStyle, false, false, -135.f, 135.f, 0.f, EDirection::Vertical, 4.0, 2.f),
      mOutputStyle(style) {}

void OutputKnobControl::OnResize() {
  IVKnobControl::OnResize();
  const float cx = mRECT.MW();
  // Replaces what the base layout set, so it has to follow that call. With the centre at x = 50
  // the square spans 39 to 61.
  const IRECT widget(cx - 0.5f * kWidgetSize, mRECT.B - kWidgetSize, cx + 0.5f * kWidgetSize, mRECT.B);
  mWidgetBounds = widget;
  mTargetRECT = widget;
  mMouseIsOver = false;
}

void OutputKnobControl::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius) {
  // The track covers the knob's whole sweep and goes down first, so that what the base class draws
  // lies on top of it.
  if (mTrackSize > 0.f) g.DrawArc(mOutputStyle.trackColor, cx, cy, radius, mAngle1, mAngle2, &mBlend, mTrackSize);
  IVKnobControl::DrawIndicatorTrack(g, angle, cx, cy, radius);
}

void OutputKnobControl::Draw(IGraphics& g) {
  DrawWidget(g);
  const iplug::IParam* param = GetParam();
  if (!(mMouseIsOver || mDragging) || !param) return;
  const float cx = mRECT.MW(), widgetTop = mWidgetBounds.T;
  const IRECT bubble(cx - 30.f, widgetTop - 24.f, cx + 30.f, widgetTop - 5.f);
  g.FillRoundRect(mOutputStyle.bubbleFill, bubble, 4.f, &mBlend);
  g.DrawRoundRect(mOutputStyle.bubbleFrame, bubble.GetPadded(-0.5f), 4.f, &mBlend, 1.f);
  g.DrawText(mOutputStyle.bubbleText.WithAlign(EAlign::Center), BubbleText(param->Value()).c_str(), bubble, &mBlend);
}

void OutputKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (mod.A) {
    // No knob press: the drag that follows moves nothing.
    SetValueToDefault();
    return;
  }
  mDragging = true;
  IVKnobControl::OnMouseDown(x, y, mod);
}

void OutputKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod) {
  mDragging = false;
  IVKnobControl::OnMouseUp(x, y, mod);
}

void OutputKnobControl::OnMouseDblClick(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  const int paramIdx = GetParamIdx();
  IGraphics* ui = GetUI();
  if (paramIdx == kNoParameter || !ui || !GetDelegate()) return;
  mDragging = false;
  const std::string display = GetDelegate()->ParamDisplay(paramIdx);
  const float cx = mRECT.MW(), widgetTop = mWidgetBounds.T;
  const IRECT entry(cx - 32.f, widgetTop - 25.f, cx + 32.f, widgetTop - 5.f);
  // An entry that is already open stays as it is; a second one is not started over it.
  if (ui->GetControlInTextEntry()) return;
  SetTextEntryLength(kEntryLength);
  ui->CreateTextEntry(*this, mOutputStyle.entryText, entry, display.c_str(), -1);
}

void OutputKnobControl::OnMouseOut() {
  mValueMouseOver = false;
  IVKnobControl::OnMouseOut();
  SetDirty(false); // the bubble goes at once
}

void OutputKnobControl::OnTextEntryCompletion(const char* str, int /*valIdx*/) {
  // The text is passed on as typed; the SetDirty(false) after it asks for a repaint without
  // sending the parameter value again.
  typed_value::ApplyTypedValue(this, GetParamIdx(), str, false);
  SetDirty(false);
}

} // namespace pelloquine::controls
