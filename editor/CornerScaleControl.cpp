// The corner grip's drag, double-click and cursor.
#include "CornerScaleControl.h"

#include "IGraphics.h"

#include <algorithm>
#include <cmath>

using namespace iplug::igraphics;

CornerScaleControl::CornerScaleControl(const IRECT& bounds) : IControl(bounds) {}

void CornerScaleControl::Draw(IGraphics& g) {
  g.FillTriangle(mMouseIsOver ? mHoverColor : mColor, mRECT.L, mRECT.B, mRECT.R, mRECT.T, mRECT.R, mRECT.B);
}

void CornerScaleControl::StartDrag() {
  const IGraphics* ui = GetUI();
  mDragStartWidth = ui ? std::trunc(static_cast<float>(ui->Width()) * ui->GetDrawScale()) : 0.f;
  mDragSum = 0.f;
}

void CornerScaleControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) { StartDrag(); }

void CornerScaleControl::OnMouseDrag(float /*x*/, float /*y*/, float dX, float dY, const IMouseMod& /*mod*/) {
  IGraphics* ui = GetUI();
  if (!ui) return;
  // The deltas are logical at the current scale; times that scale they are window pixels, so the
  // corner follows the pointer. The larger one counts: a diagonal drag is not counted twice.
  mDragSum += std::max(dX, dY) * ui->GetDrawScale();
  const float scale = std::clamp((mDragStartWidth + mDragSum) / mBaseWidth, mMinScale, mMaxScale);
  if (scale != ui->GetDrawScale()) ui->Resize(ui->Width(), ui->Height(), scale, true);
}

void CornerScaleControl::OnMouseDblClick(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  IGraphics* ui = GetUI();
  if (!ui) return;
  ui->Resize(ui->Width(), ui->Height(), 1.f, true);
  // A drag after this starts from the new size, not from the one before the double-click.
  StartDrag();
}

void CornerScaleControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (!mCursorSet && GetUI()) {
    mSavedCursor = GetUI()->SetMouseCursor(ECursor::SIZENWSE);
    mCursorSet = true;
  }
  IControl::OnMouseOver(x, y, mod);
}

void CornerScaleControl::OnMouseOut() {
  if (mCursorSet && GetUI()) GetUI()->SetMouseCursor(mSavedCursor);
  mCursorSet = false;
  IControl::OnMouseOut();
}
