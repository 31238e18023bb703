// The stock controls.
#include "IControls.h"

#include "IGEditorDelegate.h"
#include "IGraphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace iplug::igraphics {

// --- IPanelControl

IPanelControl::IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame)
    : IControl(bounds), mPattern(pattern), mDrawFrame(drawFrame) {
  SetIgnoreMouse(true);
}

void IPanelControl::Draw(IGraphics& g) {
  g.FillRect(mPattern.color, mRECT, &mBlend);
  if (mDrawFrame) g.DrawRect(COLOR_LIGHT_GRAY, mRECT, &mBlend);
}

// --- ITextControl

ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& text, const IColor& bgColor,
                           bool setBoundsBasedOnStr)
    : IControl(bounds), mStr(str ? str : ""), mBGColor(bgColor), mSetBoundsBasedOnStr(setBoundsBasedOnStr) {
  // mText is a member of the base class, so it cannot be set in the initialiser list.
  mText = text;
  SetIgnoreMouse(true);
}

void ITextControl::OnInit() {
  // Measuring needs the graphics object, which is null during construction, so the fitting waits
  // for OnInit. Empty text keeps the rectangle it was given.
  if (mSetBoundsBasedOnStr && GetUI() && !mStr.empty()) {
    IRECT bounds = mRECT;
    GetUI()->MeasureText(mText, mStr.c_str(), bounds);
    SetTargetAndDrawRECTs(bounds);
  }
}

void ITextControl::SetStr(const char* str) {
  // A null pointer counts as empty text.
  const std::string next = str ? str : "";
  if (next != mStr) {
    mStr = next;
    SetDirty(false);
  }
}

void ITextControl::Draw(IGraphics& g) {
  g.FillRect(mBGColor, mRECT, &mBlend);
  // The text is left out while this control is being edited, so it does not show behind the text
  // entry.
  if (!mStr.empty() && g.GetControlInTextEntry() != this) g.DrawText(mText, mStr.c_str(), mRECT, &mBlend);
}

// --- ICaptionControl

ICaptionControl::ICaptionControl(const IRECT& bounds, int paramIdx, const IText& text, const IColor& bgColor,
                                 bool showParamLabel)
    : ITextControl(bounds, "", text, bgColor), mShowParamLabel(showParamLabel) {
  SetParamIdx(paramIdx);
  // Undoes what the ITextControl constructor set, since a caption has to receive presses in order
  // to prompt.
  SetIgnoreMouse(false);
  mDblAsSingleClick = true;
  mDisablePrompt = false;
}

bool ICaptionControl::IsListed() const {
  return GetDelegate() && GetParamIdx() != kNoParameter && GetDelegate()->ParamIsListed(GetParamIdx());
}

