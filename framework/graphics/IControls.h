// The framework's stock controls: panel, text, caption, SVG, and the vector knob with its style.
#pragma once

#include "IControl.h"
#include "ISVG.h"

#include <string>

namespace iplug::igraphics {

inline const IColor DEFAULT_BGCOLOR = COLOR_TRANSPARENT;

// A filled rectangle; ignores the mouse.
class IPanelControl : public IControl {
public:
  IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame = false);
  void Draw(IGraphics& g) override;

private:
  IPattern mPattern;
  bool mDrawFrame;
};

// A line of text over a background colour; ignores the mouse.
class ITextControl : public IControl {
public:
  ITextControl(const IRECT& bounds, const char* str = "", const IText& text = DEFAULT_TEXT,
               const IColor& bgColor = DEFAULT_BGCOLOR, bool setBoundsBasedOnStr = false);
  void Draw(IGraphics& g) override;
  void OnInit() override;
  // Marks the control dirty only when the text changed.
  virtual void SetStr(const char* str);
  const char* GetStr() const { return mStr.c_str(); }

protected:
  std::string mStr;
  IColor mBGColor;
  bool mSetBoundsBasedOnStr;
};

// A text showing its parameter's display text; a press prompts for a new value.
class ICaptionControl : public ITextControl {
public:
  ICaptionControl(const IRECT& bounds, int paramIdx, const IText& text = DEFAULT_TEXT,
                  const IColor& bgColor = DEFAULT_BGCOLOR, bool showParamLabel = true);
  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnResize() override;

protected:
  // The text drawn for the current value: display text, then " " and the label when there is one.
  std::string CaptionText() const;
  bool IsListed() const;

  bool mShowParamLabel;
  IRECT mTriangleRect;
};

// An SVG document fitted into the rectangle, top-left anchored.
class ISVGControl : public IControl {
public:
  ISVGControl(const IRECT& bounds, const ISVG& svg);
  void Draw(IGraphics& g) override;
  void SetSVG(const ISVG& svg) {
    mSVG = svg;
    SetDirty(false);
  }

private:
  ISVG mSVG;
};

// --- Vector controls.

enum EVColor { kBG = 0, kFG, kPR, kFR, kHL, kSH, kX1, kX2, kX3, kNumVColors };
enum class EDirection { Vertical, Horizontal };
enum class EOrientation { North, East, South, West };

struct IVColorSpec {
  IColor mColors[kNumVColors] = {IColor(0, 0, 0, 0),      IColor(255, 200, 200, 200), IColor(255, 240, 240, 240),
                                 IColor(255, 70, 70, 70), IColor(10, 0, 0, 0),        IColor(60, 0, 0, 0),
                                 IColor(255, 0, 0, 0),    IColor(255, 0, 255, 0),     IColor(255, 0, 0, 255)};
  const IColor& GetColor(EVColor color) const { return mColors[color]; }
};

struct IVStyle {
  bool showLabel = true;
  bool showValue = true;
  IVColorSpec colorSpec;
  IText labelText = IText(19.f, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Top);
  IText valueText = IText(14.f, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Bottom);
  bool hideCursor = true;
  bool drawFrame = true;
  bool drawShadows = true;
  bool emboss = false;
  float roundness = 0.f;
  float frameThickness = 1.f;
  float shadowOffset = 3.f;
  float widgetFrac = 1.f;
  float angle = 0.f;
  EOrientation labelOrientation = EOrientation::North;

  IVStyle WithColor(EVColor which, const IColor& color) const {
    IVStyle s = *this;
    s.colorSpec.mColors[which] = color;
    return s;
  }
  IVStyle WithDrawFrame(bool v) const {
    IVStyle s = *this;
    s.drawFrame = v;
    return s;
  }
  IVStyle WithDrawShadows(bool v) const {
    IVStyle s = *this;
    s.drawShadows = v;
    return s;
  }
  IVStyle WithShowLabel(bool v) const {
    IVStyle s = *this;
    s.showLabel = v;
    return s;
  }
  IVStyle WithShowValue(bool v) const {
    IVStyle s = *this;
    s.showValue = v;
    return s;
  }
  IVStyle WithHideCursor(bool v) const {
    IVStyle s = *this;
    s.hideCursor = v;
    return s;
  }
  IVStyle WithWidgetFrac(float v) const {
    IVStyle s = *this;
    s.widgetFrac = v;
    return s;
  }
  IVStyle WithRoundness(float v) const {
    IVStyle s = *this;
    s.roundness = v;
    return s;
  }
  IVStyle WithFrameThickness(float v) const {
    IVStyle s = *this;
    s.frameThickness = v;
    return s;
  }
  IVStyle WithLabelText(const IText& t) const {
    IVStyle s = *this;
    s.labelText = t;
    return s;
  }
  IVStyle WithValueText(const IText& t) const {
    IVStyle s = *this;
    s.valueText = t;
    return s;
  }
  IVStyle WithEmboss(bool v) const {
    IVStyle s = *this;
    s.emboss = v;
    return s;
  }
};

inline const IVStyle DEFAULT_STYLE{};

// The style and widget geometry of a vector control (label and value are not drawn here).
class IVectorBase {
public:
  explicit IVectorBase(const IVStyle& style) : mStyle(style) {}
  virtual ~IVectorBase() = default;
  const IColor& GetColor(EVColor color) const { return mStyle.colorSpec.GetColor(color); }
  void SetStyle(const IVStyle& style) { mStyle = style; }

protected:
  IRECT MakeWidgetBounds(const IRECT& bounds) const { return bounds.GetScaledAboutCentre(mStyle.widgetFrac); }

  IVStyle mStyle;
  IRECT mWidgetBounds;
};

// A knob's mouse handling: vertical or horizontal drag between its own press and release,
// double-click to default, a wheel step.
class IKnobControlBase : public IControl {
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction = EDirection::Vertical,
                   double gearing = 4.0);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

protected:
  // The drag length for the full range, before gearing.
  virtual float DragLength() const;

  EDirection mDirection;
  double mGearing;
  bool mMouseDown = false;
  double mDragValue = 0.0;
};

class IVKnobControl : public IKnobControlBase, public IVectorBase {
public:
  IVKnobControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                bool valueIsEditable = false, bool valueInWidget = false, float a1 = -135.f, float a2 = 135.f,
                float aAnchor = -135.f, EDirection direction = EDirection::Vertical, double gearing = 4.0,
                float trackSize = 2.f);

  void Draw(IGraphics& g) override;
  virtual void DrawWidget(IGraphics& g);
  virtual void DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius);
  virtual void DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius);
  void OnResize() override;
  bool IsHit(float x, float y) const override { return mWidgetBounds.Contains(x, y); }

protected:
  float DragLength() const override;
  float TrackRadius() const { return 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H()) - 0.5f * mTrackSize; }
  float ValueAngle() const { return mAngle1 + static_cast<float>(GetValue()) * (mAngle2 - mAngle1); }

  std::string mLabel;
  float mAngle1, mAngle2, mAnchorAngle;
  float mTrackSize;
  float mTrackToHandleDistance = 4.f;
  float mInnerPointerFrac = 0.1f;
  float mOuterPointerFrac = 1.f;
  float mPointerThickness = 2.5f;
  bool mValueMouseOver = false;
};

} // namespace iplug::igraphics
