// The title row's notice of a newer version.
#include "UpdatePillControl.h"

#include "IGraphics.h"
#include "UpdateCheck.h"

#include <algorithm>
#include <optional>

namespace pelloquine::controls {

using iplug::igraphics::EAlign;
using iplug::igraphics::ECursor;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IMouseMod;
using iplug::igraphics::IRECT;
using iplug::igraphics::IText;

UpdatePillControl::UpdatePillControl(const IRECT& bounds, const Style& style, updates::UpdateCheck* updateCheck,
                                     RectChangedFunc onRectChanged)
    : IControl(bounds), mStyle(style), mUpdateCheck(updateCheck), mOnRectChanged(std::move(onRectChanged)) {
  // SyncWithCheck measures the label with mText, so the style's font must be in place before the
  // first layout.
  mText = mStyle.text;
}

void UpdatePillControl::OnMouseDown(float, float, const IMouseMod&) {
  // OpenURL alone decides what may be opened (absolute https only) and how.
  if (!mPageUrl.empty() && GetUI()) GetUI()->OpenURL(mPageUrl.c_str());
}

void UpdatePillControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
  const bool inside = mPillRect.Contains(x, y);
  // The cursor and the redraw follow only a crossing of the pill's edge, not every mouse move.
  if (inside != mHovered) {
    mHovered = inside;
    if (GetUI()) GetUI()->SetMouseCursor(inside ? ECursor::HAND : ECursor::ARROW);
    SetDirty(false);
  }
  IControl::OnMouseOver(x, y, mod);
}

void UpdatePillControl::OnMouseOut() {
  if (mHovered && GetUI()) GetUI()->SetMouseCursor(ECursor::ARROW);
  mHovered = false;
  SetDirty(false);
  IControl::OnMouseOut();
}

void UpdatePillControl::OnResize() {
  // Emptied first, so that SyncWithCheck reports a pill to mOnRectChanged even if it lands where
  // it was.
  mPillRect = IRECT();
  SyncWithCheck();
}

void UpdatePillControl::Draw(IGraphics& g) {
  // An earlier sync may have run before GetUI() gave anything, so an empty pill is laid out once
  // more here; with no announcement it stays empty.
  if (mPillRect.Empty()) SyncWithCheck();
  if (mPillRect.Empty()) return;
  // The box takes the middle 80 % of the height, so the pill sits centred in the title row.
  const float inset = 0.1f * mPillRect.H();
  // With a pill 30 high the inset is 3, the box 24 high and its corner radius 4.
  const IRECT box(mPillRect.L, mPillRect.T + inset, mPillRect.R, mPillRect.B - inset);
  g.FillRoundRect(mHovered ? mStyle.hoverFillColor : mStyle.fillColor, box, box.H() / 6.f, &mBlend);
  g.DrawText(mText.WithFGColor(mStyle.textColor).WithAlign(EAlign::Center), mLabel.c_str(), box, &mBlend);
}

void UpdatePillControl::SetText(const IText& text) {
  mText = text;
  mPillRect = IRECT(); // the label's width depends on the font
  SyncWithCheck();
}

bool UpdatePillControl::IsHit(float x, float y) const { return mPillRect.Contains(x, y); }

bool UpdatePillControl::IsDirty() {
  if (!mUpdateCheck) return IControl::IsDirty();
  const std::int32_t changeCount = mUpdateCheck->ChangeCounter();
  if (changeCount == mSeenChangeCount) return IControl::IsDirty();
  // Stored before the announcement is read, so a count that moves in between still differs at the
  // next poll and syncs again.
  mSeenChangeCount = changeCount;
  SyncWithCheck();
  // Redraws even if the rectangle stayed the same, since the label may have changed within it.
  return true;
}

void UpdatePillControl::SyncWithCheck() {
  // Info() copies the announcement under the check's mutex; nothing else happens under it.
  const std::optional<updates::UpdateInfo> info = mUpdateCheck ? mUpdateCheck->Info() : std::nullopt;
  mLabel.clear();
  mPageUrl.clear();
  IRECT pill;
  if (info && GetUI()) {
    mLabel = info->version + " AVAILABLE";
    mPageUrl = info->pageUrl;
    // MeasureText writes to the rectangle it is given, so it gets a copy of the bounds.
    IRECT measured = mRECT;
    const float textWidth = GetUI()->MeasureText(mText, mLabel.c_str(), measured);
    // Padding grows with the height: 30 high and 100 of text make 120, anchored at the right edge
    // and never wider than the bounds.
    const float width = std::min(mRECT.H() * 2.f / 3.f + textWidth, mRECT.W());
    pill = IRECT(mRECT.R - width, mRECT.T, mRECT.R, mRECT.B);
  }
  // The label and the URL are already updated here; only the callback is skipped.
  if (pill == mPillRect) return;
  mPillRect = pill;
  if (mOnRectChanged) mOnRectChanged(pill);
}

} // namespace pelloquine::controls