std::string ICaptionControl::CaptionText() const {
  const IGEditorDelegate* delegate = GetDelegate();
  const int param = GetParamIdx();
  // Without a parameter the caption shows whatever SetStr stored.
  if (!delegate || param == kNoParameter) return mStr;
  // A display text of "-6.0" with the label "dB" is drawn as "−6.0 dB". A text such as "-inf"
  // keeps its ASCII hyphen, because a digit or a dot must follow the sign.
  std::string text = delegate->ParamDisplay(param);
  // Editor numbers use the typographic minus; host texts and entry prefills keep ASCII.
  if (!text.empty() && text[0] == '-' && text.size() > 1 &&
      (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.'))
    text.replace(0, 1, "\xE2\x88\x92");
  if (mShowParamLabel) {
    const std::string label = delegate->ParamLabel(param);
    if (!label.empty()) text += " " + label;
  }
  return text;
}

void ICaptionControl::Draw(IGraphics& g) {
  // ITextControl::Draw reads mStr, so it is refreshed first. On a bound caption, text given to
  // SetStr therefore lasts only until the next draw.
  mStr = CaptionText();
  ITextControl::Draw(g);
  if (IsListed()) {
    const IRECT& t = mTriangleRect;
    // The marker scales with the text: size 20 gives a triangle 10 wide and 6.6 high, centred in
    // mTriangleRect with its flat edge at cy - 3.3 and its tip at cy + 3.3.
    const float w = 0.5f * mText.mSize, h = 0.33f * mText.mSize;
    const float cx = t.MW(), cy = t.MH();
    const IBlend half(EBlend::Default, 0.5f);
    if (mMouseIsOver)
      g.FillTriangle(COLOR_WHITE, cx - 0.5f * w, cy - 0.5f * h, cx + 0.5f * w, cy - 0.5f * h, cx, cy + 0.5f * h);
    else
      g.FillTriangle(COLOR_BLACK, cx - 0.5f * w, cy - 0.5f * h, cx + 0.5f * w, cy - 0.5f * h, cx, cy + 0.5f * h, &half);
  }
}

void ICaptionControl::OnResize() {
  const float size = mText.mSize;
  // The marker's strip is as wide as the text size and moves to the left for Far-aligned text, so
  // that the two stay apart.
  mTriangleRect = mText.mAlign == EAlign::Far ? mRECT.GetFromLeft(size) : mRECT.GetFromRight(size);
  SetDirty(false);
}

void ICaptionControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& mod) {
  // Replaces the base handler, so a left press prompts as well as a right one.
  if (mod.L || mod.R) PromptUserInput(mRECT);
}

// --- ISVGControl

ISVGControl::ISVGControl(const IRECT& bounds, const ISVG& svg) : IControl(bounds), mSVG(svg) {}

void ISVGControl::Draw(IGraphics& g) { g.DrawSVG(mSVG, mRECT, &mBlend); }

// --- IKnobControlBase

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

float IKnobControlBase::DragLength() const { return mDirection == EDirection::Vertical ? mRECT.H() : mRECT.W(); }

void IKnobControlBase::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  mMouseDown = true;
  // The drag gathers its movement here rather than in the control's value, which may be snapped to
  // a parameter step.
  mDragValue = GetValue();
  SetDirty(false);
}

void IKnobControlBase::OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  mMouseDown = false;
  // The value is sent again on release, and the action function runs, even when no drag took
  // place.
  SetDirty(true);
}

void IKnobControlBase::OnMouseDrag(float /*x*/, float /*y*/, float dX, float dY, const IMouseMod& mod) {
  // Only between this knob's own press and release: a left-over drag value must never jump in.
  if (!mMouseDown) return;
  // More gearing means finer control. With a drag length of 50 and gearing 4, the full range takes
  // 200 units of travel, so moving 10 adds 0.05; with S or C held it takes 2000 and the same move
  // adds 0.005.
  const double gearing = (mod.S || mod.C) ? mGearing * 10.0 : mGearing;
  const double length = DragLength() * gearing;
  // A control with no extent would cause a division by zero. Written this way round, the test also
  // rejects NaN.
  if (!(length > 0.0)) return;
  // y grows downwards, so the sign is turned to make an upward drag raise the value.
  const double delta = mDirection == EDirection::Vertical ? -dY : dX;
  mDragValue = std::clamp(mDragValue + delta / length, 0.0, 1.0);
  double value = mDragValue;
  const int param = GetParamIdx();
  if (param != kNoParameter && GetDelegate() && GetDelegate()->ParamIsStepped(param))
    value = GetDelegate()->ParamToNormalized(param, GetDelegate()->ParamFromNormalized(param, value));
  // Only the converted value is stored; mDragValue keeps the fraction, so many small moves can
  // still add up to the next step.
  SetValue(value);
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& mod, float d) {
  const int param = GetParamIdx();
  IGEditorDelegate* delegate = GetDelegate();
  if (param != kNoParameter && delegate && delegate->ParamIsStepped(param)) {
    // The wheel moves a stepped parameter by d whole steps, counted in its plain units rather than
    // in 0..1. SetDirty clips the converted result.
    const double plain = delegate->ParamFromNormalized(param, GetValue()) + d * delegate->ParamStep(param);
    SetValue(delegate->ParamToNormalized(param, plain));
  } else {
    // One wheel unit moves 0.50 to 0.51, or to 0.501 with S or C held.
    const double step = (mod.S || mod.C) ? 0.001 : 0.01;
    SetValue(std::clamp(GetValue() + step * d, 0.0, 1.0));
  }
  SetDirty(true);
}

