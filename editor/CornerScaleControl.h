// The triangular grip in the editor's bottom-right corner: dragging it scales the whole editor
// between 0.75 and 2 times its logical size, a double-click returns to 1. It keeps the corner under
// the pointer and shows the diagonal resize cursor while the mouse is over it.
#pragma once

#include "IControl.h"

class CornerScaleControl : public iplug::igraphics::IControl {
public:
  explicit CornerScaleControl(const iplug::igraphics::IRECT& bounds);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  void StartDrag();

  const float mBaseWidth = 1000.f; // the editor's logical width
  const float mMinScale = 0.75f;
  const float mMaxScale = 2.f;
  const iplug::igraphics::IColor mColor{36, 250, 250, 250};
  const iplug::igraphics::IColor mHoverColor{90, 250, 250, 250};
  float mDragStartWidth = 0.f; // window width in pixels at the press
  float mDragSum = 0.f;        // drag in window pixels since the press
  bool mCursorSet = false;
  iplug::igraphics::ECursor mSavedCursor = iplug::igraphics::ECursor::ARROW;
};