// --- IVKnobControl

IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool /*valueInWidget*/, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
    : IKnobControlBase(bounds, paramIdx, direction, gearing),
      IVectorBase(style),
      mLabel(label ? label : ""),
      mAngle1(a1),
      mAngle2(a2),
      mAnchorAngle(aAnchor),
      mTrackSize(trackSize) {
  // The flags have opposite senses: the prompt is available only when the value is editable.
  mDisablePrompt = !valueIsEditable;
}

void IVKnobControl::OnResize() {
  // IsHit, DragLength and the drawing all read mWidgetBounds, so it must be recomputed whenever
  // the rectangle changes.
  mWidgetBounds = MakeWidgetBounds(mRECT);
  mTargetRECT = mRECT;
  SetDirty(false);
}

// A widget 60 wide gives a vertical length of 30, so gearing 4 spreads the full range over 120
// units of travel.
float IVKnobControl::DragLength() const {
  // The drag bounds are the widget's width by half its width.
  return mDirection == EDirection::Vertical ? 0.5f * mWidgetBounds.W() : mWidgetBounds.W();
}

void IVKnobControl::Draw(IGraphics& g) {
  g.FillRect(GetColor(kBG), mRECT, &mBlend);
  DrawWidget(g);
}

// Later shapes cover earlier ones: track, shadow, handle, hover tint, frame and then pointer, so
// the order of the calls matters.
void IVKnobControl::DrawWidget(IGraphics& g) {
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH();
  // With the default angles of -135 and 135, a value of 0.5 gives 0 and a value of 0.75 gives
  // 67.5.
  const float angle = ValueAngle();
  const float radius = TrackRadius();
  DrawIndicatorTrack(g, angle, cx, cy, radius);
  // A 40 by 40 widget with a track of 2 has a track radius of 19 and a handle radius of 15. In a
  // very small widget the result is not positive, and only the track is drawn.
  const float handleRadius = radius - mTrackToHandleDistance;
  if (handleRadius > 0.f) {
    if (mStyle.drawShadows)
      g.FillCircle(GetColor(kSH), cx + mStyle.shadowOffset, cy + mStyle.shadowOffset, handleRadius, &mBlend);
    g.FillCircle(GetColor(mMouseDown ? kPR : kFG), cx, cy, handleRadius, &mBlend);
    if (mMouseIsOver) g.FillCircle(GetColor(kHL), cx, cy, handleRadius, &mBlend);
    if (mStyle.drawFrame) g.DrawCircle(GetColor(kFR), cx, cy, handleRadius, &mBlend, mStyle.frameThickness);
    DrawPointer(g, angle, cx, cy, handleRadius);
  }
}

void IVKnobControl::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius) {
  // The value may lie on either side of the anchor, so the two angles are sorted: anchor 0 and
  // angle -60 draw from -60 to 0. A track size of zero turns the arc off.
  if (mTrackSize > 0.f)
    g.DrawArc(GetColor(kX1), cx, cy, radius, std::min(mAnchorAngle, angle), std::max(mAnchorAngle, angle), &mBlend,
              mTrackSize);
}

void IVKnobControl::DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius) {
  // The radius here is the handle's, not the track's; with 15 and the default fractions the line
  // runs from 1.5 to 15.
  g.DrawRadialLine(GetColor(kFR), cx, cy, angle, mInnerPointerFrac * radius, mOuterPointerFrac * radius, &mBlend,
                   mPointerThickness);
}

} // namespace iplug::igraphics
